/*
 * Checks that a publish button mirrors the job of its selected feed and paints that job's
 * progress. Jobs go to the shared publish manager, and the button follows them through the start,
 * progress and end of publishing while it is visible. Most tests compare one string that joins the
 * publishing flag with the button's action, so a change in only one of the two is caught. The
 * manager outlives each test, so its jobs and operations must have drained before the fixture is
 * taken down. The drawing test uses no job: it sets the flag and the fraction itself and reads
 * pixels.
 */
#include "../model/VLLibraryTestFixture.h"

#include "librarywindow/VLPublishButton.h"

#include "controls/VLControlAction.h"
#include "model/VLFeedItem.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"
#include "publishing/VLPublishManager.h"
#include "servers/VLFileServer.h"

#include <QImage>

#include <cmath>

namespace {

// Two feeds exported to a local folder, and the button in a window following the first.
class VLPublishButtonTests : public VLLibraryTestFixture
{
protected:
    static void SetUpTestSuite() { VLFeedItem::registerArchivedClasses(); }

    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_server = VLFileServer::fileServer();
        m_server->setName(QStringLiteral("Export"));
        m_server->setPath(VLTest::makeTemporaryFolder());
        m_library->insertObjectInServersAtIndex(m_server, 0);
        const auto folder = makeFolder(*m_library, QStringLiteral("Shows"));
        m_feed = exportedFeed(*folder, QStringLiteral("show.xml"));
        m_other = exportedFeed(*folder, QStringLiteral("other.xml"));
        m_button = new VLPublishButton(&m_window);
        m_window.show();
        // The window is shown before the feed is selected, so the button is already visible when
        // the tests add their jobs.
        m_button->setSelectedFeed(m_feed);
    }

    void TearDown() override
    {
        // A job's start waits for the main thread, so the queue is waited for with the event loop running.
        EXPECT_TRUE(VLTest::waitUntil([] {
            return publishManager().jobs().isEmpty() &&
                   publishManager().operationQueue().operationCount() == 0;
        }));
        VLLibraryTestFixture::TearDown();
    }

    static VLPublishManager &publishManager() { return VLPublishManager::sharedManager(); }

    std::shared_ptr<VLFeed> exportedFeed(VLFolder &folder, const QString &filename)
    {
        // The feed needs both a server and a server filename as its export target; the undo
        // actions left by this preparation are then cleared.
        auto feed = placedFeed(folder, filename, MinimalChannelFile);
        feed->feedAttributes()->setServer(m_server);
        feed->feedAttributes()->setServerFilename(filename);
        undoManager().removeAllActions();
        return feed;
    }

    std::shared_ptr<VLPublishJob> addJob(const std::shared_ptr<VLFeed> &feed)
    {
        auto job = VLPublishJob::publishJobWithFeed(feed);
        publishManager().addJob(job);
        return job;
    }

    // Returns false if the job has not finished within 30 seconds, so callers assert on the result
    // before they look at the outcome.
    static bool finish(const std::shared_ptr<VLPublishJob> &job)
    {
        return VLTest::waitUntil([&] { return job->isFinished(); }, std::chrono::seconds(30));
    }

    // Gives for example "idle publish" or "publishing showPublishProgress", the two values held in
    // the constants Idle and Publishing.
    QString buttonState() const
    {
        return QStringLiteral("%1 %2").arg(m_button->isPublishing() ? QStringLiteral("publishing")
                                                                    : QStringLiteral("idle"),
                                           QString::fromLatin1(VLControlAction::action(m_button)));
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFileServer> m_server;
    std::shared_ptr<VLFeed> m_feed;
    std::shared_ptr<VLFeed> m_other;
    QWidget m_window;
    // Owned by m_window as its child, so it is not deleted here. Members are destroyed in reverse
    // order, which means the window and its button go before the feeds and the server declared
    // above them.
    VLPublishButton *m_button = nullptr;
};

const QString Idle = QStringLiteral("idle publish");
const QString Publishing = QStringLiteral("publishing showPublishProgress");

} // namespace

