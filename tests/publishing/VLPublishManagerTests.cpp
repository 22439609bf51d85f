/*
 * Checks how the publish manager keeps its schedule in step with items and feeds, and how
 * scheduled and plain jobs run, fail, retry, cancel and react to sleep. The first fixture works on
 * schedule entries alone; the second adds a library tree, a local target folder and a queue that
 * can be held, and moves a driven clock so that hours pass at once. Timers follow that clock,
 * while the jobs themselves run in real time, so tests advance the clock and then wait for the
 * jobs. The last tests watch a sleep and a wake over a private D-Bus system bus, in a child
 * process.
 */
#include "../model/VLLibraryTestFixture.h"

#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLLibraryDevice.h"
#include "platform/VLClock.h"
#include "platform/VLLog.h"
#include "platform/VLPreciseTimer.h"
#include "publishing/VLFileUpload.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"
#include "publishing/VLPublishManager.h"
#include "publishing/VLScheduledPublishJob.h"
#include "publishing/VLSystemSleepMonitor.h"
#include "servers/VLFileServer.h"

#include "VLHeldPublishQueue.h"
#include "VLTestChild.h"

#include <QProcess>

using namespace std::chrono_literals;

namespace {

// Fixed once when the program starts, so that a date read back from a job or a timer can be
// compared to the millisecond.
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
        // The schedule reads the driven clock; it stands at the real time, so the dates here lie ahead.
        VLClock::sharedClock().driveFrom(QDateTime::currentDateTimeUtc());
        m_library = installNewLibrary(false);
        m_feed = scheduledFeed();
    }

    void TearDown() override
    {
        // Goes through m_library and not the manager, since a test may have taken the library away
        // from the manager. Timers are disarmed before the clock goes back to real time, so none
        // of them can fire into a later test.
        for (const auto &job : m_library->scheduledJobs())
            job->unschedule();
        VLClock::sharedClock().stopDriving();
        VLLibraryTestFixture::TearDown();
    }

    static VLPublishManager &publishManager() { return VLPublishManager::sharedManager(); }

    // A feed whose record publishes future items at their dates through a server.
    static std::shared_ptr<VLFeed> scheduledFeed()
    {
        auto feed = VLLibraryObject::create<VLFeed>();
        feed->setTitle(QStringLiteral("Morning Show"));
        feed->feedAttributes()->setServer(makeServer(QStringLiteral("Host")));
        // With action 2 future items wait for their dates and get a job; the table in the first
        // test shows that 0 and 1 schedule nothing.
        feed->feedAttributes()->setPublishFutureItemsAction(2);
        return feed;
    }

    // The item knows its feed but is not inserted into it, so nothing is scheduled until a test
    // calls the manager itself.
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
        // The order is kept as the library holds it, so a comparison covers the number of jobs and
        // their sequence as well as their dates.
        QStringList jobs;
        for (const auto &job : m_library->scheduledJobs())
            jobs.append(job->itemGUID() + u'@' + job->fireDate().toString(Qt::ISODateWithMs));
        return jobs;
    }

    // Has to format exactly as schedule() does, milliseconds included, or equal dates would
    // compare as different strings.
    static QString entry(const QString &guid, const QDateTime &date)
    {
        return guid + u'@' + date.toString(Qt::ISODateWithMs);
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFeed> m_feed;
};

// An item gets a job when three things hold together: action 2, a server on the feed, and a
// publication date that is still ahead. Each failing row takes away one of them.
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
        // A new feed per row lets all rows share the GUID E1, because jobs are looked up by feed
        // and GUID together.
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
            ASSERT_TRUE(job->timer());
            EXPECT_EQ(job->timer()->fireDate(), c.pubDate);
        }
        // Clears the row's job, if there is one. The check after the loop relies on it to find the
        // schedule empty.
        publishManager().cancelJobsForFeed(feed);
    }
    EXPECT_TRUE(m_library->scheduledJobs().isEmpty());
}

// One entry is followed through four updates: taken over by an edited copy, dropped for a past
// date, created again, and left alone by an unrelated item.
TEST_F(VLPublishManagerTest, UpdatingFollowsTheReplacedItemsJob)
{
    const auto original = itemOf(m_feed, QStringLiteral("E1"), Tomorrow);
    publishManager().addScheduleForItem(original);

    // An edited copy under a new GUID and date takes over the original's job.
    const auto edited = itemOf(m_feed, QStringLiteral("E2"), DayAfterTomorrow);
    // The second argument names the item whose job is to be reused. The expected list has a single
    // entry, so the job of E1 must not stay behind next to that of E2.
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

// The job object is kept across the change of date, so both its own date and that of the timer
// already armed have to move.
TEST_F(VLPublishManagerTest, AnArmedJobFollowsItsItemsNewDate)
{
    const auto item = itemOf(m_feed, QStringLiteral("E1"), Tomorrow);
    publishManager().addScheduleForItem(item);
    const auto job = publishManager().scheduledJobForItem(item);
    ASSERT_NE(job, nullptr);

    item->setPubDate(DayAfterTomorrow);
    publishManager().updateScheduleForItem(item, nullptr);
    ASSERT_NE(job->timer(), nullptr);
    EXPECT_EQ(job->timer()->fireDate(), DayAfterTomorrow);
    EXPECT_EQ(job->fireDate(), DayAfterTomorrow);

    // A removed job must never fire; it is announced disarmed, while still in the schedule.
    bool announced = false;
    // The conditions are evaluated during the notification, since afterwards the job is gone from
    // the schedule in any case.
    observe(VLPublishManagerWillRemoveScheduledJobNotification, [&](const VLNotification &notification) {
        announced =
            notification.object == job.get() && !job->timer() && m_library->scheduledJobs().contains(job);
    });
    publishManager().removeScheduleForItem(item);
    EXPECT_TRUE(announced);
    EXPECT_EQ(job->timer(), nullptr);
    EXPECT_TRUE(m_library->scheduledJobs().isEmpty());
}

// The key of a job is the pair of feed and GUID. Two feeds use the GUID SAME here, with different
// dates.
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
    // This job has no GUID. A lookup that merely compared GUIDs would match it with the anonymous
    // item.
    auto unnamed = std::make_shared<VLScheduledPublishJob>();
    unnamed->setFeed(m_feed);
    publishManager().addScheduledJob(unnamed);
    EXPECT_EQ(publishManager().scheduledJobForItem(anonymous), nullptr);

    // Removing an item without a job leaves the schedule alone.
    publishManager().removeScheduleForItem(itemOf(m_feed, QStringLiteral("NONE"), Tomorrow));
    // Four jobs: two of m_feed, one of the other feed and the unnamed one. Cancelling m_feed's
    // jobs takes three of them, the unnamed one included, and leaves one.
    EXPECT_EQ(m_library->scheduledJobs().size(), 4);

    publishManager().cancelJobsForFeed(m_feed);
    ASSERT_EQ(m_library->scheduledJobs().size(), 1);
    EXPECT_EQ(m_library->scheduledJobs().first()->feed(), other);
}

