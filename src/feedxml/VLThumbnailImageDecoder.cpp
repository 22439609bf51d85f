/*
 * Reads only the picture's stored size at first, refuses it when that is unknown or too large, and
 * otherwise has the reader decode it already scaled down.
 */
#include "VLThumbnailImageDecoder.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace {

// 100 megapixels: larger pictures are not read for a thumbnail.
constexpr qint64 ThumbnailDecoderMaximumPixels = 100'000'000;
constexpr int ThumbnailDecoderAllocationLimitMB = 128;

} // namespace

namespace VLThumbnailImageDecoder {

QImage decode(QIODevice &device, const QSizeF &size, Fit fit, QSize *originalSize)
{
    QImageReader reader(&device);
    reader.setAllocationLimit(ThumbnailDecoderAllocationLimitMB);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (originalSize)
        *originalSize = stored;
    // Widened to 64 bits before multiplying, since two large int sides could overflow.
    if (!stored.isValid() || qint64(stored.width()) * stored.height() > ThumbnailDecoderMaximumPixels)
        return {};
    if (size.width() > 0 && size.height() > 0) {
        const double widthFactor = size.width() / stored.width();
        const double heightFactor = size.height() / stored.height();
        // For a 4000x2000 picture and a size of 500x500 the factors are 0.125 and 0.25: Inside
        // gives 500x250, Covering 1000x500.
        const double factor =
            fit == Fit::Covering ? std::max(widthFactor, heightFactor) : std::min(widthFactor, heightFactor);
        // Smaller pictures keep their stored size.
        if (factor < 1.0) {
            reader.setScaledSize(QSize(std::max(1, int(std::ceil(stored.width() * factor))),
                                       std::max(1, int(std::ceil(stored.height() * factor)))));
        }
    }
    return reader.read();
}

} // namespace VLThumbnailImageDecoder
