/*
 * Adds and removes redirect prefixes by working on the fully encoded text of URLs, then parsing
 * the composed text strictly again. The PodTrac functions share one prefix, read from the user
 * defaults on each call, and one path form that serves both to build a redirected address and to
 * measure how much to cut off. The functions for a feed's own redirect take their prefix as an
 * argument instead.
 */
#include "VLURLRedirects.h"

#include "feedxml/VLMOVMediaFile.h"
#include "feedxml/VLMP3MediaFile.h"
#include "feedxml/VLMP4MediaFile.h"
#include "feedxml/VLiTunesMediaFile.h"
#include "platform/VLUserDefaults.h"

#include <QFileInfo>

namespace VLURLRedirects {

namespace {

const QString BuiltInPodTracPrefix = QStringLiteral("http://dts.podtrac.com");
// Recognised and taken off, never added.
const QString OlderPodTracPrefix = QStringLiteral("http://www.podtrac.com");
// %1 is the file extension and %2 the address behind the redirect. Adding and removing both depend
// on this form, so a change here also changes what is cut from existing addresses.
const QString PodTracPathForm = QStringLiteral("/redirect.%1/%2");
const QString OlderPodTracPathForm = QStringLiteral("/pts/redirect.%1/%2");

QString text(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

// The URL's text without its scheme and "://", from the URL's text.
QString textWithoutScheme(const QUrl &url, const QString &urlText)
{
    return urlText.mid(url.scheme().size() + 3);
}

bool isPodTracText(const QString &urlText, const QString &currentPrefix)
{
    return urlText.startsWith(currentPrefix) || urlText.startsWith(OlderPodTracPrefix);
}

QUrl URLFromText(const QString &string)
{
    const QUrl url(string, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QString pathExtension(const QUrl &url)
{
    // Only the path is looked at, so a query does not disturb the result: "/show.final.mp3?x=1"
    // gives "mp3".
    return QFileInfo(url.path()).suffix();
}

bool isMediaFileExtension(const QString &extension)
{
    return VLMP3MediaFile::canInitWithFileOfType(extension) ||
           VLMOVMediaFile::canInitWithFileOfType(extension) ||
           VLiTunesMediaFile::canInitWithFileOfType(extension) ||
           VLMP4MediaFile::canInitWithFileOfType(extension);
}

} // namespace

QString podTracRedirectPrefix()
{
    QString prefix = VLUserDefaults::standardUserDefaults().stringForKey(PodTracRedirectURLKey);
    // The path forms begin with "/", so a trailing one here would be doubled. A setting that is
    // empty or only slashes falls back to the built-in prefix.
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    return prefix.isEmpty() ? BuiltInPodTracPrefix : prefix;
}

bool isPodTracURL(const QUrl &url)
{
    return isPodTracText(text(url), podTracRedirectPrefix());
}

QUrl URLWithPodTracRedirect(const QUrl &url)
{
    // The URL's text and the prefix are made once: a feed's rewrite asks for every enclosure.
    const QString string = text(url);
    const QString prefix = podTracRedirectPrefix();
    // This comes before the extension test because a redirected address still ends in its media
    // extension and would otherwise be wrapped a second time.
    if (isPodTracText(string, prefix))
        return url;
    const QString extension = pathExtension(url);
    if (!isMediaFileExtension(extension))
        return url;
    return URLFromText(prefix + PodTracPathForm.arg(extension, textWithoutScheme(url, string)));
}

QUrl URLWithoutPodTracRedirect(const QUrl &url)
{
    const QString string = text(url);
    const QString currentPrefix = podTracRedirectPrefix();
    QString head;
    if (string.startsWith(OlderPodTracPrefix))
        head = OlderPodTracPrefix + OlderPodTracPathForm.arg(pathExtension(url), QString());
    else if (string.startsWith(currentPrefix))
        head = currentPrefix + PodTracPathForm.arg(pathExtension(url), QString());
    else
        return url;
    QString rest = string.mid(head.size());
    if (!rest.startsWith(QStringLiteral("http://")))
        rest.prepend(QStringLiteral("http://"));
    return URLFromText(rest);
}

QUrl URLWithRedirectURL(const QUrl &url, const QUrl &redirectURL, bool includeScheme)
{
    const QString string = text(url);
    // Nothing is put between the two texts, so the redirect URL must bring its own separator, such
    // as a final "/".
    return URLFromText(text(redirectURL) + (includeScheme ? string : textWithoutScheme(url, string)));
}

QUrl URLWithoutRedirectURL(const QUrl &url, const QUrl &redirectURL)
{
    const QString string = text(url);
    const QString prefix = text(redirectURL);
    if (!string.startsWith(prefix))
        return url;
    QString rest = string.mid(prefix.size());
    if (!rest.startsWith(redirectURL.scheme()))
        rest = QStringLiteral("%1://%2").arg(redirectURL.scheme(), rest);
    return URLFromText(rest);
}

} // namespace VLURLRedirects