// The hooks can be called while no library is set. Each call must simply return; the lookup gives
// null.
TEST_F(VLPublishManagerTest, WithoutALibraryNothingIsScheduled)
{
    manager().setLibrary(nullptr);
    const auto item = itemOf(m_feed, QStringLiteral("E1"), Tomorrow);
    publishManager().addScheduleForItem(item);
    EXPECT_EQ(publishManager().scheduledJobForItem(item), nullptr);
    publishManager().removeScheduleForItem(item);
    publishManager().cancelJobsForFeed(m_feed);
}

// --- Running jobs: real publish jobs into a local folder

// A feed of the library's tree that publishes into a local folder and schedules its future items, on a
// clock the test drives from the real time.
class VLPublishManagerRunTest : public VLPublishManagerTest
{
protected:
    void SetUp() override
    {
        // The base has already installed an unloaded library with a feed of its own; m_library and
        // m_feed are replaced below by ones that live in a folder tree.
        VLPublishManagerTest::SetUp();
        m_library = installNewLibrary(true);
        const auto folder = makeFolder(*m_library, QStringLiteral("Shows"));
        m_feed = placedFeed(*folder, QStringLiteral("show.xml"), MinimalChannelFile);
        m_other = placedFeed(*folder, QStringLiteral("other.xml"), MinimalChannelFile);
        m_site = VLTest::makeTemporaryFolder();
        m_server = siteServer(m_site);
        for (const auto &feed : {m_feed, m_other}) {
            feed->feedAttributes()->setServer(m_server);
            feed->feedAttributes()->setServerFilename(feed->filename());
            feed->feedAttributes()->setPublishFutureItemsAction(2);
        }
        undoManager().removeAllActions();
        waitForSaves();
        // The retry rules are user defaults, which outlive a test, so they are set for each test
        // and removed in TearDown.
        setDefault(VLScheduledPublishJob::RetryCountKey, 3);
        setDefault(VLScheduledPublishJob::RetryMinutesIntervalKey, 5);
        setDefault(VLScheduledPublishJob::RetryAfterErrorKey, true);
        for (const QString &name :
             {VLPublishJobWillStartNotification, VLPublishJobDidEndNotification,
              VLPublishJobDidEncounterErrorNotification, VLPublishJobDidCancelNotification})
            observe(name, [this](const VLNotification &notification) {
                // Records the events of all jobs with the job's address. The address serves for
                // comparison alone and is never followed, so it keeps no job alive.
                m_events.append({notification.name, notification.objectAs<const VLPublishJob>()});
            });
    }

    void TearDown() override
    {
        // A held queue would never empty, so it is released before the wait. A test may therefore
        // end with its jobs still waiting.
        releaseQueue();
        // Jobs have to be through before the base class takes away the clock and the library they
        // use.
        EXPECT_TRUE(VLTest::waitUntil([] { return publishManager().jobs().isEmpty(); }));
        for (const QString &key :
             {VLScheduledPublishJob::RetryAfterErrorKey, VLScheduledPublishJob::RetryCountKey,
              VLScheduledPublishJob::RetryMinutesIntervalKey})
            VLUserDefaults::standardUserDefaults().removeObjectForKey(key);
        VLPublishManagerTest::TearDown();
    }

    // Takes the key first, while setObject takes the value first.
    static void setDefault(const QString &key, const QVariant &value)
    {
        VLUserDefaults::standardUserDefaults().setObject(value, key);
    }

    // The model's files are written on the library manager's queue; the library reads a file again when it
    // sees it change, which must find what the test set, not a write still under way.
    static void waitForSaves() { manager().operationQueue().waitUntilAllOperationsAreFinished(); }

    // A server of the library, so that the feed records find it when they are read again.
    std::shared_ptr<VLFileServer> siteServer(const QString &folder)
    {
        auto server = VLFileServer::fileServer();
        server->setName(QStringLiteral("Export"));
        server->setPath(folder);
        // Appended at the end, so servers added earlier keep their positions.
        m_library->insertObjectInServersAtIndex(server, m_library->countOfServers());
        waitForSaves();
        return server;
    }

    // Publishing fails from now on: the site's folder is not there.
    void breakSite()
    {
        // The folder named here is never created. Jobs that start after this call fail at the
        // upload, while m_site itself stays as it was.
        m_server->setPath(m_site + QStringLiteral("/missing"));
        waitForSaves();
    }

    // The manager's queue holds a plain operation until released, so that added jobs only wait.
    void holdQueue() { m_heldQueue.hold(); }
    // TearDown calls this too, so it also runs when the queue isn't held.
    void releaseQueue() { m_heldQueue.release(); }

