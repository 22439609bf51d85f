/*
 * Tells file kinds apart in two ways: a feed document by being a folder with the right extension,
 * images and HTML pages through Qt's MIME database.
 */
#include "VLUniformType.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace VLUniformType {

QString typeOfFileAtPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && info.suffix().compare(QLatin1String("vlfeed"), Qt::CaseInsensitive) == 0)
        return FeedDocument;
    return {};
}

bool fileConformsToType(const QString &path, const QString &type)
{
    if (type == Image || type == HTML) {
        if (path.isEmpty() || QFileInfo(path).isDir())
            return false;
        const QMimeType mimeType = QMimeDatabase().mimeTypeForFile(path);
        return type == Image ? mimeType.name().startsWith(QLatin1String("image/"))
                             : mimeType.inherits(QStringLiteral("text/html"));
    }
    // An unknown file has an empty type, so without the first test it would conform to an empty
    // one.
    return !type.isEmpty() && typeOfFileAtPath(path) == type;
}

} // namespace VLUniformType
