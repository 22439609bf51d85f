/*
 * Finds a ready-made thumbnail for a local file in the desktop's shared cache. The file's URI is
 * hashed into a cache file name, which is tried in one size folder after another. A candidate
 * counts only when the URI and modification time stored in its PNG text chunks match the file;
 * then its picture is decoded. Nothing is written to the cache.
 */
#include "VLDesktopThumbnails.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QtEndian>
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

// The text chunks before the picture data of a PNG file. Qt's reader splits keys at ":", which the
// thumbnail keys ("Thumb::URI") contain, so the chunks are read here.
QHash<QString, QString> desktopThumbnailTexts(QFile &file)
{
    constexpr qint64 MaximumChunkBytes = 64 * 1024;
    QHash<QString, QString> texts;
    if (file.read(8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return texts;
    while (true) {
        const QByteArray header = file.read(8);
        if (header.size() != 8)
            return texts;
        const quint32 length = qFromBigEndian<quint32>(header.constData());
        const QByteArray type = header.mid(4, 4);
        // Ends the scan at the picture data, so texts stored after it are not seen. An oversized
        // chunk ends it too, before its length is used for a read.
        if (type == "IDAT" || type == "IEND" || length > MaximumChunkBytes)
            return texts;
        const QByteArray data = file.read(length);
        // Skips the chunk's checksum, which is not verified, so that the next read starts at a
        // chunk header even after a "continue" below.
        file.skip(4);
        if (data.size() != qsizetype(length))
            return texts;
        const qsizetype separator = data.indexOf('\0');
        if (separator <= 0)
            continue;
        const QString key = QString::fromLatin1(data.left(separator));
        if (type == "tEXt") {
            texts.insert(key, QString::fromLatin1(data.mid(separator + 1)));
        } else if (type == "zTXt" && data.size() > separator + 2 && data.at(separator + 1) == 0) {
            // qUncompress wants the expected size first; a chunk's own bound serves.
            QByteArray compressed;
            // Four bytes for the big-endian size that qUncompress expects ahead of the zlib data,
            // which itself starts after the separator and the method byte.
            compressed.resize(4);
            qToBigEndian<quint32>(quint32(MaximumChunkBytes), compressed.data());
            compressed += data.mid(separator + 2);
            texts.insert(key, QString::fromLatin1(qUncompress(compressed)));
        } else if (type == "iTXt" && data.size() > separator + 2 && data.at(separator + 1) == 0) {
            // Uncompressed international text: flag, method, language and translated key, then the text.
            const qsizetype language = data.indexOf('\0', separator + 3);
            // With the separator at 5, the flag is at 6, the method at 7 and the language starts
            // at 8. The language and translated key may be empty, but both terminators must be
            // there.
            const qsizetype translated = language < 0 ? -1 : data.indexOf('\0', language + 1);
            if (translated >= 0)
                texts.insert(key, QString::fromUtf8(data.mid(translated + 1)));
        }
    }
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
    // Largest first, so the most detailed matching thumbnail wins.
    static const QStringList sizeFolders{QStringLiteral("xx-large"), QStringLiteral("x-large"),
                                         QStringLiteral("large"), QStringLiteral("normal")};
    for (const QString &folder : sizeFolders) {
        QFile thumbnail(thumbnailPathForFile(path, folder));
        if (!thumbnail.open(QIODevice::ReadOnly))
            continue;
        const QHash<QString, QString> texts = desktopThumbnailTexts(thumbnail);
        // A missing text reads as empty and fails the comparison. An outdated thumbnail in one
        // folder does not end the search, as another size may be current.
        if (texts.value(QStringLiteral("Thumb::URI")) != uri || texts.value(QStringLiteral("Thumb::MTime")) != mtime)
            continue;
        // The chunk scan has moved the file position, and the decoder must start at the PNG
        // signature.
        thumbnail.seek(0);
        QImageReader reader(&thumbnail, "png");
        // Thumbnails are at most 1024 pixels wide; anything larger is not one.
        reader.setAllocationLimit(8);
        // The limit is in megabytes: 1024 by 1024 pixels at 4 bytes take 4 and fit. A picture
        // beyond it, or a damaged one, comes back null and the next folder is tried.
        const QImage image = reader.read();
        if (!image.isNull())
            return image;
    }
    return {};
}

} // namespace VLDesktopThumbnails