    std::shared_ptr<VLFeedItem> addItem(const std::shared_ptr<VLFeed> &feed, const QString &guid,
                                        const QDateTime &pubDate)
    {
        auto item = VLFeedItem::initWithFeed(feed);
        item->setGuid(guid);
        item->setPubDate(pubDate);
        // The insertion is what brings the item into the schedule, so GUID and date are set
        // beforehand.
        feed->insertObjectInItemsAtIndex(item, feed->countOfItems());
        undoManager().removeAllActions();
        waitForSaves();
        return item;
    }

    // The events of the job, by name, in order.
    QStringList eventsOf(const VLPublishJob *job) const
    {
        QStringList names;
        for (const auto &[name, object] : m_events) {
            // Matching by address holds as long as the caller keeps the job alive, for a new job
            // could otherwise get the address of a deleted one.
            if (object == job)
                names.append(name);
        }
        return names;
    }

    // Counts the failures of all jobs since the test began, so expected numbers add up across the
    // retries.
    int failures() const
    {
        return int(std::count_if(m_events.begin(), m_events.end(), [](const auto &event) {
            return event.first == VLPublishJobDidEncounterErrorNotification;
        }));
    }

    // A failure is announced before the job has left the manager. Waiting for the empty list too
    // means that the state after the failure, such as the retry timer, can be checked.
    bool waitForFailures(int count)
    {
        return VLTest::waitUntil([&] { return failures() >= count && publishManager().jobs().isEmpty(); });
    }

    static bool waitUntilIdle()
    {
        return VLTest::waitUntil([] { return publishManager().jobs().isEmpty(); }, 20s);
    }

    // Moves the driven clock and lets the timers that came due do their work. Pending saves finish
    // first, so a job started by a timer doesn't meet a half-written model. The short spin is real
    // time; it starts jobs but doesn't wait for them, which is left to waitUntilIdle() or
    // waitForFailures().
    static void advance(std::chrono::milliseconds duration)
    {
        waitForSaves();
        VLClock::sharedClock().advance(duration);
        VLTest::spinEventLoop(30ms);
    }

    std::shared_ptr<VLFeed> m_other;
    std::shared_ptr<VLFileServer> m_server;
    QString m_site;
    // Keeps the manager's queue busy between holdQueue() and releaseQueue().
    VLHeldPublishQueue m_heldQueue;
    // Pairs of notification name and job, in the order of arrival across all jobs.
    QList<std::pair<QString, const VLPublishJob *>> m_events;
};

// Both jobs are added while the queue is held, so the order of adding is settled before either can
// run. The expected events don't interleave: the second job starts after the first has ended.
TEST_F(VLPublishManagerRunTest, JobsRunOneAtATimeInTheOrderAdded)
{
    holdQueue();
    const auto first = VLPublishJob::publishJobWithFeed(m_feed);
    const auto second = VLPublishJob::publishJobWithFeed(m_other);
    QList<const void *> added;
    observe(VLPublishManagerDidAddJobNotification,
            [&](const VLNotification &notification) { added.append(notification.object); });
    publishManager().addJob(first);
    publishManager().addJob(second);

    EXPECT_EQ(added, (QList<const void *>{first.get(), second.get()}));
    EXPECT_EQ(publishManager().jobs(), (QList<std::shared_ptr<VLPublishJob>>{first, second}));
    EXPECT_EQ(publishManager().publishJobForFeed(m_other), second);
    // Waiting is not being in progress: quitting need not ask.
    EXPECT_FALSE(publishManager().hasJobsInProgress());

    bool inProgressWhileRunning = false;
    // Progress is sampled during the first job's upload, the one moment when it is certain to be
    // running.
    observe(VLPublishJobWillStartUploadingFileNotitication, [&](const VLNotification &notification) {
        if (notification.object == first.get())
            inProgressWhileRunning = publishManager().hasJobsInProgress();
    });
    VLLogCapture log;
    releaseQueue();
    ASSERT_TRUE(waitUntilIdle());

    const QList<std::pair<QString, const VLPublishJob *>> expected = {
        {VLPublishJobWillStartNotification, first.get()},
        {VLPublishJobDidEndNotification, first.get()},
        {VLPublishJobWillStartNotification, second.get()},
        {VLPublishJobDidEndNotification, second.get()},
    };
    EXPECT_EQ(m_events, expected);
    EXPECT_TRUE(inProgressWhileRunning);
    EXPECT_FALSE(publishManager().hasJobsInProgress());
    EXPECT_EQ(publishManager().publishJobForFeed(m_feed), nullptr);
    // Both feeds were made from the same channel file and so share the title Show, which gives two
    // log lines.
    EXPECT_EQ(log.lines().filter(QStringLiteral("Job for Show did end")).size(), 2);
    EXPECT_TRUE(QFileInfo::exists(m_site + QStringLiteral("/other.xml")));
}

// Cancelling a feed's jobs covers its queued job and its scheduled ones, and leaves the other
// feed's entry alone.
TEST_F(VLPublishManagerRunTest, CancellingAFeedsJobsStopsTheWaitingOneAndEmptiesItsSchedule)
{
    addItem(m_feed, QStringLiteral("E1"), VLClock::now().addDays(1));
    addItem(m_feed, QStringLiteral("E2"), VLClock::now().addDays(2));
    addItem(m_other, QStringLiteral("O1"), VLClock::now().addDays(1));
    ASSERT_EQ(publishManager().scheduledJobsForFeed(m_feed).size(), 2);
    holdQueue();
    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    publishManager().addJob(job);
    const auto removals = countNotifications(VLPublishManagerWillRemoveScheduledJobNotification);

    publishManager().cancelJobsForFeed(m_feed);
    EXPECT_TRUE(publishManager().scheduledJobsForFeed(m_feed).isEmpty());
    EXPECT_EQ(*removals, 2);
    ASSERT_EQ(publishManager().scheduledJobs().size(), 1);
    EXPECT_EQ(publishManager().scheduledJobs().first()->itemGUID(), QStringLiteral("O1"));

    releaseQueue();
    ASSERT_TRUE(waitUntilIdle());
    // It left without running.
    EXPECT_EQ(eventsOf(job.get()), QStringList{VLPublishJobDidCancelNotification});
    EXPECT_FALSE(QFileInfo::exists(m_site + QStringLiteral("/show.xml")));
}

