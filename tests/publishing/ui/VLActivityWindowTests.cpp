/*
 * Publishes feeds to a temporary folder through the shared publish manager and checks the rows,
 * texts, heights and position of the shared activity window. The fixture builds a library with two
 * feeds on one file server; a job added to the manager gets a row, found again through the job's
 * address. A test either holds the publish queue, so that jobs wait while their rows are checked,
 * or points the server at a missing folder, so that jobs fail and keep their rows. Manager,
 * window, clock and user defaults outlive a test, hence the clearing up in TearDown.
 */
#include "../../model/VLLibraryTestFixture.h"
#include "VLActivityWindowReset.h"
#include "VLHeldPublishQueue.h"

#include "model/VLFeedItem.h"
#include "platform/VLClock.h"
#include "platform/VLNotificationCenter.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"
#include "publishing/VLPublishManager.h"
#include "publishing/VLPublishingErrors.h"
#include "publishing/VLScheduledPublishJob.h"
#include "publishing/ui/VLActivityPanelController.h"
#include "publishing/ui/VLActivityView.h"
#include "publishing/ui/VLJobProgressBar.h"
#include "publishing/ui/VLPublishActivityItemView.h"
#include "servers/VLFileServer.h"

#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Publish jobs of feeds that export to a local folder, followed by the shared activity window.
class VLActivityWindowTests : public VLLibraryTestFixture
{
protected:
    static void SetUpTestSuite() { VLFeedItem::registerArchivedClasses(); }

    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        // From here on the clock moves by advance(), so a test reaches a publication date or a
        // retry without waiting for it.
        VLClock::sharedClock().driveFrom(QDateTime::currentDateTimeUtc());
        m_library = installNewLibrary(true);
        m_site = VLTest::makeTemporaryFolder();
        m_server = VLFileServer::fileServer();
        m_server->setName(QStringLiteral("Export"));
        m_server->setPath(m_site);
        m_library->addServer(m_server);
        const auto folder = makeFolder(*m_library, QStringLiteral("Shows"));
        m_feed = placedFeed(*folder, QStringLiteral("show.xml"), MinimalChannelFile);
        m_other = placedFeed(*folder, QStringLiteral("other.xml"), MinimalChannelFile);
        // Both feeds share the one server, so breakSite() makes publishing fail for either of
        // them.
        for (const auto &feed : {m_feed, m_other}) {
            feed->feedAttributes()->setServer(m_server);
            feed->feedAttributes()->setServerFilename(feed->filename());
        }
        undoManager().removeAllActions();
        // Work queued by the edits above has to end first, or it would run on into the test.
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        // The window is shared between tests and may have been moved by an earlier one; each test
        // starts from the same place.
        window()->move(120, 80);
    }

    void TearDown() override
    {
        // Has to come before the wait: an operation still held would keep the operation count
        // above zero until the 30 seconds ran out.
        releaseQueue();
        EXPECT_TRUE(VLTest::waitUntil([] {
            return publishManager().jobs().isEmpty() && publishManager().operationQueue().operationCount() == 0;
        }, 30s));
        for (const auto &job : m_library->scheduledJobs())
            publishManager().removeScheduledJob(job);
        // Rows of failed jobs stay after their jobs have ended, so an empty manager does not mean
        // an empty window.
        VLTest::emptyAndCloseActivityWindow();
        VLTest::spinEventLoop(10ms);
        VLClock::sharedClock().stopDriving();
        // The scheduled run's test sets these; left in the standard defaults they would change how
        // later tests retry.
        for (const QString &key : {VLScheduledPublishJob::RetryAfterErrorKey, VLScheduledPublishJob::RetryCountKey,
                                   VLScheduledPublishJob::RetryMinutesIntervalKey})
            VLUserDefaults::standardUserDefaults().removeObjectForKey(key);
        VLLibraryTestFixture::TearDown();
    }

    static VLPublishManager &publishManager() { return VLPublishManager::sharedManager(); }
    static VLActivityPanelController &controller() { return VLActivityPanelController::sharedActivityController(); }
    static VLActivityView *view() { return controller().activityView(); }
    static QWidget *window() { return controller().window(); }

    // Null when the view's row is of another class, which is why tests that keep the row assert it
    // before use.
    static VLPublishActivityItemView *rowOf(const std::shared_ptr<VLPublishJob> &job)
    {
        return qobject_cast<VLPublishActivityItemView *>(view()->rowOfJob(job.get()));
    }

    // The jobs as bare addresses in row order, so that one comparison covers which jobs are shown,
    // their order and the absence of duplicates.
    static QList<const void *> jobObjects()
    {
        QList<const void *> objects;
        for (const VLActivityJob &job : view()->jobs())
            objects.append(activityJobObject(job));
        return objects;
    }

    // Publishing fails from now on: the site's folder is not there.
    void breakSite()
    {
        m_server->setPath(m_site + QStringLiteral("/missing"));
        manager().operationQueue().waitUntilAllOperationsAreFinished();
    }

    // The manager's queue holds a plain operation until released, so that added jobs only wait.
    void holdQueue() { m_heldQueue.hold(); }
    void releaseQueue() { m_heldQueue.release(); }

    // Nothing in here causes the failure: breakSite() has to be called first. It returns once the
    // job has finished, and also after a timeout, which is recorded as a failed expectation
    // without ending the test.
    std::shared_ptr<VLPublishJob> failedJob(const std::shared_ptr<VLFeed> &feed)
    {
        auto job = VLPublishJob::publishJobWithFeed(feed);
        publishManager().addJob(job);
        EXPECT_TRUE(VLTest::waitUntil([&] { return job->isFinished(); }));
        return job;
    }

    // The status line as it reads once each notification of the job has been handled.
    std::shared_ptr<QStringList> recordStatuses(const std::shared_ptr<VLPublishJob> &job)
    {
        // Shared with the observers, which go on appending after this function has returned; the
        // caller reads the same list later.
        auto statuses = std::make_shared<QStringList>();
        for (const QString &name : {VLPublishJobWillStartNotification, VLPublishJobWillStartUploadingFileNotitication,
                                    VLPublishJobDidEndNotification}) {
            // Added after the row's own observers, so called after them; the row leaves the view at the end,
            // but lives on until the end has been told.
            observe(name, [statuses, object = job.get(), row = QPointer(rowOf(job))](const VLNotification &n) {
                if (n.object == object && row)
                    statuses->append(row->statusMessage());
            });
        }
        return statuses;
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFileServer> m_server;
    std::shared_ptr<VLFeed> m_feed;
    std::shared_ptr<VLFeed> m_other;
    QString m_site;
    VLHeldPublishQueue m_heldQueue;
};

} // namespace

