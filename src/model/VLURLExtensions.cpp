#include "VLURLExtensions.h"

namespace VLURLExtensions {

QString stringForPropertyListSerialization(const QUrl &url)
{
    return PropertyListMarker + url.toString(QUrl::FullyEncoded);
}

QUrl URLFromPropertyListSerialization(const QString &string)
{
    const QString rest = string.mid(PropertyListMarker.size());
    if (rest.isEmpty())
        return {};
    return QUrl(rest, QUrl::StrictMode);
}

} // namespace VLURLExtensions
