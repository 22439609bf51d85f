/*
 * Checks the popover that follows a single publish job, mostly by posting the job's notifications
 * by hand and reading the status text and bar values straight afterwards. The fixture makes a feed
 * with a local folder as its server; showJob then creates a job, gives it to the controller and
 * opens the popover under the button. Only the last test hands the job to the shared manager, to
 * see a real cancellation through.
 */
#include "../../model/VLLibraryTestFixture.h"

#include "model/VLFeedItem.h"
#include "platform/VLNotificationCenter.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"
#include "publishing/VLPublishManager.h"
#include "publishing/ui/VLPublishProgressController.h"
#include "servers/VLFileServer.h"

#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A job of a feed that exports to a local folder, and the popover following it under a button.
class VLPublishProgressControllerTests : public VLLibraryTestFixture
{
protected:
    static void SetUpTestSuite() { VLFeedItem::registerArchivedClasses(); }

    // Ends with the controller but no job: each test calls showJob first, since post and the
    // popover depend on m_job.
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        auto server = VLFileServer::fileServer();
        server->setName(QStringLiteral("Export"));
        server->setPath(VLTest::makeTemporaryFolder());
        m_library->addServer(server);
        const auto folder = makeFolder(*m_library, QStringLiteral("Shows"));
        m_feed = placedFeed(*folder, QStringLiteral("show.xml"), MinimalChannelFile);
        m_feed->feedAttributes()->setServer(server);
        m_feed->feedAttributes()->setServerFilename(QStringLiteral("show.xml"));
        m_window.resize(300, 200);
        m_window.show();
        m_controller = new VLPublishProgressController(&m_window);
    }

    // A job given to the manager may still be running when a test ends. It uses the feed, so the
    // queue must be idle before the controller and the library are taken down.
    void TearDown() override
    {
        EXPECT_TRUE(VLTest::waitUntil([] {
            return VLPublishManager::sharedManager().jobs().isEmpty() &&
                   VLPublishManager::sharedManager().operationQueue().operationCount() == 0;
        }, std::chrono::seconds(30)));
        delete m_controller;
        VLLibraryTestFixture::TearDown();
    }

    // Sends a notification with the current job as its object, which is what ties it to the
    // popover. The effects are checked right after the call, with no event loop in between.
    void post(const QString &name, const QVariantMap &userInfo = {}) const
    {
        VLNotificationCenter::defaultCenter().postNotification(name, m_job.get(), userInfo);
    }

    // The job is created but not queued, so its state stands still and the popover changes only
    // through what the test posts.
    void showJob()
    {
        m_job = VLPublishJob::publishJobWithFeed(m_feed);
        m_controller->setJob(m_job);
        m_controller->showRelativeToButton(&m_button);
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFeed> m_feed;
    QWidget m_window;
    // A child of m_window that is also a member: members are destroyed in reverse order, so the
    // button goes first and leaves its parent's list. Declared before the window, it would be
    // deleted twice.
    QPushButton m_button{QStringLiteral("Publish"), &m_window};
    VLPublishProgressController *m_controller = nullptr;
    std::shared_ptr<VLPublishJob> m_job;
};

} // namespace

TEST_F(VLPublishProgressControllerTests, AWaitingJobShowsItsPreparationUnderTheButton)
{
    showJob();
    ASSERT_TRUE(m_controller->popover()->isVisible());
    EXPECT_TRUE(m_controller->popover()->windowFlags().testFlag(Qt::Popup));
    // The button's lower edge in screen coordinates; y grows downwards, so the popover has to
    // start there or below.
    EXPECT_GE(m_controller->popover()->y(), m_button.mapToGlobal(QPoint(0, m_button.height())).y());
    EXPECT_EQ(m_controller->statusMessage(), QStringLiteral("Preparing to publish \"Show\"..."));
    EXPECT_TRUE(m_controller->barIndeterminate());
}

