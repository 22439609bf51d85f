#pragma once

#include "platform/VLError.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// What downloaded data is: a feed document by its root element, or a web page that announces a feed in its
// head. The data is untrusted and parsed without network access.
namespace VLFeedDiscovery {

// "VLDownloadFeedPanelErrorDomain": 10001 "Couldn't find a feed to download."
extern const QString DownloadFeedPanelErrorDomain;
enum : qint64 { NoFeedFoundError = 10001 };
VLError noFeedFoundError();

struct FeedLink
{
    QUrl url;
    QString type; // "application/rss+xml" or "application/atom+xml"
};

// The feed a page announces: the first <link rel="alternate"> in html/head whose type is
// "application/rss+xml", else the first whose type is "application/atom+xml" (both attributes compared
// exactly), its href resolved against the page's address. Links that resolve to anything but http or https
// are passed over. No link: 10001; a page that cannot be parsed: the parser's error.
bool autoDiscoverFeedWithData(const QByteArray &data, const QUrl &pageURL, FeedLink *link, VLError *error);

// Whether the data is a feed document: its root element is "rss", "feed" or "rdf:RDF".
bool isFeedDocument(const QByteArray &data);

// The type a reload reads the data as, by its root element: "rss" gives "application/rss+xml", "feed"
// gives "application/atom+xml"; anything else, or data that does not parse, gives none and the error
// "Feed" 20006 "Unable to determine feed format.".
QString reloadTypeForData(const QByteArray &data, VLError *error);

} // namespace VLFeedDiscovery
