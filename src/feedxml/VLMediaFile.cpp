#include "VLMediaFile.h"

#include <QMimeDatabase>

const QString VLMediaFile::ClassName = QStringLiteral("VLMediaFile");

bool VLMediaFile::canInitWithFileOfType(const QString &extension)
{
    Q_UNUSED(extension);
    return false;
}

bool VLMediaFile::extensionConformsToMIMEType(const QString &extension, const QString &mimeType)
{
    if (extension.isEmpty())
        return false;
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
    return type.inherits(mimeType);
}
