#include "../model/VLLibraryTestFixture.h"

#include "model/VLFeedItem.h"
#include "publishing/VLPublishManager.h"
#include "publishing/VLScheduledPublishJob.h"

#include <QTimer>

namespace {

const QDateTime Tomorrow = QDateTime::currentDateTimeUtc().addDays(1);
const QDateTime DayAfterTomorrow = QDateTime::currentDateTimeUtc().addDays(2);
const QDateTime Yesterday = QDateTime::currentDateTimeUtc().addDays(-1);

// Feeds of the manager's current library (not loaded, so nothing is written), outside the folder tree:
// the schedule hooks need only an item's feed and that feed's record.
class VLPublishManagerTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(false);
        m_feed = scheduledFeed();
    }

    static VLPublishManager &publishManager() { return VLPublishManager::sharedManager(); }

    // A feed whose record publishes future items at their dates through a server.
    static std::shared_ptr<VLFeed> scheduledFeed()
    {
        auto feed = VLLibraryObject::create<VLFeed>();
        feed->setTitle(QStringLiteral("Morning Show"));
        feed->feedAttributes()->setServer(makeServer(QStringLiteral("Host")));
        feed->feedAttributes()->setPublishFutureItemsAction(2);
        return feed;
    }

    static std::shared_ptr<VLFeedItem> itemOf(const std::shared_ptr<VLFeed> &feed, const QString &guid,
                                              const QDateTime &pubDate)
    {
        auto item = VLFeedItem::initWithFeed(feed);
        item->setGuid(guid);
        item->setPubDate(pubDate);
        return item;
    }

    // The jobs of the schedule as "GUID@fireDate", in order.
    QStringList schedule() const
    {
        QStringList jobs;
        for (const auto &job : m_library->scheduledJobs())
            jobs.append(job->itemGUID() + u'@' + job->fireDate().toString(Qt::ISODateWithMs));
        return jobs;
    }

    static QString entry(const QString &guid, const QDateTime &date)
    {
        return guid + u'@' + date.toString(Qt::ISODateWithMs);
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFeed> m_feed;
};