// A retry replaces the job instead of running it again. A listener that keeps a list must hear of
// the removal first, or it would briefly show two jobs for one feed.
TEST_F(VLPublishManagerRunTest, RetryingAnnouncesTheOldJobsRemovalBeforeTheNewOne)
{
    breakSite();
    const auto failed = VLPublishJob::publishJobWithFeed(m_feed);
    publishManager().addJob(failed);
    ASSERT_TRUE(waitForFailures(1));

    // Collected from here on, after the first failure, so the two entries stem from the retry.
    QList<std::pair<QString, const void *>> announced;
    for (const QString &name :
         {VLPublishManagerDidRemoveJobNotification, VLPublishManagerDidAddJobNotification})
        observe(name, [&](const VLNotification &notification) {
            announced.append({notification.name, notification.object});
        });
    VLLogCapture log;
    publishManager().retryJob(failed);
    // Checked without a wait: both announcements are made before retryJob returns.
    ASSERT_EQ(announced.size(), 2);
    EXPECT_EQ(announced[0],
              (std::pair<QString, const void *>{VLPublishManagerDidRemoveJobNotification, failed.get()}));
    EXPECT_EQ(announced[1].first, VLPublishManagerDidAddJobNotification);
    EXPECT_NE(announced[1].second, failed.get());
    EXPECT_TRUE(log.contains(QStringLiteral("Retrying job for Show")));
    ASSERT_TRUE(waitForFailures(2));
    // A plain job is no scheduled publication: nothing entered the schedule.
    EXPECT_TRUE(publishManager().scheduledJobs().isEmpty());
}

// The item is due in 600 seconds. At 599.999 seconds no job may exist, and one more millisecond
// has to start it.
TEST_F(VLPublishManagerRunTest, AScheduledJobPublishesAtItsItemsExactDateAndLeavesTheSchedule)
{
    const QDateTime date = VLClock::now().addSecs(600);
    std::shared_ptr<VLScheduledPublishJob> announced;
    observe(VLPublishManagerDidAddScheduledJobNotification, [&](const VLNotification &notification) {
        // Announced armed.
        const auto *job = notification.objectAs<const VLScheduledPublishJob>();
        // The notification passes a plain pointer. The shared pointer is taken from the schedule
        // instead, where the new job is the first entry, and keeps the job alive after it has left
        // the schedule.
        if (job->timer())
            announced = publishManager().scheduledJobs().value(0);
    });
    addItem(m_feed, QStringLiteral("E1"), date);
    ASSERT_TRUE(announced);
    const auto removals = countNotifications(VLPublishManagerWillRemoveScheduledJobNotification);

    advance(600s - 1ms);
    EXPECT_TRUE(publishManager().jobs().isEmpty());
    VLLogCapture log;
    advance(1ms);
    // The job's run is created once its timer fires; from then on publishJob() leads to the job
    // that does the upload.
    ASSERT_TRUE(VLTest::waitUntil([&] { return announced->publishJob() != nullptr; }));
    EXPECT_TRUE(log.contains(QStringLiteral("Running job for Show")));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(eventsOf(announced->publishJob().get()),
              (QStringList{VLPublishJobWillStartNotification, VLPublishJobDidEndNotification}));
    EXPECT_EQ(*removals, 1);
    EXPECT_TRUE(publishManager().scheduledJobs().isEmpty());
}

// Changes to the feed's record must update the schedule as a whole: a new server keeps the jobs,
// no server drops them, and a server set again builds them anew.
TEST_F(VLPublishManagerRunTest, AServerSwitchKeepsOneJobPerItemAndLosingTheServerRemovesThemAll)
{
    const auto e1 = addItem(m_feed, QStringLiteral("E1"), VLClock::now().addDays(1));
    addItem(m_feed, QStringLiteral("E2"), VLClock::now().addDays(2));
    // Dated in the past, so it must not turn up in the list after any of the changes below.
    addItem(m_feed, QStringLiteral("PAST"), VLClock::now().addDays(-1));
    const auto guids = [this] {
        QStringList list;
        for (const auto &job : publishManager().scheduledJobsForFeed(m_feed))
            list.append(job->itemGUID());
        // Sorted, because the order in which jobs are rebuilt is not part of this check.
        list.sort();
        return list;
    };
    ASSERT_EQ(guids(), (QStringList{QStringLiteral("E1"), QStringLiteral("E2")}));
    // Held to show that switching servers keeps the very same job, and later that dropping the
    // server disarmed it.
    const auto e1Job = publishManager().scheduledJobForItem(e1);

    m_feed->feedAttributes()->setServer(siteServer(VLTest::makeTemporaryFolder()));
    EXPECT_EQ(guids(), (QStringList{QStringLiteral("E1"), QStringLiteral("E2")}));
    EXPECT_EQ(publishManager().scheduledJobForItem(e1), e1Job);

    m_feed->feedAttributes()->setServer(nullptr);
    EXPECT_TRUE(guids().isEmpty());
    EXPECT_FALSE(e1Job->timer());

    m_feed->feedAttributes()->setServer(m_server);
    EXPECT_EQ(guids(), (QStringList{QStringLiteral("E1"), QStringLiteral("E2")}));
    for (const auto &job : publishManager().scheduledJobsForFeed(m_feed))
        EXPECT_TRUE(job->timer());

    // Another future-items action drops them; action 2 again brings them back.
    m_feed->feedAttributes()->setPublishFutureItemsAction(1);
    EXPECT_TRUE(guids().isEmpty());
    m_feed->feedAttributes()->setPublishFutureItemsAction(2);
    EXPECT_EQ(guids(), (QStringList{QStringLiteral("E1"), QStringLiteral("E2")}));
}

