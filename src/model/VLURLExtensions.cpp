#include "VLURLExtensions.h"

#include "model/VLStringFileNames.h"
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

QUrl URLByAppendingPathComponents(const QUrl &url, const QStringList &components)
{
    QStringList parts;
    for (const QString &component : components) {
        if (!component.isEmpty())
            parts.append(component);
    }
    const QString path = url.path();
    QUrl result = url;
    result.setPath(
        VLString::stringByAppendingPathComponents(path.isEmpty() ? QStringLiteral("/") : path, parts));
    return result;
}

} // namespace VLURLExtensions