TEST_F(VLActivityWindowTests, PublishJobsFillTheHiddenWindowInOrderAndLeaveWhenTheyEnd)
{
    // With the queue held neither job can start, so both rows can be checked in their first state.
    holdQueue();
    const auto first = VLPublishJob::publishJobWithFeed(m_feed);
    const auto second = VLPublishJob::publishJobWithFeed(m_other);
    // Taken before any row is added: the window has to grow downwards, its top staying put.
    const int top = window()->y();
    publishManager().addJob(first);
    publishManager().addJob(second);
    // Only possible after addJob(), as the row is looked up at the moment of the call; before that
    // there would be none to read from.
    const auto statuses = recordStatuses(first);
    // A second announcement of the same job adds nothing.
    VLNotificationCenter::defaultCenter().postNotification(VLPublishManagerDidAddJobNotification, first.get());

    EXPECT_FALSE(window()->isVisible());
    EXPECT_EQ(jobObjects(), (QList<const void *>{first.get(), second.get()}));
    EXPECT_EQ(rowOf(first)->y(), 0);
    EXPECT_EQ(rowOf(second)->y(), 74);
    EXPECT_FALSE(rowOf(first)->drawsAlternatingBackground());
    EXPECT_TRUE(rowOf(second)->drawsAlternatingBackground());
    EXPECT_EQ(window()->height(), 2 * 74);
    EXPECT_EQ(window()->y(), top);
    EXPECT_EQ(rowOf(first)->statusMessage(), QStringLiteral("Preparing to publish \"Show\"..."));
    // A plain job cannot be stopped from its row.
    EXPECT_FALSE(rowOf(first)->canCancelJob());

    releaseQueue();
    // The queue runs again and both exports succeed, so the rows leave without being dismissed.
    ASSERT_TRUE(VLTest::waitUntil([] { return view()->jobs().isEmpty(); }));
    // One line for each of the three notifications recorded. The start notification leaves the
    // preparing text as it was, so that text comes first.
    EXPECT_EQ(*statuses, (QStringList{QStringLiteral("Preparing to publish \"Show\"..."),
                                      QStringLiteral("Uploading \"show.xml\""), QStringLiteral("Published \"Show\"")}));
    EXPECT_FALSE(window()->isVisible());
    // The last row's leaving keeps the window's size.
    EXPECT_EQ(window()->height(), 74);
}

