#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class VLFeedItem;

// What an item offers for sharing, computed on demand: its links, its images and its default tweet text.
namespace VLFeedItemSharing {

// "%@ %@": the title, then the link text.
QString linkAndTextFormat();
// The item's link, its enclosure's URL, the feed's link; each only when set.
QList<QUrl> allLinksForSharing(const VLFeedItem &item);
QUrl linkForSharing(const VLFeedItem &item);
// The Media RSS thumbnail (with the extension on), the images of the description, the item's and the
// feed's podcast images (with the extension on), the feed's channel image when it is no file.
QList<QUrl> allThumbnailsForSharing(const VLFeedItem &item);
QUrl defaultThumbnailForSharing(const VLFeedItem &item);
// The title and the sharing link, and the image link when the feed's Twitter settings ask for it and it
// differs from the sharing link.
QString defaultLinkAndText(const VLFeedItem &item);

} // namespace VLFeedItemSharing
