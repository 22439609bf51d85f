/*
 * Builds feeds for the preview tests by wrapping channel content in a minimal RSS document and
 * parsing it.
 */
#pragma once

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLLibraryObject.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

// Feeds for the preview tests, read from RSS text as the library reads a feed file.
namespace VLPreviewTestFeeds {

inline std::shared_ptr<VLFeed> feedFromRSS(const QString &channelAndItems,
                                           const QString &namespaces = QString())
{
    // Passing both values to one arg() call fills them in a single pass, so a %1 or %2 inside the
    // feed text is left alone.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<rss version=\"2.0\" %1><channel>%2</channel></rss>")
                            .arg(namespaces, channelAndItems);
    std::shared_ptr<VLFeed> feed = VLFeed::initWithData(xml.toUtf8(), nullptr);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed parse is recorded
    // and null is returned.
    EXPECT_TRUE(feed);
    // Gives the feed an attributes object when parsing left none.
    if (feed && !feed->feedAttributes())
        feed->setFeedAttributes(VLLibraryObject::create<VLFeedAttributes>());
    return feed;
}

inline const QString PodcastNamespaces =
    QStringLiteral("xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\" "
                   "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\" "
                   "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"");

} // namespace VLPreviewTestFeeds
