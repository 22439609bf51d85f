#include "VLGIFEncoder.h"

#include <gif_lib.h>

#include <memory>
#include <vector>

namespace {

int appendToByteArray(GifFileType *gif, const GifByteType *bytes, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(bytes), length);
    return length;
}

bool hasSeeThroughPixels(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 255)
                return true;
        }
    }
    return false;
}

// Qt finds an exact palette for an opaque picture of up to 256 colours, but maps every picture with an
// alpha channel onto a fixed web palette; only pictures that really are see-through pay that price.
QImage indexedImage(const QImage &image)
{
    const QImage::Format format = hasSeeThroughPixels(image) ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    return image.convertToFormat(format).convertToFormat(QImage::Format_Indexed8);
}

// A GIF palette holds a power of two of colours, at least two; the unused entries stay black.
std::vector<GifColorType> paletteOf(const QImage &indexed, int *transparentIndex)
{
    const int count = 1 << GifBitSize(indexed.colorCount());
    std::vector<GifColorType> palette(size_t(count), GifColorType{0, 0, 0});
    *transparentIndex = NO_TRANSPARENT_COLOR;
    for (int index = 0; index < indexed.colorCount(); ++index) {
        const QRgb colour = indexed.color(index);
        palette[size_t(index)] =
            GifColorType{GifByteType(qRed(colour)), GifByteType(qGreen(colour)), GifByteType(qBlue(colour))};
        if (qAlpha(colour) == 0 && *transparentIndex == NO_TRANSPARENT_COLOR)
            *transparentIndex = index;
    }
    return palette;
}

bool writeImage(GifFileType *gif, const QImage &indexed)
{
    int transparentIndex = NO_TRANSPARENT_COLOR;
    std::vector<GifColorType> palette = paletteOf(indexed, &transparentIndex);
    const std::unique_ptr<ColorMapObject, void (*)(ColorMapObject *)> colourMap(
        GifMakeMapObject(int(palette.size()), palette.data()), GifFreeMapObject);
    if (!colourMap) {
        gif->Error = E_GIF_ERR_NOT_ENOUGH_MEM;
        return false;
    }
    EGifSetGifVersion(gif, transparentIndex != NO_TRANSPARENT_COLOR);
    if (EGifPutScreenDesc(gif, indexed.width(), indexed.height(), colourMap->BitsPerPixel, 0,
                          colourMap.get()) == GIF_ERROR)
        return false;
    if (transparentIndex != NO_TRANSPARENT_COLOR) {
        const GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, transparentIndex};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_ERROR)
            return false;
    }
    if (EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_ERROR)
        return false;
    for (int y = 0; y < indexed.height(); ++y) {
        // giflib takes the line as writable memory but does not change it.
        auto *line = const_cast<GifPixelType *>(indexed.constScanLine(y));
        if (EGifPutLine(gif, line, indexed.width()) == GIF_ERROR)
            return false;
    }
    return true;
}

} // namespace

namespace VLGIFEncoder {

QByteArray encode(const QImage &image, QString *failureReason)
{
    QByteArray bytes;
    int error = 0;
    GifFileType *gif = EGifOpen(&bytes, appendToByteArray, &error);
    if (!gif) {
        *failureReason = QString::fromUtf8(GifErrorString(error));
        return {};
    }
    const bool written = writeImage(gif, indexedImage(image));
    const int writeError = gif->Error;
    // Closing writes the trailer, so the file is complete only when closing succeeds too. It frees the
    // handle either way.
    int closeError = 0;
    const bool closed = EGifCloseFile(gif, &closeError) != GIF_ERROR;
    if (!written || !closed) {
        *failureReason = QString::fromUtf8(GifErrorString(written ? closeError : writeError));
        return {};
    }
    return bytes;
}

} // namespace VLGIFEncoder
