/*
 * Checks how a library item is turned into the state of its sidebar row: the kind of cell, the
 * counts beside it, its name, its icon and whether its status button acts. The tests bring feeds
 * and folders of the fixture's library into one condition each, then ask
 * VLSidebarRowStatus::ofItem for a status, without making a sidebar widget. Feed content comes
 * from the small RSS documents at the top. Jobs are held back in the queue where a row has to show
 * a waiting one.
 */
#include "VLSidebarTestFixture.h"

#include "controls/VLTemplateImage.h"
#include "librarywindow/VLSidebarRowStatus.h"

namespace {

// The channel has a link but neither title nor description, which is enough for validation to
// report errors. It has no items either, so no unpublished count comes into play.
const QByteArray Untitled = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><link>https://example.com/</link></channel></rss>
)";

// The channel around the items has a title, a link and a description, so it raises no errors of
// its own and the items alone decide the row.
QByteArray channelWithItems(const QByteArray &items)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Items</title><link>https://example.com/</link>
<description>Episodes</description>)" +
           items + "</channel></rss>\n";
}

// Neither item has a publication date: both count as unpublished, and neither makes the row
// scheduled.
const QByteArray TwoItems = channelWithItems(R"(<item><title>One</title><guid>one</guid></item>
<item><title>Two</title><guid>two</guid></item>)");
// The second item's date has to stay in the future for the scheduled case to hold. The count
// expected there is 2, since the undated item is counted as well.
const QByteArray FutureItem = channelWithItems(R"(<item><title>One</title><guid>one</guid></item>
<item><title>Later</title><guid>later</guid><pubDate>Thu, 01 Jan 2099 10:00:00 +0000</pubDate></item>)");

} // namespace

class VLSidebarRowStatusTest : public VLSidebarTestFixture
{
};