TEST_F(VLPublishButtonTests, FollowsTheSelectedFeedsJobFromAddedToEnded)
{
    // An enclosure of a little over 3 MiB gives the job enough to write for at least three
    // progress reports.
    addEnclosure(m_feed, 3 * 1024 * 1024 + 17);
    EXPECT_EQ(buttonState(), Idle);

    // The test observes after the button, so it sees what the button made of each report.
    QList<std::pair<double, double>> progress;
    QString stateAtEnd;
    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    // Must be registered before the job is added, or early reports would be missed. Each entry
    // pairs the fraction the button shows with the one worked out from the job's byte counts.
    observe(VLPublishJobDidUpdateProgressNotification, [&](const VLNotification &notification) {
        if (notification.object == job.get())
            progress.append(
                {m_button->completed(), double(job->bytesWritten()) / double(job->bytesToWrite())});
    });
    // The state is captured inside the notification, which shows that the button is idle by the
    // time later observers hear of the end, not merely some time afterwards.
    observe(VLPublishJobDidEndNotification, [&](const VLNotification &) { stateAtEnd = buttonState(); });

    publishManager().addJob(job);
    // No event loop has run since the job was added, so the button must have switched during
    // addJob itself.
    EXPECT_EQ(buttonState(), Publishing);
    EXPECT_EQ(m_button->completed(), 0) << "nothing to write counted yet";
    ASSERT_TRUE(finish(job));

    ASSERT_GE(progress.size(), 3);
    for (const auto &[shown, reported] : progress)
        EXPECT_DOUBLE_EQ(shown, reported);
    // The first report must lie strictly between 0 and 1; a button that jumped straight to full
    // would fail here, although its last value of 1 would be right.
    EXPECT_GT(progress.first().first, 0);
    EXPECT_LT(progress.first().first, 1);
    EXPECT_DOUBLE_EQ(progress.last().first, 1);
    EXPECT_EQ(stateAtEnd, Idle);
    EXPECT_FALSE(job->isError());
}

TEST_F(VLPublishButtonTests, AFailedOrCancelledJobReturnsTheButtonToIdle)
{
    // The export folder is gone: the job fails at its first file.
    m_server->setPath(VLTest::makeTemporaryFolder() + QStringLiteral("/gone"));
    const auto failing = addJob(m_feed);
    EXPECT_EQ(buttonState(), Publishing);
    ASSERT_TRUE(finish(failing));
    EXPECT_TRUE(failing->isError());
    EXPECT_EQ(buttonState(), Idle);

    // The folder is still missing, but this job is cancelled without waiting for it to finish, and
    // the button must be idle as soon as the cancelling call returns.
    const auto cancelled = addJob(m_feed);
    EXPECT_EQ(buttonState(), Publishing);
    publishManager().cancelJobsForFeed(m_feed);
    EXPECT_TRUE(cancelled->isCancelled());
    EXPECT_EQ(buttonState(), Idle);
}

TEST_F(VLPublishButtonTests, AnotherFeedsJobChangesNothing)
{
    // The other feed's job runs while the selected feed's waits behind it.
    addEnclosure(m_other, 2 * 1024 * 1024);
    QStringList statesDuringOther;
    const auto other = VLPublishJob::publishJobWithFeed(m_other);
    for (const QString &name : {VLPublishJobDidUpdateProgressNotification, VLPublishJobDidEndNotification})
        observe(name, [&](const VLNotification &notification) {
            if (notification.object == other.get())
                statesDuringOther.append(
                    QStringLiteral("%1 %2").arg(buttonState()).arg(m_button->completed()));
        });
    publishManager().addJob(other);
    EXPECT_EQ(buttonState(), Idle);
    const auto waiting = addJob(m_feed);
    EXPECT_EQ(buttonState(), Publishing);
    ASSERT_TRUE(finish(other));

    ASSERT_FALSE(statesDuringOther.isEmpty());
    // The selected feed's waiting job already makes the button publishing, so the flag cannot tell
    // the two jobs apart. The fraction can: it must read 0 in every state recorded while the other
    // job reports.
    EXPECT_EQ(statesDuringOther.count(Publishing + QStringLiteral(" 0")), statesDuringOther.size())
        << statesDuringOther.join(u',').toStdString();
    ASSERT_TRUE(finish(waiting));
    EXPECT_EQ(buttonState(), Idle);
}