TEST_F(VLPublishProgressControllerTests, TheHandlersFollowTheJobOnlyAndCloseAtItsEnd)
{
    showJob();
    // A second job of the same feed, which shows that the controller tells jobs apart by the
    // object and not by the feed.
    const auto other = VLPublishJob::publishJobWithFeed(m_feed);
    VLNotificationCenter::defaultCenter().postNotification(VLPublishJobWillSendPingsNotification, other.get());
    EXPECT_NE(m_controller->statusMessage(), QStringLiteral("Sending Pings"));

    // The file name looks like markup on purpose: the status message has to carry it unchanged.
    post(VLPublishJobWillStartUploadingFileNotitication, {{VLPublishJobFilename, QStringLiteral("<i>one</i>.mp3")}});
    EXPECT_EQ(m_controller->statusMessage(), QStringLiteral("Uploading \"<i>one</i>.mp3\""));
    EXPECT_EQ(m_controller->timeRemainingMessage(), QStringLiteral("Estimating time remaining..."));
    // Without a file name in the user info the message falls back to a general one.
    post(VLPublishJobWillStartUploadingFileNotitication);
    EXPECT_EQ(m_controller->statusMessage(), QStringLiteral("Preparing to upload\u2026"));

    post(VLPublishJobWillUpdateWeblogNotification, {{VLPublishJobNumberOfWeblogPosts, 3}});
    EXPECT_EQ(m_controller->statusMessage(), QStringLiteral("Sending 1 of 3 posts"));
    // One post done moves the bar to 1 of 3, and the start of the next makes the text read 2 of 3:
    // the text counts the post being sent, the bar those finished.
    post(VLPublishJobDidUpdateWeblogEntryNotification);
    post(VLPublishJobWillUpdateWeblogEntryNotification);
    EXPECT_EQ(m_controller->statusMessage(), QStringLiteral("Sending 2 of 3 posts"));
    EXPECT_EQ(m_controller->barValue(), 1);
    EXPECT_EQ(m_controller->barMaximum(), 3);

    post(VLPublishJobWillRefreshWeblogNotification);
    EXPECT_EQ(m_controller->statusMessage(), QStringLiteral("Getting recent posts from \""));
    EXPECT_TRUE(m_controller->timeRemainingMessage().isNull());

    post(VLPublishJobWillStartSendingAnnouncementsNotification,
         {{VLPublishJobNumberOfAnnouncements, 2.0}, {VLPublishJobAnnouncementsServiceName, QStringLiteral("Mastodon")}});
    EXPECT_EQ(m_controller->statusMessage(), QStringLiteral("Sending announcements to Mastodon"));
    post(VLPublishJobDidSendAnnouncementNotification);
    EXPECT_EQ(m_controller->barValue(), 1);

    // An error closes the popover but keeps the job, so it can be shown again below; the end
    // notification both closes it and drops the job.
    post(VLPublishJobDidEncounterErrorNotification);
    EXPECT_FALSE(m_controller->popover()->isVisible());
    EXPECT_EQ(m_controller->job(), m_job);

    m_controller->showRelativeToButton(&m_button);
    post(VLPublishJobDidEndNotification);
    EXPECT_FALSE(m_controller->popover()->isVisible());
    EXPECT_EQ(m_controller->job(), nullptr);
}

TEST_F(VLPublishProgressControllerTests, StopCancelsTheJobWhichSaysSoThenCloses)
{
    showJob();
    // Here the job has to be in the manager, because Stop cancels a real job and the popover waits
    // for that job's own notifications.
    VLPublishManager::sharedManager().addJob(m_job);
    QStringList statuses;
    const auto token = VLNotificationCenter::defaultCenter().addObserver(
        VLPublishJobWillCancelNotification, m_job.get(),
        [&](const VLNotification &) { statuses.append(m_controller->statusMessage()); });
    QTest::mouseClick(m_controller->stopButton(), Qt::LeftButton);
    // The controller lets go of the job when the job ends, some time after the click, so this is
    // the sign that the cancellation is through.
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_controller->job() == nullptr; }));
    // The observer refers to local variables, so it must be gone before they are.
    VLNotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_TRUE(m_job->isCancelled());
    EXPECT_FALSE(m_controller->popover()->isVisible());
    EXPECT_EQ(m_controller->statusMessage(), QStringLiteral("Cancelling..."));
}