// Each row fails every run and counts the tries made, moving the clock on by the retry interval each time.
TEST_F(VLPublishManagerRunTest, AFailingPublicationIsRetriedAsTheUserAllows)
{
    struct Case
    {
        const char *name;
        qint64 retryCount;
        bool retryAfterError;
        int attempts;
    };
    // With retries allowed, the attempts are the first run plus the retry count: 3 gives 4 and 0
    // gives 1. With retrying turned off the count has no effect.
    const Case cases[] = {
        {"three retries", 3, true, 4},
        {"no retries", 0, true, 1},
        {"retrying turned off", 3, false, 1},
    };
    breakSite();
    // The total of failed runs so far, since failures() never starts over. It stands at 4, 5 and 6
    // after the rows, and also gives their items the GUIDs E0, E4 and E5.
    int tries = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setDefault(VLScheduledPublishJob::RetryCountKey, c.retryCount);
        setDefault(VLScheduledPublishJob::RetryAfterErrorKey, c.retryAfterError);
        const QDateTime date = VLClock::now().addSecs(60);
        const auto item = addItem(m_feed, QStringLiteral("E") + QString::number(tries), date);
        // Reaches the item's date and so triggers the first attempt; each later one is triggered
        // by the advance at the end of the inner loop.
        advance(60s);
        for (int attempt = 1; attempt <= c.attempts; ++attempt) {
            ASSERT_TRUE(waitForFailures(tries + attempt)) << attempt;
            const auto job = publishManager().scheduledJobForItem(item);
            ASSERT_TRUE(job);
            // The item and its date stay with the publication through its retries.
            EXPECT_EQ(job->fireDate(), date);
            // The first run is not a retry, so the count trails the attempt by one: 0 on the
            // first, 3 on the fourth.
            EXPECT_EQ(job->retryCount(), attempt - 1);
            if (attempt < c.attempts) {
                ASSERT_TRUE(job->timer());
                // The interval is counted from the failure on the driven clock, not from the
                // item's date. The clock stands still while the job runs, so the comparison can be
                // exact.
                EXPECT_EQ(job->timer()->fireDate(), VLClock::now().addSecs(5 * 60));
                advance(5min);
            }
        }
        tries += c.attempts;
        // Failed for good: still in the schedule, without a timer, and nothing more runs.
        const auto job = publishManager().scheduledJobForItem(item);
        ASSERT_TRUE(job);
        EXPECT_FALSE(job->timer());
        // Twelve retry intervals, enough for a timer left armed by mistake to fire.
        advance(60min);
        EXPECT_EQ(failures(), tries);
        // The failed job would otherwise stay in the schedule during the next row.
        publishManager().removeScheduledJob(job);
    }
}

// With one retry allowed, the manual retry uses it up. Were the old timer left armed, the same
// publication would run a third time.
TEST_F(VLPublishManagerRunTest, AManualRetryDisarmsTheRetryTimer)
{
    setDefault(VLScheduledPublishJob::RetryCountKey, 1);
    breakSite();
    const auto item = addItem(m_feed, QStringLiteral("E1"), VLClock::now().addSecs(60));
    advance(60s);
    ASSERT_TRUE(waitForFailures(1));
    const auto failed = publishManager().scheduledJobForItem(item);
    ASSERT_TRUE(failed->timer());

    publishManager().retryJob(failed->publishJob());
    EXPECT_FALSE(failed->timer());
    ASSERT_TRUE(waitForFailures(2));
    const auto replacement = publishManager().scheduledJobForItem(item);
    ASSERT_NE(replacement, failed);
    // The replacement takes over the count, now 1. That equals the limit, so its own failure arms
    // nothing.
    EXPECT_EQ(replacement->retryCount(), 1);
    EXPECT_FALSE(replacement->timer());
    advance(60min);
    EXPECT_EQ(failures(), 2);

    // The replacement keeps the item and its date: an edit of the item finds it, and after a relaunch it is
    // armed again.
    auto relaunched = std::make_shared<VLScheduledPublishJob>();
    // Goes through the property list, the form in which the job is stored, to stand for a new
    // start of the program.
    relaunched->setValuesFromPropertyListRepresentation(replacement->propertyListRepresentation());
    EXPECT_EQ(relaunched->itemGUID(), QStringLiteral("E1"));
    relaunched->schedule();
    EXPECT_TRUE(relaunched->timer());
    // This copy belongs to no schedule, so TearDown wouldn't reach it; its timer has to be stopped
    // here.
    relaunched->unschedule();
    item->setPubDate(VLClock::now().addDays(1));
    publishManager().updateScheduleForItem(item, nullptr);
    // The single entry is the replacement itself: the edit found it by feed and GUID and armed it
    // for the new date, without adding a second job.
    EXPECT_EQ(publishManager().scheduledJobsForFeed(m_feed), QList{replacement});
    EXPECT_TRUE(replacement->timer());
}

