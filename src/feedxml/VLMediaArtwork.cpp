#include "VLMediaArtwork.h"

#include <QBuffer>
#include <QImageReader>

namespace {

constexpr int MediaArtworkJPEGQuality = 70;
// A cover larger than this (a 5000 × 5000 picture is about 100 MB decoded) is not worth the memory.
constexpr int MediaArtworkAllocationLimitMB = 128;

} // namespace

namespace VLMediaArtwork {

QImage imageFromData(const QByteArray &data)
{
    if (data.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(MediaArtworkAllocationLimitMB);
    return reader.read();
}

QByteArray jpegData(const QImage &image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", MediaArtworkJPEGQuality))
        return {};
    return data;
}

} // namespace VLMediaArtwork
