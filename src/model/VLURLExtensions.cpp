/*
 * Turns URLs into the texts that are stored, compared or shown, and parses such texts back. Text
 * going out is fully encoded and text coming in is parsed strictly, so a malformed address ends as
 * an invalid URL instead of being repaired. The functions keep no state of their own.
 */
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
    // path() decodes and setPath() encodes again by default, so components are taken literally:
    // "a%20b" ends up as "a%2520b" in the encoded URL.
    const QString path = url.path();
    QUrl result = url;
    result.setPath(
        VLString::stringByAppendingPathComponents(path.isEmpty() ? QStringLiteral("/") : path, parts));
    return result;
}

QString tidyAbsoluteString(const QUrl &url)
{
    const QString absolute = url.toString(QUrl::FullyEncoded);
    const QString scheme = url.scheme();
    const qsizetype headLength =
        absolute.startsWith(scheme + QStringLiteral("://")) ? scheme.size() + 3 : scheme.size() + 1;
    QString rest = absolute.mid(headLength);
    VLString::removeDuplicateConsecutiveOccurrencesOfString(rest, QStringLiteral("/"));
    return absolute.left(headLength) + rest;
}

int compare(const QUrl &url, const QUrl &other)
{
    return QString::compare(url.toString(QUrl::FullyEncoded), other.toString(QUrl::FullyEncoded),
                            Qt::CaseSensitive);
}

QString displayStringWithoutScheme(const QUrl &url)
{
    const QString shown = url.toString(QUrl::FullyEncoded).mid(url.scheme().size());
    const auto isTrimmed = [](QChar c) { return c == u'/' || c == u':'; };
    qsizetype start = 0;
    while (start < shown.size() && isTrimmed(shown.at(start)))
        ++start;
    qsizetype end = shown.size();
    // Stopping at start keeps the two ends from crossing when the text is nothing but ":" and "/";
    // the result is then empty.
    while (end > start && isTrimmed(shown.at(end - 1)))
        --end;
    return shown.mid(start, end - start);
}

} // namespace VLURLExtensions