// A job that failed for good stays in the schedule with its finished run. A wake gives it another
// chance, which needs a new run because the finished one is over.
TEST_F(VLPublishManagerRunTest, WakingAfterAFailureRunsAFreshJob)
{
    setDefault(VLScheduledPublishJob::RetryCountKey, 0);
    breakSite();
    const auto item = addItem(m_feed, QStringLiteral("E1"), VLClock::now().addSecs(60));
    advance(60s);
    ASSERT_TRUE(waitForFailures(1));
    const auto job = publishManager().scheduledJobForItem(item);
    const auto firstRun = job->publishJob();
    ASSERT_TRUE(firstRun && firstRun->isFinished());

    VLLogCapture log;
    publishManager().systemWillSleep();
    publishManager().systemDidWake();
    EXPECT_TRUE(log.contains(QStringLiteral("System sleeping with 1 jobs scheduled to be published:")));
    EXPECT_TRUE(log.contains(QStringLiteral("Show: %1").arg(job->fireDate().toString(Qt::ISODate))));
    EXPECT_TRUE(log.contains(QStringLiteral("System did wake.")));
    ASSERT_TRUE(job->timer());
    // The item's date has passed by now, so the wake can't arm the job for it and marks the new
    // timer as one for a missed date.
    EXPECT_TRUE(job->isRescheduledForMissedDate());
    // Five seconds are enough for that timer to fire.
    advance(5s);
    ASSERT_TRUE(waitForFailures(2));
    // Different runs of one schedule entry: the entry is reused while its publish job is replaced.
    EXPECT_NE(job->publishJob(), firstRun);
    EXPECT_EQ(eventsOf(job->publishJob().get()),
              (QStringList{VLPublishJobWillStartNotification, VLPublishJobDidEncounterErrorNotification}));
}

// Several computers can share a library, but one device runs its schedule. First the wake arms the
// job again; once the schedule belongs to another device, it must stay disarmed.
TEST_F(VLPublishManagerRunTest, SleepDisarmsAndWakeArmsOnlyOnTheComputerThatRunsTheSchedule)
{
    addItem(m_feed, QStringLiteral("E1"), VLClock::now().addDays(1));
    const auto job = publishManager().scheduledJobs().value(0);
    ASSERT_TRUE(job && job->timer());
    publishManager().systemWillSleep();
    EXPECT_FALSE(job->timer());
    publishManager().systemDidWake();
    EXPECT_TRUE(job->timer());

    const auto other = VLLibraryDevice::currentDevice();
    other->setDeviceIdentifier(QStringLiteral("0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"));
    m_library->setDeviceForScheduledFeeds(other);
    // Handing over the schedule disarms the job at once, before any sleep.
    EXPECT_FALSE(job->timer());
    publishManager().systemWillSleep();
    publishManager().systemDidWake();
    EXPECT_FALSE(job->timer());
}

// The queue is held, so the run exists but hasn't begun when it is cancelled.
TEST_F(VLPublishManagerRunTest, ACancelledScheduledRunLeavesTheScheduleForGood)
{
    const auto item = addItem(m_feed, QStringLiteral("E1"), VLClock::now().addSecs(60));
    holdQueue();
    advance(60s);
    const auto job = publishManager().scheduledJobForItem(item);
    ASSERT_TRUE(VLTest::waitUntil([&] { return job->publishJob() != nullptr; }));
    VLLogCapture log;
    job->publishJob()->cancel();
    // Holds right after cancel(), while the queue is still held: the entry leaves the schedule on
    // the announcement, not when the job leaves the queue.
    EXPECT_TRUE(publishManager().scheduledJobs().isEmpty());
    EXPECT_FALSE(job->timer());
    // A transfer that fails while it stops may report the failure as well: the end is handled once, and a
    // cancelled publication is never armed for a retry.
    VLNotificationCenter::defaultCenter().postNotification(VLPublishJobDidEncounterErrorNotification,
                                                           job->publishJob().get());
    EXPECT_FALSE(job->timer());
    // Both the cancel and the later failure reach the manager's handling, and one line shows that
    // the end was processed once.
    EXPECT_EQ(log.lines().filter(QStringLiteral("Job for Show did end")).size(), 1);
    releaseQueue();
    ASSERT_TRUE(waitUntilIdle());
    // Well past the five-minute retry interval, so a retry would have shown up.
    advance(60min);
    EXPECT_TRUE(publishManager().jobs().isEmpty());
    EXPECT_FALSE(eventsOf(job->publishJob().get()).contains(VLPublishJobWillStartNotification));
}

TEST_F(VLPublishManagerRunTest, ARunningRunIsNotArmedAgainAndADateThatComesMeanwhileRunsAfterIt)
{
    // The item is ahead when the first job collects the feed's files; its date comes while that job uploads.
    const auto item = addItem(m_feed, QStringLiteral("LATE"), QDateTime::currentDateTimeUtc().addSecs(3600));
    const auto scheduled = publishManager().scheduledJobForItem(item);
    ASSERT_TRUE(scheduled);
    const auto first = VLPublishJob::publishJobWithFeed(m_feed);
    bool checked = false;
    observe(VLPublishJobWillStartUploadingFileNotitication, [&](const VLNotification &notification) {
        // The first test filters other jobs, and only then does the exchange set the flag. The
        // body therefore runs once, at the first upload of the first job, and not for the second
        // job's upload.
        if (notification.object != first.get() || std::exchange(checked, true))
            return;
        item->setPubDate(QDateTime::currentDateTimeUtc().addSecs(-1));
        // The driven clock may lag behind the real one by the time the test has taken so far.
        // Bringing it up to date puts the new date, one second back, behind it.
        VLClock::sharedClock().driveFrom(QDateTime::currentDateTimeUtc());
        // Called directly in place of the timer. The first job has already collected its files
        // without this item, so a second job has to follow it.
        publishManager().runScheduledJob(scheduled);
        ASSERT_TRUE(scheduled->publishJob());
        EXPECT_EQ(publishManager().jobs(),
                  (QList<std::shared_ptr<VLPublishJob>>{first, scheduled->publishJob()}));
        // Waiting to run, it is not armed again: a wake now would run the publication twice.
        scheduled->schedule();
        EXPECT_FALSE(scheduled->timer());
        publishManager().runScheduledJob(scheduled);
        // Still two jobs: a repeated call while the run is waiting adds nothing.
        EXPECT_EQ(publishManager().jobs().size(), 2);
    });
    publishManager().addJob(first);
    ASSERT_TRUE(waitUntilIdle());
    // The checks inside the observer count only if it ran, and a failed ASSERT there leaves just
    // the observer.
    ASSERT_TRUE(checked);

    EXPECT_EQ(eventsOf(scheduled->publishJob().get()),
              (QStringList{VLPublishJobWillStartNotification, VLPublishJobDidEndNotification}));
    EXPECT_TRUE(fileBytes(m_site + QStringLiteral("/show.xml")).contains("LATE"));
    EXPECT_TRUE(publishManager().scheduledJobs().isEmpty());
}

