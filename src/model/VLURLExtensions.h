#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The forms in which URLs are stored: marked strings in library property lists, text in feed files.
namespace VLURLExtensions {

inline const QString PropertyListMarker = QStringLiteral("$VLURL$ = ");

// The marker followed at once by the URL's absolute string.
QString stringForPropertyListSerialization(const QUrl &url);
// The URL after the marker; an invalid URL when the rest makes none. The caller tests the marker first.
QUrl URLFromPropertyListSerialization(const QString &string);

// The URL of an address written in a feed file: the text without its line breaks and the blanks around it
// (pretty-printed and hand-indented files have them); none when nothing is left or it is no URL.
QUrl URLFromFeedText(const QString &text);

// The URL with its path ("/" when it has none) followed by each non-empty component, one "/" between
// parts; scheme, user, host, port, query and fragment stay.
QUrl URLByAppendingPathComponents(const QUrl &url, const QStringList &components);

// The URL's absolute string with every run of "/" after the scheme's "://" (or after its ":" in a URL
// without "//") made a single "/".
QString tidyAbsoluteString(const QUrl &url);
// The order of lists of URLs: their absolute strings compared case-sensitively, below 0, 0 or above 0.
int compare(const QUrl &url, const QUrl &other);

// The address as the lists show it: the encoded URL without its scheme and without the ":" and "/" at
// either end ("https://example.com/" shows as "example.com").
QString displayStringWithoutScheme(const QUrl &url);

} // namespace VLURLExtensions