// The stages are posted by hand in the job's name while the held queue keeps the job itself from
// posting any. The row is thus driven by notifications alone, including stages that an export to a
// folder would not go through.
TEST_F(VLActivityWindowTests, TheRowFollowsTheStagesItIsTold)
{
    holdQueue();
    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    publishManager().addJob(job);
    VLPublishActivityItemView *row = rowOf(job);
    ASSERT_TRUE(row);
    const auto post = [&](const QString &name, const QVariantMap &userInfo = {}) {
        VLNotificationCenter::defaultCenter().postNotification(name, job.get(), userInfo);
    };
    // The file name holds markup to show that the status line gives it back character for
    // character.
    post(VLPublishJobWillStartUploadingFileNotitication, {{VLPublishJobFilename, QStringLiteral("<b>one</b>.mp3")}});
    EXPECT_EQ(row->statusMessage(), QStringLiteral("Uploading \"<b>one</b>.mp3\""));
    EXPECT_EQ(row->timeRemainingMessage(), QStringLiteral("Estimating time remaining..."));
    post(VLPublishJobWillRefreshWeblogNotification);
    EXPECT_EQ(row->statusMessage(), QStringLiteral("Getting recent posts from \""));
    // The estimate belongs to the upload; it is taken away, not just left standing, when the next
    // stage begins.
    EXPECT_TRUE(row->timeRemainingMessage().isNull());
    EXPECT_TRUE(row->progressBar()->isIndeterminate());
    // The total arrives with this notification, and the text names the first post before any post
    // has been reported.
    post(VLPublishJobWillUpdateWeblogNotification, {{VLPublishJobNumberOfWeblogPosts, 3}});
    EXPECT_EQ(row->statusMessage(), QStringLiteral("Sending 1 of 3 posts"));
    post(VLPublishJobDidUpdateWeblogEntryNotification);
    post(VLPublishJobWillUpdateWeblogEntryNotification);
    // The text counts the post under way and the bar the posts done: after one finished post they
    // read 2 of 3 and 1.
    EXPECT_EQ(row->statusMessage(), QStringLiteral("Sending 2 of 3 posts"));
    EXPECT_EQ(row->progressBar()->jobValue(), 1);
    post(VLPublishJobDidUpdateWeblogNotification);
    EXPECT_EQ(row->statusMessage(), QStringLiteral("Preparing to publish \"Show\"..."));
    // The count is passed as a floating-point number here and still has to end up as the bar's
    // maximum of 2.
    post(VLPublishJobWillStartSendingAnnouncementsNotification,
         {{VLPublishJobNumberOfAnnouncements, 2.0}, {VLPublishJobAnnouncementsServiceName, QStringLiteral("Twitter")}});
    EXPECT_EQ(row->statusMessage(), QStringLiteral("Sending announcements to Twitter"));
    post(VLPublishJobDidSendAnnouncementNotification);
    // Counted afresh for this stage: the bar already stood at 1 after the weblog post, and one
    // announcement sent gives 1 again, not 2.
    EXPECT_EQ(row->progressBar()->jobValue(), 1);
    EXPECT_EQ(row->progressBar()->jobMaximum(), 2);
    post(VLPublishJobWillSendPingsNotification);
    EXPECT_EQ(row->statusMessage(), QStringLiteral("Sending Pings"));
    post(VLPublishJobWillCancelNotification);
    EXPECT_EQ(row->statusMessage(), QStringLiteral("Cancelling..."));
}