// A second job would upload the same feed again, so the entry leaves the schedule without a run of
// its own. The queue stays held to the end, and TearDown lets the waiting job finish.
TEST_F(VLPublishManagerRunTest, ADateThatComesWhileAJobOfTheFeedWaitsLeavesThePublishingToIt)
{
    const auto item = addItem(m_feed, QStringLiteral("SOON"), VLClock::now().addSecs(60));
    const auto scheduled = publishManager().scheduledJobForItem(item);
    holdQueue();
    const auto waiting = VLPublishJob::publishJobWithFeed(m_feed);
    publishManager().addJob(waiting);
    advance(60s);
    // The waiting job collects its files when it starts, after the item's date: it carries the item.
    EXPECT_EQ(publishManager().jobs(), QList{waiting});
    EXPECT_TRUE(publishManager().scheduledJobs().isEmpty());
    EXPECT_FALSE(scheduled->publishJob());
}

// The counterpart of the test before: a job with files set in advance doesn't collect them at its
// start, so it can't pick up the item and the scheduled job must run as well.
TEST_F(VLPublishManagerRunTest, ADateThatComesWhileAJobOfTheFeedWaitsWithGivenFilesRunsAfterIt)
{
    const auto item = addItem(m_feed, QStringLiteral("SOON"), VLClock::now().addSecs(60));
    const auto scheduled = publishManager().scheduledJobForItem(item);
    ASSERT_TRUE(scheduled);
    // The feed file handed over was written before the item's date and goes up as it is.
    const QString written = VLTest::makeTemporaryFolder() + QStringLiteral("/show.xml");
    writeFile(written, MinimalChannelFile);
    const auto given = VLPublishJob::publishJobWithFeed(m_feed);
    const auto feedFile = given->fileDictionaryForUpload(VLFileUpload::fileUploadWithPath(written));
    // Marks the entry as the feed file itself, as opposed to a media file that goes along with it.
    feedFile->isFeed = true;
    given->setFiles({feedFile});
    holdQueue();
    publishManager().addJob(given);

    advance(60s);
    // The run was created and queued behind the given job, not left out.
    ASSERT_TRUE(scheduled->publishJob());
    EXPECT_EQ(publishManager().jobs(),
              (QList<std::shared_ptr<VLPublishJob>>{given, scheduled->publishJob()}));
    releaseQueue();
    ASSERT_TRUE(waitUntilIdle());
    for (const VLPublishJob *job : {given.get(), scheduled->publishJob().get()})
        EXPECT_EQ(eventsOf(job),
                  (QStringList{VLPublishJobWillStartNotification, VLPublishJobDidEndNotification}));
    // The given file holds no such item, so finding the GUID proves that the scheduled run
    // uploaded last and replaced it.
    EXPECT_TRUE(fileBytes(m_site + QStringLiteral("/show.xml")).contains("SOON"));
    EXPECT_TRUE(publishManager().scheduledJobs().isEmpty());
}

// Three cases in turn: a feed that moves within the tree keeps its job, a removed feed loses its
// scheduled and queued jobs, and a removed folder does the same to the feeds inside it.
TEST_F(VLPublishManagerRunTest, AFeedLeavingTheLibraryTakesItsPublishingAlongButAMoveDoesNot)
{
    const auto folder = m_feed->parentFolder();
    const auto root = m_library->rootFolder();
    addItem(m_feed, QStringLiteral("E1"), VLClock::now().addDays(1));
    addItem(m_other, QStringLiteral("O1"), VLClock::now().addDays(1));
    const auto otherJob = publishManager().scheduledJobsForFeed(m_other).value(0);
    ASSERT_TRUE(otherJob);

    // Another computer moved the feed into the root folder, ahead of its old folder, which is read after
    // the feed left it: its job stays, armed.
    QVariantMap node = root->propertyListRepresentation();
    QVariantList rootItems = node.value(QStringLiteral("items")).toList();
    QVariantMap folderNode = rootItems.first().toMap();
    QVariantList folderItems = folderNode.value(QStringLiteral("items")).toList();
    // The feed placed first in SetUp is the first item of the folder.
    const QVariant feedNode = folderItems.takeFirst();
    folderNode.insert(QStringLiteral("items"), folderItems);
    rootItems = {feedNode, folderNode};
    node.insert(QStringLiteral("items"), rootItems);
    root->setValuesFromPropertyListRepresentation(node);
    ASSERT_EQ(m_feed->parentFolder(), root);
    ASSERT_EQ(publishManager().scheduledJobsForFeed(m_feed).size(), 1);
    EXPECT_TRUE(publishManager().scheduledJobsForFeed(m_feed).first()->timer());

    holdQueue();
    const auto waiting = VLPublishJob::publishJobWithFeed(m_feed);
    publishManager().addJob(waiting);
    root->removeFeed(m_feed);
    EXPECT_TRUE(publishManager().scheduledJobsForFeed(m_feed).isEmpty());
    // Compared with the job held from the start, so the other feed's entry must be the same object
    // and not one made again.
    EXPECT_EQ(publishManager().scheduledJobs(), QList{otherJob});
    EXPECT_TRUE(otherJob->timer());

    // The feeds below a removed folder.
    root->removeFolder(folder);
    EXPECT_TRUE(publishManager().scheduledJobs().isEmpty());
    EXPECT_FALSE(otherJob->timer());

    releaseQueue();
    ASSERT_TRUE(waitUntilIdle());
    // The queued job was cancelled by the removal of its feed, and so never started.
    EXPECT_EQ(eventsOf(waiting.get()), QStringList{VLPublishJobDidCancelNotification});
    EXPECT_FALSE(QFileInfo::exists(m_site + QStringLiteral("/show.xml")));
}

