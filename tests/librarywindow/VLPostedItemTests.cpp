/*
 * Checks how a set of four-letter keyword fields turns into a feed item, first through the static
 * mapping alone and then through the library window. The mapping depends on the feed as well as on
 * the fields, so the table test changes a feed setting between rows. The window tests go through
 * the selected feed: it receives the item at index 0 and one undo takes it out again, while
 * without a selection the call returns false and an alert follows later.
 */
#include "VLLibraryWindowTestFixture.h"

#include "feedxml/VLDublinCoreItemAttributes.h"
#include "librarywindow/VLPostedItem.h"
#include "model/VLFeedAttributes.h"
#include "platform/VLUndoManager.h"

#include "VLTestSupport.h"

#include <QUrl>

class VLPostedItemTest : public VLLibraryWindowTestFixture
{
protected:
    static inline const QByteArray PostFeed = R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Posts</title><link>https://example.com/</link><description>D</description>
<item><title>Old</title><guid>old</guid></item></channel></rss>)";
};

TEST_F(VLPostedItemTest, FieldsMapByKeywordInTheirOrderOfPrecedence)
{
    auto feed = placedFeed(*m_folder, QStringLiteral("posts.xml"), PostFeed);
    using Fields = QHash<QString, QString>;
    // An empty desc gives way to summ, link beats plnk, and plnk beats hurl for the link. A lone
    // hurl fills both the link and the source URL. The crtr value "Ann" is dropped without Dublin
    // Core, while one holding an address becomes the author; with Dublin Core the address goes to
    // the creator and the author stays empty.
    const struct {
        Fields fields;
        bool dublinCore;
        QString description, author, creator, link, sourceURL, guid;
        bool permaLink;
    } cases[] = {
        {{{"desc", ""}, {"summ", "Summary"}}, false, "Summary", "", "", "", "", "", false},
        {{{"desc", "Text"}, {"summ", "Summary"}}, false, "Text", "", "", "", "", "", false},
        {{{"crtr", "Ann"}}, false, "", "", "", "", "", "", false},
        {{{"crtr", "ann@example.com (Ann)"}}, false, "", "ann@example.com (Ann)", "", "", "", "", false},
        {{{"crtr", "ann@example.com"}}, true, "", "", "ann@example.com", "", "", "", false},
        {{{"hurl", "https://home.example/"}}, false, "", "", "", "https://home.example/", "https://home.example/", "",
         false},
        {{{"plnk", "https://p.example/1"}, {"hurl", "https://home.example/"}}, false, "", "", "",
         "https://p.example/1", "https://home.example/", "", false},
        {{{"link", "https://l.example/"}, {"plnk", "https://p.example/1"}}, false, "", "", "", "https://l.example/", "",
         "", false},
        {{{"guid", "https://example.com/post/1"}}, false, "", "", "", "", "", "https://example.com/post/1", true},
        {{{"guid", "tag:example.com,2026:1"}}, false, "", "", "", "", "", "tag:example.com,2026:1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fields.keys().join(' ').toStdString());
        // The rows share one feed, so the setting is written for each of them and cannot carry
        // over from the row before.
        feed->setUseDublinCoreExtension(c.dublinCore);
        const auto item = VLPostedItem::itemFromFields(c.fields, feed);
        EXPECT_EQ(item->descriptionText(), c.description);
        EXPECT_EQ(item->author(), c.author);
        // An item may have no Dublin Core attributes at all; that counts as an empty creator.
        EXPECT_EQ(item->dublinCoreAttributes() ? item->dublinCoreAttributes()->creator() : QString(), c.creator);
        EXPECT_EQ(item->link().toString(), c.link);
        EXPECT_EQ(item->sourceURL().toString(), c.sourceURL);
        EXPECT_EQ(item->guid(), c.guid);
        EXPECT_EQ(item->isPermaLink(), c.permaLink);
    }
}

TEST_F(VLPostedItemTest, APostedItemGoesOnTopOfTheSelectedFeedAndUndoRemovesIt)
{
    auto feed = placedFeed(*m_folder, QStringLiteral("posts.xml"), PostFeed);
    select(feed);
    const QHash<QString, QString> fields = {{"titl", "Posted"}, {"curl", "https://c.example/"}, {"snam", "Blog"}};
    ASSERT_TRUE(window().addWeblogItem(fields));
    ASSERT_EQ(feed->countOfItems(), 2);
    const auto item = feed->objectInItemsAtIndex(0);
    EXPECT_EQ(item->title(), QStringLiteral("Posted"));
    EXPECT_EQ(item->comments(), QUrl(QStringLiteral("https://c.example/")));
    EXPECT_EQ(item->source(), QStringLiteral("Blog"));
    EXPECT_TRUE(item->pubDate().isValid());
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Add Posted Item"));
    undoManager().undo();
    EXPECT_EQ(feed->countOfItems(), 1);

    // A feed that does not date its items leaves the posted one undated.
    feed->feedAttributes()->setAutoUpdateItemPubDates(false);
    // The same fields are posted again, so only the changed feed setting can account for the
    // missing date.
    ASSERT_TRUE(window().addWeblogItem(fields));
    EXPECT_FALSE(feed->objectInItemsAtIndex(0)->pubDate().isValid());
}

TEST_F(VLPostedItemTest, WithoutASelectedFeedTheCallFailsAtOnceAndTheUserIsToldAfter)
{
    select(nullptr);
    m_alerts.clear();
    EXPECT_FALSE(window().addWeblogItem({{"titl", "Lost"}}));
    EXPECT_TRUE(m_alerts.isEmpty());
    // The alert is not raised inside the call, so the test has to wait for it before reading its
    // texts.
    ASSERT_TRUE(VLTest::waitUntil([this] { return !m_alerts.isEmpty(); }));
    EXPECT_EQ(m_alerts.first().messageText, QStringLiteral("Cannot add the item because no feed is currently selected."));
    EXPECT_EQ(m_alerts.first().informativeText, QStringLiteral("Select a feed in the sidebar and try again."));
}
