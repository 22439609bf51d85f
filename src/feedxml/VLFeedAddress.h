#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The addresses the feed download and reload sheets work with: what they prefill from the clipboard, the
// feed schemes of podcast links, which addresses they load, and the server file name of a downloaded feed.
namespace VLFeedAddress {

// The address the download sheet shows when it opens: the clipboard's first URL, else its text (trimmed,
// "feed://", "pcast://" or "itpc://" made "http://", "www." given "http://"), kept only when it is an
// http or https address (an empty URL when such text is no valid address); else the previous address.
QUrl prefilledAddress(const QList<QUrl> &clipboardURLs, const QString &clipboardText, const QUrl &previous);

// The address with the scheme "feed", "pcast" or "itpc" replaced by "http"; any other unchanged.
QUrl URLReplacingFeedScheme(const QUrl &url);

// Whether the sheets load the address: only http and https, so that no link or redirect turns a local file
// (file:, qrc:, data:) into a feed that is then stored and published.
bool isLoadableAddress(const QUrl &url);

// The feed file's name on the server: the address's last path component, with ".xml" appended when it has
// no extension; "feed.xml" when the address names no file.
QString serverFilenameForSourceURL(const QUrl &sourceURL);

} // namespace VLFeedAddress