// A system bus of our own that lets anyone own any name, and a stand-in for the login manager on it that
// announces a sleep and a wake.
const char SystemBusConfig[] =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=%1/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
)";

// Takes the bus address as its argument and claims the login manager's name. PrepareForSleep
// carries true before a sleep and false after the wake, so the loop sends one full cycle. The
// pauses give the watcher time to handle each signal before the next one.
const char LoginManagerScript[] = R"(import sys, time, dbus, dbus.lowlevel
bus = dbus.bus.BusConnection(sys.argv[1])
bus.request_name("org.freedesktop.login1")
# The watcher learns the name's new owner from the bus first.
time.sleep(0.5)
for sleeping in (True, False):
    signal = dbus.lowlevel.SignalMessage("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                         "PrepareForSleep")
    signal.append(sleeping, signature="b")
    bus.send_message(signal)
    bus.flush()
    time.sleep(0.3)
)";

// Runs with the system bus of the test: arms one job, then watches while the login manager announces a
// sleep and a wake. Exit code 0 when the job was disarmed for the sleep and armed again after it.
int watchSleepAndWake(const QStringList &arguments)
{
    // No fixture runs in the child process, so it sets up its own library with a single job dated
    // one day ahead, which can't come due during the test.
    auto library = VLLibraryObject::create<VLLibrary>();
    VLLibraryManager::sharedManager().setLibrary(library);
    auto job = std::make_shared<VLScheduledPublishJob>();
    job->setFireDate(QDateTime::currentDateTimeUtc().addDays(1));
    library->addScheduledJob(job);
    job->schedule();

    VLSystemSleepMonitor monitor;
    // A code of its own tells a bus that couldn't be reached from a sleep that was handled
    // wrongly.
    if (!monitor.start())
        return 2;
    bool slept = false;
    bool disarmedWhileAsleep = false;
    bool woke = false;
    // The monitor's effect is read from the log. The job is sampled when the wake line is written,
    // which comes before it is armed again, so a missing timer at that moment shows that the sleep
    // had disarmed it.
    const int token = VLLog::addObserver([&](const QString &line) {
        slept = slept || line == QStringLiteral("System sleeping with 1 jobs scheduled to be published:");
        if (line == QStringLiteral("System did wake.")) {
            woke = true;
            disarmedWhileAsleep = !job->timer();
        }
    });
    QProcess loginManager;
    loginManager.setProcessChannelMode(QProcess::ForwardedChannels);
    // With -c, Python puts the first extra argument into sys.argv[1], where the script expects the
    // bus address.
    loginManager.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-c"), QString::fromUtf8(LoginManagerScript), arguments.value(0)});
    // The result isn't needed: if no wake arrives within 10 seconds, the flags stay false and the
    // exit code is 1.
    VLTest::waitUntil([&] { return woke; }, 10s);
    loginManager.waitForFinished(5000);
    VLLog::removeObserver(token);
    // Read after the script has ended, when the wake has been handled completely.
    const bool armedAgain = job->timer() != nullptr;
    VLLibraryManager::sharedManager().setLibrary(nullptr);
    return slept && disarmedWhileAsleep && armedAgain ? 0 : 1;
}
// Makes the function callable under this name in a new process of the test program, by means of
// --child.
VL_TEST_CHILD(watchSleepAndWake, watchSleepAndWake);

// The private bus reaches the monitor through the child's environment, so the test process and the
// system's real bus are left alone. The parent starts the bus, passes its address on and judges
// the exit code.
TEST(VLSystemSleepMonitorTests, FollowsTheLoginManagerOnTheSystemBus)
{
    const QString folder = VLTest::makeTemporaryFolder();
    QFile config(folder + QStringLiteral("/system.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // Fills in the folder for the socket path, which makes the bus address unique to this run.
    config.write(QString::fromUtf8(SystemBusConfig).arg(folder).toUtf8());
    config.close();
    QProcess bus;
    // Without forking, the daemon stays the process that QProcess can stop later. It prints its
    // address as the first line of its output.
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                              QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    // The printed address is also the sign that the bus is ready, so the child can't start too
    // early.
    ASSERT_TRUE(bus.waitForReadyRead(10000)) << bus.readAllStandardError().toStdString();
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The address is handed over twice: in the environment for the monitor, and as an argument for
    // the script that plays the login manager.
    child.start(VLTest::testProgramPath(),
                {QStringLiteral("--child"), QStringLiteral("watchSleepAndWake"), address});
    // Longer than the child's own limits of 10 and 5 seconds, so a slow child can still report its
    // own result.
    EXPECT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0);
    // The daemon doesn't end by itself; it is stopped and then waited for, so that no process is
    // left behind.
    bus.kill();
    bus.waitForFinished();
}

// A machine without a reachable system bus is an ordinary case: start() returns false and leaves a
// line in the log.
TEST(VLSystemSleepMonitorTests, WithoutASystemBusItWatchesNothing)
{
    // Set in the test process itself, so it is removed again at the end. The checks in between use
    // EXPECT, which doesn't leave the test early and skip that step.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/velmor-test-bus");
    VLSystemSleepMonitor monitor;
    VLLogCapture log;
    EXPECT_FALSE(monitor.start());
    EXPECT_FALSE(log.lines().isEmpty());
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

} // namespace
