#include "VLDesktopThumbnails.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>

namespace {

QString desktopThumbnailsFolder()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/thumbnails");
}

QString desktopThumbnailURI(const QString &path)
{
    return QString::fromUtf8(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded());
}

} // namespace

namespace VLDesktopThumbnails {

QString thumbnailPathForFile(const QString &path, const QString &sizeFolder)
{
    const QByteArray hash =
        QCryptographicHash::hash(desktopThumbnailURI(path).toUtf8(), QCryptographicHash::Md5).toHex();
    return desktopThumbnailsFolder() + QLatin1Char('/') + sizeFolder + QLatin1Char('/') +
           QString::fromLatin1(hash) + QStringLiteral(".png");
}

QImage thumbnailForFile(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return {};
    const QString uri = desktopThumbnailURI(path);
    const QString mtime = QString::number(file.lastModified().toSecsSinceEpoch());
    static const QStringList sizeFolders{QStringLiteral("xx-large"), QStringLiteral("x-large"),
                                         QStringLiteral("large"), QStringLiteral("normal")};
    for (const QString &folder : sizeFolders) {
        QImageReader reader(thumbnailPathForFile(path, folder), "png");
        // Thumbnails are at most 1024 pixels wide; anything larger is not one.
        reader.setAllocationLimit(8);
        if (!reader.canRead() || reader.text(QStringLiteral("Thumb::URI")) != uri ||
            reader.text(QStringLiteral("Thumb::MTime")) != mtime) {
            continue;
        }
        const QImage image = reader.read();
        if (!image.isNull())
            return image;
    }
    return {};
}

} // namespace VLDesktopThumbnails
