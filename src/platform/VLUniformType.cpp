#include "VLUniformType.h"

#include <QFileInfo>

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
    return !type.isEmpty() && typeOfFileAtPath(path) == type;
}

} // namespace VLUniformType
