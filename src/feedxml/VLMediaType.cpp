/*
 * Reduces media types to a lower-case essence; both tests compare exactly, so the essence passed
 * in must already be lower case.
 */
#include "VLMediaType.h"

namespace VLMediaType {

QString essence(const QString &mediaType)
{
    const qsizetype semicolon = mediaType.indexOf(u';');
    return QStringView(mediaType)
        .left(semicolon < 0 ? mediaType.size() : semicolon)
        .trimmed()
        .toString()
        .toLower();
}

bool isMediaType(const QString &mediaType, const QString &essence)
{
    return VLMediaType::essence(mediaType) == essence;
}

// "image/svg+xml" passes, while "+xml" fails for want of a type before the slash.
bool isXMLEssence(const QString &essence)
{
    return essence == u"text/xml" || essence == u"application/xml" ||
           (essence.endsWith(u"+xml") && essence.indexOf(u'/') > 0);
}

} // namespace VLMediaType