TEST_F(VLPublishManagerTest, OnlyAQualifyingItemGetsAJob)
{
    struct Case
    {
        const char *name;
        qint32 action;
        bool server;
        QDateTime pubDate;
        bool scheduled;
    };
    const Case cases[] = {
        {"action 2, server, tomorrow", 2, true, Tomorrow, true},
        {"action 2, server, yesterday", 2, true, Yesterday, false},
        {"action 2, server, no date", 2, true, QDateTime(), false},
        {"action 2 without server", 2, false, Tomorrow, false},
        {"action 1 leaves future items out without scheduling", 1, true, Tomorrow, false},
        {"action 0", 0, true, Tomorrow, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto feed = VLLibraryObject::create<VLFeed>();
        if (c.server)
            feed->feedAttributes()->setServer(makeServer(QStringLiteral("Host")));
        feed->feedAttributes()->setPublishFutureItemsAction(c.action);
        const auto item = itemOf(feed, QStringLiteral("E1"), c.pubDate);

        publishManager().addScheduleForItem(item);

        const auto job = publishManager().scheduledJobForItem(item);
        ASSERT_EQ(job != nullptr, c.scheduled);
        if (job) {
            EXPECT_EQ(job->feed(), feed);
            EXPECT_EQ(job->itemGUID(), QStringLiteral("E1"));
            EXPECT_EQ(job->fireDate(), c.pubDate);
            // Arming belongs to the publishing engine's own schedule.
            EXPECT_EQ(job->timer(), nullptr);
        }
        publishManager().cancelJobsForFeed(feed);
    }
    EXPECT_TRUE(m_library->scheduledJobs().isEmpty());
}

TEST_F(VLPublishManagerTest, UpdatingFollowsTheReplacedItemsJob)
{
    const auto original = itemOf(m_feed, QStringLiteral("E1"), Tomorrow);
    publishManager().addScheduleForItem(original);

    // An edited copy under a new GUID and date takes over the original's job.
    const auto edited = itemOf(m_feed, QStringLiteral("E2"), DayAfterTomorrow);
    publishManager().updateScheduleForItem(edited, original);
    EXPECT_EQ(schedule(), QStringList{entry(QStringLiteral("E2"), DayAfterTomorrow)});

    // Without an original the item's own job is looked up; a date in the past drops it.
    edited->setPubDate(Yesterday);
    publishManager().updateScheduleForItem(edited, nullptr);
    EXPECT_TRUE(schedule().isEmpty());

    // A qualifying item without a job gets one.
    edited->setPubDate(Tomorrow);
    publishManager().updateScheduleForItem(edited, nullptr);
    EXPECT_EQ(schedule(), QStringList{entry(QStringLiteral("E2"), Tomorrow)});

    // A non-qualifying item without a job changes nothing.
    const auto past = itemOf(m_feed, QStringLiteral("E3"), Yesterday);
    publishManager().updateScheduleForItem(past, nullptr);
    EXPECT_EQ(schedule(), QStringList{entry(QStringLiteral("E2"), Tomorrow)});
}

TEST_F(VLPublishManagerTest, AnArmedJobFollowsItsItemsNewDate)
{
    const auto item = itemOf(m_feed, QStringLiteral("E1"), Tomorrow);
    publishManager().addScheduleForItem(item);
    const auto job = publishManager().scheduledJobForItem(item);
    ASSERT_NE(job, nullptr);
    job->schedule();
    ASSERT_NE(job->timer(), nullptr);

    item->setPubDate(DayAfterTomorrow);
    publishManager().updateScheduleForItem(item, nullptr);
    ASSERT_NE(job->timer(), nullptr);
    EXPECT_TRUE(job->timer()->isActive());
    EXPECT_EQ(job->fireDate(), DayAfterTomorrow);

    // A removed job must never fire.
    publishManager().removeScheduleForItem(item);
    EXPECT_EQ(job->timer(), nullptr);
    EXPECT_TRUE(m_library->scheduledJobs().isEmpty());
}

TEST_F(VLPublishManagerTest, JobsAreFoundByFeedAndGUID)
{
    const auto other = scheduledFeed();
    const auto first = itemOf(m_feed, QStringLiteral("SAME"), Tomorrow);
    const auto second = itemOf(m_feed, QStringLiteral("E2"), Tomorrow);
    const auto otherFeeds = itemOf(other, QStringLiteral("SAME"), DayAfterTomorrow);
    for (const auto &item : {first, second, otherFeeds})
        publishManager().addScheduleForItem(item);

    // The same GUID in another feed is another job.
    EXPECT_EQ(publishManager().scheduledJobForItem(otherFeeds)->feed(), other);
    EXPECT_EQ(publishManager().scheduledJobForItem(first)->feed(), m_feed);
    EXPECT_EQ(publishManager().scheduledJobsForFeed(m_feed).size(), 2);

    // An item without a GUID has no job, even when a job without one exists.
    const auto anonymous = itemOf(m_feed, QString(), Tomorrow);
    auto unnamed = std::make_shared<VLScheduledPublishJob>();
    unnamed->setFeed(m_feed);
    publishManager().addScheduledJob(unnamed);
    EXPECT_EQ(publishManager().scheduledJobForItem(anonymous), nullptr);

    // Removing an item without a job leaves the schedule alone.
    publishManager().removeScheduleForItem(itemOf(m_feed, QStringLiteral("NONE"), Tomorrow));
    EXPECT_EQ(m_library->scheduledJobs().size(), 4);

    publishManager().cancelJobsForFeed(m_feed);
    ASSERT_EQ(m_library->scheduledJobs().size(), 1);
    EXPECT_EQ(m_library->scheduledJobs().first()->feed(), other);
}

TEST_F(VLPublishManagerTest, WithoutALibraryNothingIsScheduled)
{
    manager().setLibrary(nullptr);
    const auto item = itemOf(m_feed, QStringLiteral("E1"), Tomorrow);
    publishManager().addScheduleForItem(item);
    EXPECT_EQ(publishManager().scheduledJobForItem(item), nullptr);
    publishManager().removeScheduleForItem(item);
    publishManager().cancelJobsForFeed(m_feed);
}

} // namespace
