#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QByteArray;
class QMimeData;

// The clipboard and drag formats of folders, feeds and items, and the readers of what other programs drag
// in: files as the local entries of "text/uri-list", web links as "text/x-moz-url" (what browsers drag) or
// else the other entries of "text/uri-list".
namespace VLPasteboardTypes {

// A folder or feed row dragged in the sidebar, with no data of its own: the row travels in the sidebar's
// dragged item, and "text/uri-list" carries its path.
inline const QString FolderMimeType = QStringLiteral("application/x-velmor-folder");
inline const QString FeedMimeType = QStringLiteral("application/x-velmor-feed");
// Items of an item list, with no data of its own: the items travel in the pane's copied or dragged items.
inline const QString ItemMimeType = QStringLiteral("application/x-velmor-item");
// Items as a property list of RSS item dictionaries, for this program's other runs and other programs.
inline const QString RSSItemsMimeType = QStringLiteral("application/x-velmor-rss-items");
inline const QString URIListMimeType = QStringLiteral("text/uri-list");
inline const QString MozURLMimeType = QStringLiteral("text/x-moz-url");

// A web link dragged in: its address and its title (the address when none came with it).
struct WebLink
{
    QUrl url;
    QString title;
    bool operator==(const WebLink &) const = default;
};

// The entries of a "text/uri-list" body, in order; comment lines and blank lines are skipped.
QStringList uriListEntries(const QByteArray &data);
// Pairs of address and title lines of a "text/x-moz-url" body (UTF-16, else UTF-8). A last address
// without its title line is titled with itself.
QList<WebLink> mozURLLinks(const QByteArray &data);

// The paths of the local files the data offers, in order; none without "text/uri-list".
QStringList localFilePaths(const QMimeData &data);
// The web links the data offers: "text/x-moz-url" when present, else the entries of "text/uri-list" that
// are no local files, each titled with its address. Only http and https addresses count; others, and
// addresses that cannot be read, are skipped.
QList<WebLink> webLinks(const QMimeData &data);

} // namespace VLPasteboardTypes
