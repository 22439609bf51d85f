/*
 * Picks the link, the images and the text offered when a feed item is shared. The list functions
 * gather candidates in order of preference and leave out empty URLs; the default functions take
 * the first candidate, or an empty URL when there is none.
 */
#include "VLFeedItemSharing.h"

#include "VLTwitterSettings.h"

#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLItemEnclosure.h"

namespace {

void appendSharingURL(QList<QUrl> &list, const QUrl &url)
{
    if (!url.isEmpty())
        list.append(url);
}

} // namespace

namespace VLFeedItemSharing {

QString linkAndTextFormat()
{
    return QStringLiteral("%1 %2");
}

QList<QUrl> allLinksForSharing(const VLFeedItem &item)
{
    // The order matters, as linkForSharing takes the first: an item without a link of its own is
    // shared by its enclosure, and failing that by the feed's link.
    QList<QUrl> links;
    appendSharingURL(links, item.link());
    if (item.enclosure())
        appendSharingURL(links, item.enclosure()->url());
    if (const auto feed = item.feed())
        appendSharingURL(links, feed->link());
    return links;
}

QUrl linkForSharing(const VLFeedItem &item)
{
    const QList<QUrl> links = allLinksForSharing(item);
    return links.isEmpty() ? QUrl() : links.first();
}

QList<QUrl> allThumbnailsForSharing(const VLFeedItem &item)
{
    QList<QUrl> images;
    const auto feed = item.feed();
    // The media and iTunes images count only when the feed uses that extension, so an item without
    // a feed offers just the images of its description.
    if (feed && feed->useMediaExtension() && item.mediaAttributes())
        appendSharingURL(images, item.mediaAttributes()->thumbnailURL());
    for (const QUrl &url : item.imagesURLsFromDescription())
        appendSharingURL(images, url);
    if (feed && feed->useiTunesExtension()) {
        if (item.iTunesAttributes())
            appendSharingURL(images, item.iTunesAttributes()->imageURL());
        if (feed->iTunesAttributes())
            appendSharingURL(images, feed->iTunesAttributes()->imageURL());
    }
    // A local file's URL would lead nowhere for whoever receives the shared text.
    if (feed && feed->image() && !feed->image()->url().isLocalFile())
        appendSharingURL(images, feed->image()->url());
    return images;
}

QUrl defaultThumbnailForSharing(const VLFeedItem &item)
{
    const QList<QUrl> images = allThumbnailsForSharing(item);
    return images.isEmpty() ? QUrl() : images.first();
}

QString defaultLinkAndText(const VLFeedItem &item)
{
    const QUrl link = linkForSharing(item);
    QString linkText = link.toString(QUrl::FullyEncoded);
    const auto feed = item.feed();
    const auto settings = feed && feed->feedAttributes() ? feed->feedAttributes()->twitterSettings() : nullptr;
    const QUrl image = defaultThumbnailForSharing(item);
    // An image that is itself the link is not repeated. Both places are filled by one arg() call,
    // so an escape such as %20 in the encoded link is not taken for a place marker, as it could be
    // with chained calls.
    if (settings && settings->includeImageURL() && !image.isEmpty() && image != link)
        linkText = QStringLiteral("%1 %2").arg(linkText, image.toString(QUrl::FullyEncoded));
    // The title comes first, then the link and perhaps the image. Here too the single call keeps a
    // title containing "%2" as it is.
    return linkAndTextFormat().arg(item.title(), linkText);
}

} // namespace VLFeedItemSharing
