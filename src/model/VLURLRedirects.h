#pragma once

#include <QString>
#include <QUrl>

// The redirect prefixes put in front of enclosure URLs: the PodTrac measurement service's, and a feed's own
// redirect URL. They take absolute URLs made of a scheme, "://", a host and a path, as enclosure URLs are;
// each answers a new URL (none when the composed text is no URL) and leaves its argument alone.
namespace VLURLRedirects {

// User default (string): the measurement service's redirect address, the only prefix ever added; without
// it the built-in "http://dts.podtrac.com".
inline const QString PodTracRedirectURLKey = QStringLiteral("VLPodTracRedirectURL");

// The prefix URLWithPodTracRedirect adds, as text without a trailing "/".
QString podTracRedirectPrefix();
// The URL's text begins with the current prefix or the service's older one (exact, case-sensitive).
bool isPodTracURL(const QUrl &url);
// For a media file (MP3, QuickTime, iTunes MPEG-4 or MPEG-4 by its extension) the prefix, then
// "/redirect.<extension>/" and the URL without its scheme and "://"; any other URL, or one that already
// goes through the service, unchanged.
QUrl URLWithPodTracRedirect(const QUrl &url);
// The address behind either prefix, given "http://" when it has no such start; any other URL unchanged.
// So an https enclosure comes back as http: the prefix did not keep its scheme.
QUrl URLWithoutPodTracRedirect(const QUrl &url);
// The redirect URL's text followed by the URL's, which loses its scheme and "://" unless includeScheme.
QUrl URLWithRedirectURL(const QUrl &url, const QUrl &redirectURL, bool includeScheme);
// The URL with the redirect URL's text taken off its start, given the redirect URL's scheme when the rest
// does not begin with it; a URL that does not begin with the redirect unchanged.
QUrl URLWithoutRedirectURL(const QUrl &url, const QUrl &redirectURL);

} // namespace VLURLRedirects
