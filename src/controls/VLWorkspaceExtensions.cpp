#include "VLWorkspaceExtensions.h"

#include "VLTemplateImage.h"
#include "model/VLFileManager.h"
#include "platform/VLAtomicFileWriter.h"
#include "platform/VLLog.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QRegularExpression>

namespace {

constexpr int fileTypeIconSide = 128;

// A type that is one harmless file name is used as it stands; any other is hashed. Hashed names start with
// "~", which no plain name may, so the two kinds never meet.
QString fileTypeIconName(const QString &type)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+-]{0,99}$"));
    if (plainName.match(type).hasMatch())
        return type;
    return QLatin1Char('~') +
           QString::fromLatin1(QCryptographicHash::hash(type.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QMimeType mimeTypeForFileType(const QString &type)
{
    QMimeDatabase database;
    if (type.contains(QLatin1Char('/')))
        return database.mimeTypeForName(type);
    return database.mimeTypeForFile(QStringLiteral("file.") + type, QMimeDatabase::MatchExtension);
}

// The icon theme's picture for the type, or our own picture of a file when the theme has none.
QImage fileTypeIcon(const QString &type)
{
    const QMimeType mimeType = mimeTypeForFileType(type);
    const QSize size(fileTypeIconSide, fileTypeIconSide);
    for (const QString &name : {mimeType.iconName(), mimeType.genericIconName()}) {
        const QIcon icon = name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon.pixmap(size).toImage();
    }
    return VLTemplateImage::pixmap(QStringLiteral("GenericFileIcon"), QSizeF(size), 1.0).toImage();
}

} // namespace

QString VLWorkspaceExtensions::pathToIconForFileType(const QString &type)
{
    const QString folder = VLFileManager::temporaryDirectoryForApplication();
    if (folder.isEmpty())
        return {};
    const QString path = folder + QLatin1Char('/') + fileTypeIconName(type) + QStringLiteral(".png");
    if (QFileInfo(path).isFile())
        return path;

    QByteArray png;
    QBuffer buffer(&png);
    VLError error;
    if (!fileTypeIcon(type).save(&buffer, "PNG") || !VLAtomicFileWriter::writeData(png, path, &error)) {
        VLLog::log("Could not write the icon for the file type \"%@\" to \"%@\": %@", type, path, error);
        return {};
    }
    return path;
}