TEST_F(VLSidebarRowStatusTest, EachRowTakesTheFirstKindThatApplies)
{
    const auto shows = makeFolder(*m_library, QStringLiteral("Shows"));
    const auto plain = feedNamed(*shows, QStringLiteral("Plain"));
    const auto unpublished = placedFeed(*shows, QStringLiteral("unpublished.xml"), TwoItems);
    const auto statusOff = placedFeed(*shows, QStringLiteral("off.xml"), TwoItems);
    // The feed has the same two items as the one before, so this switch alone turns the count of 2
    // into 0 and StatusCell into FeedCell.
    statusOff->feedAttributes()->setShowItemPublicationStatus(false);
    const auto scheduled = placedFeed(*shows, QStringLiteral("scheduled.xml"), FutureItem);
    publishesToFolder(scheduled);
    scheduled->feedAttributes()->setPublishFutureItemsAction(2);
    const auto invalid = placedFeed(*shows, QStringLiteral("invalid.xml"), Untitled);
    const auto invalidWithItems = placedFeed(*shows, QStringLiteral("both.xml"), TwoItems);
    // The file is complete, so the errors are made in memory by emptying both fields and
    // validating again. The two items stay, which gives the row two things to report at once.
    invalidWithItems->setTitle(QString());
    invalidWithItems->setDescriptionText(QString());
    invalidWithItems->validate();
    const auto missing = feedNamed(*shows, QStringLiteral("Missing"), false);
    QFile::remove(missing->absoluteFilename());
    const auto publishing = placedFeed(*shows, QStringLiteral("publishing.xml"), Untitled);
    publishesToFolder(publishing);
    const auto gone = makeFolder(*m_library, QStringLiteral("Gone"));
    // Only the directory goes. The folder object stays in the library and must now give an error
    // row.
    QDir(gone->absoluteFilename()).removeRecursively();
    // Made by hand because it must stay without a name, to reach the fallback name checked below.
    const auto unnamed = VLLibraryObject::create<VLFolder>();
    m_library->rootFolder()->insertObjectInItemsAtIndex(unnamed, m_library->rootFolder()->countOfItems());
    undoManager().removeAllActions();
    ASSERT_TRUE(invalid->hasValidationErrors());

    // A job waiting behind a running one: a real job that is not in error.
    holdQueue();
    // This feed also has channel errors, so the row has to choose between progress and error. The
    // fixture's TearDown releases the queue and waits for the job to finish.
    VLPublishManager::sharedManager().addJob(VLPublishJob::publishJobWithFeed(publishing));

    struct Case
    {
        const char *name;
        std::shared_ptr<VLFolderItem> item;
        VLSidebarRowStatus::Kind kind;
        qsizetype count;
        bool scheduled;
    };
    const Case cases[] = {
        {"nothing to report", plain, VLSidebarRowStatus::FeedCell, 0, false},
        {"unpublished items", unpublished, VLSidebarRowStatus::StatusCell, 2, false},
        {"status display off", statusOff, VLSidebarRowStatus::FeedCell, 0, false},
        {"scheduled items", scheduled, VLSidebarRowStatus::StatusCell, 2, true},
        {"channel errors", invalid, VLSidebarRowStatus::ErrorCell, 0, false},
        {"errors win over unpublished items", invalidWithItems, VLSidebarRowStatus::ErrorCell, 0, false},
        {"missing file", missing, VLSidebarRowStatus::ErrorCell, 0, false},
        {"a queued job wins over errors", publishing, VLSidebarRowStatus::ProgressCell, 0, false},
        {"folder", shows, VLSidebarRowStatus::FeedCell, 0, false},
        {"folder without its directory", gone, VLSidebarRowStatus::ErrorCell, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const VLSidebarRowStatus status = VLSidebarRowStatus::ofItem(c.item);
        // Kinds are compared by their identifiers, so two kinds that shared an identifier would
        // count as equal here.
        EXPECT_EQ(VLSidebarRowStatus::identifier(status.kind), VLSidebarRowStatus::identifier(c.kind));
        EXPECT_EQ(status.unpublishedItemCount, c.count);
        EXPECT_EQ(status.hasScheduledItems, c.scheduled);
    }

    EXPECT_EQ(VLSidebarRowStatus::ofItem(unnamed).name, QStringLiteral("Untitled"));
    EXPECT_EQ(VLSidebarRowStatus::ofItem(shows).name, QStringLiteral("Shows"));
    EXPECT_EQ(VLSidebarRowStatus::ofItem(plain).name, QStringLiteral("Plain"));
    // Only an existing feed's error button opens the details; a missing one's lets the click through.
    EXPECT_TRUE(VLSidebarRowStatus::ofItem(invalid).statusButtonHasAction());
    EXPECT_FALSE(VLSidebarRowStatus::ofItem(missing).statusButtonHasAction());
    EXPECT_FALSE(VLSidebarRowStatus::ofItem(gone).statusButtonHasAction());
}

TEST_F(VLSidebarRowStatusTest, IconsFollowTheKindOfRow)
{
    const auto shows = makeFolder(*m_library, QStringLiteral("Shows"));
    const auto feed = feedNamed(*shows, QStringLiteral("Feed"));
    const auto podcast = feedNamed(*shows, QStringLiteral("Podcast"));
    // Apart from its name this feed is made like the one above, so the flag is what selects the
    // podcast icon.
    podcast->setUseiTunesExtension(true);
    undoManager().removeAllActions();

    const struct
    {
        std::shared_ptr<VLFolderItem> item;
        const char *image;
        const char *accessibleName;
    } cases[] = {
        {podcast, "SidebarPodcastMediumTemplate", "Podcast Icon"},
        {feed, "SidebarFeedMediumTemplate", "Feed Icon"},
        {shows, "FolderMediumTemplate", "Folder Icon"},
    };
    for (const auto &c : cases) {
        const VLSidebarRowStatus status = VLSidebarRowStatus::ofItem(c.item);
        EXPECT_EQ(status.iconName(), QLatin1String(c.image));
        EXPECT_EQ(status.iconAccessibleName(), QLatin1String(c.accessibleName));
        // A matching name is not enough: the image must also have a known default size.
        EXPECT_FALSE(VLTemplateImage::defaultSize(status.iconName()).isEmpty()) << c.image;
    }
    EXPECT_FALSE(VLTemplateImage::defaultSize(QStringLiteral("SidebarScheduledTemplate")).isEmpty());
}
