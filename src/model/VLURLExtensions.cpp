#include "VLURLExtensions.h"

#include "model/VLStringText.h"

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

QUrl URLFromFeedText(const QString &text)
{
    const QString string = VLString::stringByRemovingNewlines(text).trimmed();
    if (string.isEmpty())
        return {};
    const QUrl url(string, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

} // namespace VLURLExtensions
