#include "feedxml/VLFlattrFeedAttributes.h"
#include "model/VLFeed.h"

#include <gtest/gtest.h>

namespace {

TEST(VLFlattrFeedAttributesTest, CopyTakesEveryValueButNotTheFeed)
{
    const auto feed = VLLibraryObject::create<VLFeed>();
    VLFlattrFeedAttributes source;
    source.setFeed(feed.get());
    source.setUserName(QStringLiteral("someone"));
    source.setURL(QUrl(QStringLiteral("https://example.com/show")));
    source.setTitle(QStringLiteral("The Show"));
    source.setDescriptionText(QStringLiteral("A show about things."));
    source.setTags(QStringLiteral("podcast,things"));
    source.setHidden(true);

    const auto copy = source.copy();
    EXPECT_EQ(copy->userName(), QStringLiteral("someone"));
    EXPECT_EQ(copy->URL(), QUrl(QStringLiteral("https://example.com/show")));
    EXPECT_EQ(copy->title(), QStringLiteral("The Show"));
    EXPECT_EQ(copy->descriptionText(), QStringLiteral("A show about things."));
    EXPECT_EQ(copy->tags(), QStringLiteral("podcast,things"));
    EXPECT_TRUE(copy->hidden());
    EXPECT_EQ(copy->feed(), nullptr);
    EXPECT_EQ(source.feed(), feed.get());
}

} // namespace
