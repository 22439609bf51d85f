/*
 * Turns clipboard contents, links and download addresses into what a feed download can use. The
 * functions keep no state and share only the list of feed schemes, which both the clipboard text
 * and whole URLs are checked against. Each answers with a value and reports no error: a fallback,
 * an empty URL or a default name stands for input that doesn't fit.
 */
#include "VLFeedAddress.h"

#include <QStringList>

namespace VLFeedAddress {

namespace {

const QStringList &feedSchemes()
{
    static const QStringList schemes = {QStringLiteral("feed"), QStringLiteral("pcast"), QStringLiteral("itpc")};
    return schemes;
}

} // namespace

QUrl prefilledAddress(const QList<QUrl> &clipboardURLs, const QString &clipboardText, const QUrl &previous)
{
    QString candidate;
    if (!clipboardURLs.isEmpty()) {
        candidate = clipboardURLs.first().toString(QUrl::FullyEncoded);
    } else {
        candidate = clipboardText.trimmed();
        for (const QString &scheme : feedSchemes()) {
            const QString prefix = scheme + QStringLiteral("://");
            if (candidate.startsWith(prefix)) {
                candidate.replace(0, prefix.size(), QStringLiteral("http://"));
                break;
            }
        }
    }
    if (candidate.startsWith(QLatin1String("www.")))
        candidate.prepend(QStringLiteral("http://"));
    if (!candidate.startsWith(QLatin1String("http://")) && !candidate.startsWith(QLatin1String("https://")))
        return previous;
    // Strict mode refuses malformed text instead of correcting it; the result is then an empty
    // URL, not the previous address.
    const QUrl url(candidate, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QUrl URLReplacingFeedScheme(const QUrl &url)
{
    // QUrl keeps schemes in lower case, so an exact comparison is enough.
    if (!feedSchemes().contains(url.scheme()))
        return url;
    QUrl replaced = url;
    replaced.setScheme(QStringLiteral("http"));
    return replaced;
}

bool isLoadableAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString serverFilenameForSourceURL(const QUrl &sourceURL)
{
    // Still encoded, so that an encoded "/" cannot make the name a path.
    const QStringList components = sourceURL.path(QUrl::PrettyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Empty parts were skipped, so a path ending in "/" still gives its last folder: "/blog/"
    // becomes "blog.xml".
    const QString name = components.isEmpty() ? QString() : components.last();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("feed.xml");
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot counts only with text on both sides: "show.rss" stays, while ".rss" becomes ".rss.xml"
    // and "feed." becomes "feed..xml".
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    return hasExtension ? name : name + QStringLiteral(".xml");
}

} // namespace VLFeedAddress
