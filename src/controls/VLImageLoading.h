#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QMimeData;

// Pictures made from outside data (dropped files, downloads): decoded by QImageReader under its allocation
// limit, so that a tiny file declaring a huge picture is refused before anything is allocated, and read
// only from regular files no larger than the cap.
namespace VLImageLoading {

// The largest image file or download read, in bytes.
constexpr qint64 MaximumImageDataSize = 20 * 1024 * 1024;
// The most pixels a picture may declare: 128 MB at four bytes a pixel.
constexpr qint64 MaximumImagePixels = 32 * 1024 * 1024;

// A null image for data that is no picture, or one too large to decode.
QImage imageFromData(const QByteArray &data);
// The picture of a regular file of at most MaximumImageDataSize bytes; null for anything else (a folder,
// a device, a FIFO, a missing or larger file).
QImage imageFromFile(const QString &path);

// The local files a drag carries (text/uri-list), in order.
QStringList filePathsFromMimeData(const QMimeData &data);
// The picture a drag carries: that of its first file when it carries files, else its image data.
QImage imageFromMimeData(const QMimeData &data);

} // namespace VLImageLoading