TEST_F(VLPublishButtonTests, SelectingAFeedTakesItsJobAtOnce)
{
    const auto job = addJob(m_other);
    EXPECT_EQ(buttonState(), Idle);
    // The job was added before its feed was selected, so the button has to look up a job already
    // there instead of relying on a notification. Selecting another feed, or none, drops it again
    // although the job still exists.
    m_button->setSelectedFeed(m_other);
    EXPECT_EQ(buttonState(), Publishing);
    m_button->setSelectedFeed(m_feed);
    EXPECT_EQ(buttonState(), Idle);
    m_button->setSelectedFeed(nullptr);
    EXPECT_EQ(buttonState(), Idle);
    ASSERT_TRUE(finish(job));
}

TEST_F(VLPublishButtonTests, AHiddenButtonCatchesUpWhenShownAgain)
{
    m_window.hide();
    const auto job = addJob(m_feed);
    EXPECT_EQ(buttonState(), Idle) << "not observing while out of sight";
    // The addition went unnoticed while the window was hidden, so showing it must make the button
    // look for the job afresh.
    m_window.show();
    EXPECT_EQ(buttonState(), Publishing);
    ASSERT_TRUE(finish(job));
    EXPECT_EQ(buttonState(), Idle);
}

TEST_F(VLPublishButtonTests, DrawsTheProgressInsideItsTrack)
{
    const QColor bar(220, 0, 0);
    const QColor track(0, 200, 0);
    QPalette palette = m_button->palette();
    // Two distinct colours let a single pixel tell bar from track, and neither is expected
    // anywhere outside the track.
    palette.setColor(QPalette::Highlight, bar);
    palette.setColor(QPalette::Base, track);
    m_button->setPalette(palette);
    m_button->setAutoRaise(true);
    m_button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_button->setFixedSize(80, 40);
    // Track: x 3 to 77, y 29 to 35; its middle row is clear of the antialiased edges.
    const int row = 32;
    EXPECT_EQ(VLPublishButton::trackRect(QRectF(0, 0, 80, 40)), QRectF(3, 29, 74, 6));

    struct Case
    {
        const char *name;
        bool publishing;
        double completed;
        int barEnd; // first column of the track's interior not covered by the bar
    };
    // The track is 74 wide and starts at 3, so half ends at 3 + 37 = 40. A third is 24.67 wide;
    // the partly covered column counts as bar, so the end is 3 + 25 = 28. A value of -1 means that
    // no track is drawn.
    const Case cases[] = {
        {"idle draws no track", false, 0.5, -1},
        {"nothing to write: the track only", true, 0, 3},
        {"a third", true, 1.0 / 3, 3 + int(std::ceil(74.0 / 3))},
        {"half", true, 0.5, 40},
        {"above 1: a full bar, no wider than the track", true, 1.7, 77},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_button->setPublishing(c.publishing);
        m_button->setCompleted(c.completed);
        // The grab paints the widget straight away, without waiting for a paint event. Pixel
        // columns match widget columns at a device pixel ratio of 1.
        const QImage image = m_button->grab().toImage();
        for (int x = 0; x < 80; ++x) {
            const QColor pixel = image.pixelColor(x, row);
            // Round ends: only the bar's left end and the track's right end are antialiased.
            const bool interior = x >= 6 && x < 74;
            // Columns 3 to 5 and 74 to 76 hold the rounded ends and are left unchecked when a
            // track is drawn.
            if (c.barEnd < 0 || x < 3 || x >= 77) {
                EXPECT_TRUE(pixel != bar && pixel != track) << x;
            } else if (interior && x < c.barEnd) {
                EXPECT_EQ(pixel, bar) << x;
            } else if (interior) {
                EXPECT_EQ(pixel, track) << x;
            }
        }
    }

    // A label under the image: the track rises above it.
    m_button->setText(QStringLiteral("Publish"));
    m_button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_button->setCompleted(0);
    const QImage labelled = m_button->grab().toImage();
    // The publishing flag is still set from the last case, and a fraction of 0 leaves the track
    // bare, so column 40 shows the track colour one text line higher than before.
    EXPECT_EQ(labelled.pixelColor(40, row - m_button->fontMetrics().height()), track);
    EXPECT_NE(labelled.pixelColor(40, row), track);
}