TEST_F(VLActivityWindowTests, AFailureShowsItsErrorUntilDismissedAndRetryReplacesTheRow)
{
    // Comes before the job is made, so that its first run already finds the folder missing.
    breakSite();
    const auto failed = failedJob(m_feed);
    ASSERT_EQ(view()->jobs().size(), 1);

    VLPublishActivityItemView *row = rowOf(failed);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->currentView(), row->errorView());
    EXPECT_FALSE(row->errorMessage().isEmpty());
    EXPECT_EQ(row->informativeText(), failed->error().userInfo().value(VLError::LocalizedDescriptionKey).toString());
    // The row gives up its initial height for that of the error view, and as the only row it sets
    // the height of the window too.
    EXPECT_EQ(row->height(), row->errorView()->height());
    EXPECT_EQ(window()->height(), row->errorView()->height());

    // Texts of an error without its own: the server is named and the description is the generic one.
    VLNotificationCenter::defaultCenter().postNotification(
        VLPublishJobDidEncounterErrorNotification, failed.get(),
        {{VLPublishJobError, QVariant::fromValue(VLError(VLPublishingErrorDomain, 1))},
         {VLPublishJobErrorServerName, QStringLiteral("Export")}});
    EXPECT_EQ(row->errorMessage(), QStringLiteral("Error communicating with \"Export\" server."));
    EXPECT_EQ(row->informativeText(), QStringLiteral("An unknown error occurred."));

    // Becomes null when the row is destroyed, which a plain pointer could not tell.
    QPointer<VLPublishActivityItemView> oldRow = row;
    QTest::mouseClick(row->errorView()->findChild<QPushButton *>(QStringLiteral("retryButton")), Qt::LeftButton);
    // Still one row, and no longer the failed job's: the retry takes the place of the old row and
    // is not added below it. This is checked straight after the click, with no waiting.
    ASSERT_EQ(view()->jobs().size(), 1);
    EXPECT_FALSE(view()->hasJob(failed.get()));
    // Throws if the entry holds another kind of job, so it also checks that the retry is a plain
    // publish job.
    const auto retry = std::get<std::shared_ptr<VLPublishJob>>(view()->jobs().first());
    // The site is still missing, so the retry fails as well; that gives the error view whose
    // dismiss button is clicked further down.
    ASSERT_TRUE(VLTest::waitUntil([&] { return retry->isFinished(); }));
    // Delivers pending deferred deletions now. Without it a row given to deleteLater() could still
    // exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oldRow.isNull());

    // Shown by the user, the window stays when its last row is dismissed.
    controller().showPanel();
    EXPECT_TRUE(controller().panelShownManually());
    VLPublishActivityItemView *retryRow = rowOf(retry);
    ASSERT_TRUE(retryRow);
    QTest::mouseClick(retryRow->errorView()->findChild<QToolButton *>(QStringLiteral("dismissButton")),
                      Qt::LeftButton);
    EXPECT_TRUE(view()->jobs().isEmpty());
    EXPECT_TRUE(window()->isVisible());
    // Closing ends the state that showPanel() began; the flag would otherwise still count the
    // window as opened by the user.
    window()->close();
    EXPECT_FALSE(controller().panelShownManually());
}

TEST_F(VLActivityWindowTests, RowsStayInsideTheScreenAndAfterARemovalCloseTheGap)
{
    holdQueue();
    const QRect available = window()->screen()->availableGeometry();
    // Leaves about 100 pixels below the window's top, while three rows need 3 * 74 = 222, so the
    // window can only stay on the screen by moving up.
    window()->move(window()->x(), available.bottom() - 100);
    QList<std::shared_ptr<VLPublishJob>> jobs;
    // The first feed comes twice: two jobs for one feed are two rows, and the other feed's job
    // lies between them.
    for (const auto &feed : {m_feed, m_other, m_feed}) {
        jobs.append(VLPublishJob::publishJobWithFeed(feed));
        publishManager().addJob(jobs.last());
    }
    EXPECT_EQ(window()->height(), 3 * 74);
    EXPECT_LE(window()->frameGeometry().bottom(), available.bottom());

    // Read again because growing has moved the window; from here on the removal must not move it.
    const int top = window()->y();
    publishManager().cancelJobsForFeed(m_other);
    ASSERT_TRUE(VLTest::waitUntil([&] { return view()->jobs().size() == 2; }));
    // The middle row is gone. The window shrinks from 222 to 148 from below, with its top where it
    // was.
    EXPECT_EQ(window()->height(), 2 * 74);
    EXPECT_EQ(window()->y(), top);
    // The last row moves from 148 up to 74. Its index falls from 2 to 1, so its background changes
    // to the alternating one.
    EXPECT_EQ(rowOf(jobs[2])->y(), 74);
    EXPECT_TRUE(rowOf(jobs[2])->drawsAlternatingBackground());
    // One call ends both remaining jobs, as they belong to the same feed.
    publishManager().cancelJobsForFeed(m_feed);
    ASSERT_TRUE(VLTest::waitUntil([&] { return view()->jobs().isEmpty(); }));
    // Fitted to the one row left after the first removal, kept at the last.
    EXPECT_EQ(window()->height(), 74);

    // The empty view says so in its middle.
    const QImage empty = view()->grab().toImage();
    // Same size and format as the grabbed picture, so that a difference can only come from what
    // was painted. The comparison shows that something is drawn, not which words.
    QImage blank(empty.size(), empty.format());
    blank.fill(view()->palette().color(QPalette::Base));
    EXPECT_NE(empty, blank);
}

