#include "VLImageLoading.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace VLImageLoading {

namespace {

QImage readImage(QIODevice &device)
{
    QImageReader reader(&device);
    // The declared size is checked before any pixel memory is taken, whatever the reader's own limit.
    const QSize declared = reader.size();
    if (declared.isValid() && qint64(declared.width()) * declared.height() > MaximumImagePixels)
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

} // namespace

QImage imageFromData(const QByteArray &data)
{
    if (data.isEmpty() || data.size() > MaximumImageDataSize)
        return {};
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return readImage(buffer);
}

QImage imageFromFile(const QString &path)
{
    const QFileInfo info(path);
    // Anything but a regular file could block a read (a FIFO) or never end (a device).
    if (!info.isFile() || info.size() > MaximumImageDataSize)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.read(MaximumImageDataSize + 1);
    return imageFromData(data);
}

QStringList filePathsFromMimeData(const QMimeData &data)
{
    QStringList paths;
    if (!data.hasUrls())
        return paths;
    for (const QUrl &url : data.urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

QImage imageFromMimeData(const QMimeData &data)
{
    const QStringList paths = filePathsFromMimeData(data);
    if (!paths.isEmpty())
        return imageFromFile(paths.first());
    // The encoded data first, so that it is decoded under the limits above.
    for (const QString &format : data.formats()) {
        if (format.startsWith(u"image/"))
            return imageFromData(data.data(format));
    }
    if (data.hasImage())
        return qvariant_cast<QImage>(data.imageData());
    return {};
}

} // namespace VLImageLoading