TEST_F(VLActivityWindowTests, AScheduledRunThatCanRetrySaysWhenAndItsStartedRunCanBeStopped)
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    // Two retries, five minutes apart. They are set before the item exists, so they hold by the
    // time its job is scheduled and run.
    defaults.setObject(2, VLScheduledPublishJob::RetryCountKey);
    defaults.setObject(5, VLScheduledPublishJob::RetryMinutesIntervalKey);
    defaults.setObject(true, VLScheduledPublishJob::RetryAfterErrorKey);
    m_feed->feedAttributes()->setPublishFutureItemsAction(2);
    breakSite();
    auto item = VLFeedItem::initWithFeed(m_feed);
    item->setGuid(QStringLiteral("E1"));
    // Dated by the driven clock and not the system's, so that advancing it by 60 seconds reaches
    // the date exactly.
    item->setPubDate(VLClock::now().addSecs(60));
    m_feed->insertObjectInItemsAtIndex(item, m_feed->countOfItems());
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    // Inserting the dated item into the feed is enough to schedule it; no job is added by hand
    // here.
    const auto scheduled = publishManager().scheduledJobForItem(item);
    ASSERT_TRUE(scheduled);

    VLClock::sharedClock().advance(60s);
    // There is no publish job until the schedule fires, hence the null check before asking whether
    // it has finished.
    ASSERT_TRUE(VLTest::waitUntil([&] { return scheduled->publishJob() && scheduled->publishJob()->isFinished(); }));
    const auto firstRun = scheduled->publishJob();
    VLPublishActivityItemView *row = rowOf(firstRun);
    ASSERT_TRUE(row);
    // A failure that will be retried has a view of its own, unlike the plain job's error view with
    // its retry button.
    EXPECT_EQ(row->currentView(), row->scheduledErrorView());
    EXPECT_EQ(row->height(), row->scheduledErrorView()->height());
    ASSERT_TRUE(scheduled->nextRetryDate().isValid());
    EXPECT_EQ(row->retryTime(), scheduled->nextRetryDate());
    // Built with the local time zone and the default locale, as the time in the row is, so the
    // test does not depend on the machine's settings.
    const QString retryLine = QStringLiteral("The job will retry at %1")
                                  .arg(QLocale().toString(scheduled->nextRetryDate().toLocalTime().time(),
                                                          QLocale::ShortFormat));
    EXPECT_TRUE(row->informativeText().endsWith(QStringLiteral("\n\n") + retryLine)) << row->informativeText().toStdString();

    // The schedule's own rerun replaces the row; this time its run is stopped from the row once it has started.
    m_server->setPath(m_site);
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    // Stays false if no upload starts, so the check at the end also fails when the observers below
    // were never reached.
    bool couldCancel = false;
    observe(VLPublishManagerDidAddJobNotification, [&](const VLNotification &added) {
        // Observed once the new job has its row, so after the row hears of its first file.
        observe(VLPublishJobWillStartUploadingFileNotitication, [&, object = added.object](const VLNotification &notification) {
            // hasJob() is asked first because the job may have lost its row by then. The address
            // is captured by value, as the outer notification is gone when this runs.
            VLPublishActivityItemView *started = view()->hasJob(object) && notification.object == object
                                                     ? qobject_cast<VLPublishActivityItemView *>(view()->rowOfJob(object))
                                                     : nullptr;
            if (!started)
                return;
            // Read before the click, since stopping the job may change the answer.
            couldCancel = started->canCancelJob();
            QTest::mouseClick(started->stopButton(), Qt::LeftButton);
        });
    });
    // Counting starts before the clock moves, so that an early cancellation is not missed.
    const auto cancels = countNotifications(VLPublishJobDidCancelNotification);
    // Equal to the retry interval set above, which makes the first retry due.
    VLClock::sharedClock().advance(5min);
    ASSERT_TRUE(VLTest::waitUntil([&] { return *cancels == 1 && view()->jobs().isEmpty(); }));
    EXPECT_TRUE(couldCancel);
    // The cancelled run took its publication out of the schedule: nothing is armed any more.
    EXPECT_TRUE(publishManager().scheduledJobs().isEmpty());
    // One of the two retries is still unused, so it is the cancellation that ended the schedule
    // and not a lack of further tries.
    EXPECT_FALSE(scheduled->timer());
}
