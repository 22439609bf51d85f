/*
 * Publishes feeds from the library window and checks the alerts, panels and files that result. The
 * fixture supplies a valid feed on a file server whose path is a temporary folder, so a successful
 * publication can be checked as a file on disk. Some tests run real jobs through the shared
 * publish manager and wait for them, while others post the end-of-job notification by hand to
 * choose what it carries. Alerts gather in the inherited m_alerts, which a test clears when an
 * earlier alert would disturb a later comparison. The manager is shared by the tests, so teardown
 * waits until it is idle.
 */
#include "VLLibraryWindowTestFixture.h"

#include "VLOpenedURLRecorder.h"

#include "controls/VLControlAction.h"
#include "controls/VLFeedErrorPanel.h"
#include "librarywindow/VLLibraryPublishAlerts.h"
#include "librarywindow/VLLibraryToolbarController.h"
#include "librarywindow/VLPublishButton.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"
#include "publishing/VLPublishManager.h"
#include "publishing/ui/VLPublishPanel.h"
#include "publishing/ui/VLPublishProgressController.h"
#include "servers/VLFileServer.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QTimer>

namespace {

class VLLibraryPublishingTests : public VLLibraryWindowTestFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the rest works on the inherited library and folder.
        VLLibraryWindowTestFixture::SetUp();
        m_server = VLFileServer::fileServer();
        m_server->setName(QStringLiteral("Export"));
        m_server->setPath(VLTest::makeTemporaryFolder());
        m_library->addServer(m_server);
        m_feed = placedFeed(*m_folder, QStringLiteral("clean.xml"), CleanFeed);
        // A job writes to the server's path plus this filename, here clean.xml. The source URL is
        // the address offered for subscription once the feed is published.
        m_feed->feedAttributes()->setServer(m_server);
        m_feed->feedAttributes()->setServerFilename(QStringLiteral("clean.xml"));
        m_feed->feedAttributes()->setSourceURL(QUrl(QStringLiteral("https://example.com/clean.xml")));
        undoManager().removeAllActions();
    }

    void TearDown() override
    {
        // Both conditions are needed: the job list may be empty while an operation is still on the
        // queue. EXPECT rather than ASSERT lets the base teardown run even when the wait times
        // out.
        EXPECT_TRUE(VLTest::waitUntil([] {
            return VLPublishManager::sharedManager().jobs().isEmpty() &&
                   VLPublishManager::sharedManager().operationQueue().operationCount() == 0;
        }, std::chrono::seconds(30)));
        VLLibraryWindowTestFixture::TearDown();
    }

    // Keeps the order in which the alerts came, so comparing with a one-element list also proves
    // that there was no second alert.
    QStringList alertMessages() const
    {
        QStringList messages;
        for (const VLAlert &alert : m_alerts)
            messages.append(alert.messageText);
        return messages;
    }

    // Plays the end of a publication without running one: the job is never added to the manager,
    // so nothing is written. Callers check the alerts straight after this call without running the
    // event loop, so they count on the notification being handled before it returns.
    void postEnd(const QVariantMap &userInfo)
    {
        const auto job = VLPublishJob::publishJobWithFeed(m_feed);
        VLNotificationCenter::defaultCenter().postNotification(VLPublishJobDidEndNotification, job.get(), userInfo);
    }

    std::shared_ptr<VLFileServer> m_server;
    std::shared_ptr<VLFeed> m_feed;
};

} // namespace

TEST_F(VLLibraryPublishingTests, AnInvalidFeedGetsItsSheetAndNoPublishSheet)
{
    const auto invalid = placedFeed(*m_folder, QStringLiteral("channel.xml"), ChannelErrorFeed);
    select(invalid);
    window().publish();
    EXPECT_EQ(alertMessages(), QStringList{QStringLiteral("This feed is invalid.")});
    EXPECT_EQ(m_alerts.first().buttonTitles, (QStringList{QStringLiteral("Show Errors"), QStringLiteral("Cancel")}));
    EXPECT_EQ(m_alerts.first().helpAnchor, QStringLiteral("validate_feed"));
    EXPECT_TRUE(window().errorPanel().isVisible());
    EXPECT_EQ(window().errorPanel().feed(), invalid);
    EXPECT_FALSE(window().publishPanel().isVisible());
    EXPECT_TRUE(VLPublishManager::sharedManager().jobs().isEmpty());

    // The comparison below covers the whole list, so the alert about the invalid feed has to go
    // first.
    m_alerts.clear();
    select(m_feed);
    window().validate();
    EXPECT_EQ(alertMessages(), QStringList{QStringLiteral("This is a valid feed.")});
}

TEST_F(VLLibraryPublishingTests, ThePublishButtonPublishesTheSelectedFeedThenShowsItsProgress)
{
    select(m_feed);
    VLPublishButton *button = window().toolbarController()->publishButton();
    window().show();
    // The action is given as a string, which the compiler cannot check against the window's
    // methods.
    EXPECT_TRUE(VLControlAction::respondsToAction(&window(), "publish"));
    EXPECT_TRUE(VLControlAction::respondsToAction(&window(), "showPublishProgress"));
    window().publish();
    ASSERT_EQ(VLPublishManager::sharedManager().jobs().size(), 1);
    // This shared pointer keeps the job alive for the checks below, even after the manager has
    // dropped it from its list.
    const std::shared_ptr<VLPublishJob> job = VLPublishManager::sharedManager().jobs().first();
    // Writing one file to a local folder may be over already, and then there is no progress to
    // show.
    if (!job->isFinished()) {
        window().showPublishProgress();
        // The job can also finish while the popover opens, so its state is read again: a finished
        // job leaves the controller with none.
        EXPECT_EQ(window().publishProgressController().job().get(), job->isFinished() ? nullptr : job.get());
    }
    ASSERT_TRUE(VLTest::waitUntil([&] { return job->isFinished(); }));
    EXPECT_FALSE(window().publishProgressController().popover()->isVisible());
    EXPECT_FALSE(job->isError()) << job->error().toString().toStdString();
    EXPECT_TRUE(QFileInfo::exists(m_server->path() + QStringLiteral("/clean.xml")));
    Q_UNUSED(button);
}

TEST_F(VLLibraryPublishingTests, AFailedJobOfTheSelectedFeedOffersRetryAndOtherFeedsOnlyAskForAttention)
{
    // A site folder below a plain file can never be made.
    const QString blocker = m_server->path() + QStringLiteral("/blocker");
    writeFile(blocker, "file");
    m_server->setPath(blocker + QStringLiteral("/site"));
    select(m_feed);
    // As on screen, the sheet is answered after the job has told its failure and finished.
    int answered = 0;
    const auto previous = VLAlert::setSheetPresenter(
        [&](const VLAlert &alert, QObject *, VLAlert::CompletionHandler handler) {
            m_alerts.append(alert);
            const int button = answered++ == 0 ? 0 : 1;
            // The handler and the button are captured by value because the presenter has returned
            // by the time the timer fires.
            QTimer::singleShot(0, [handler, button] { handler({button, false}); });
        });
    const auto failing = VLPublishJob::publishJobWithFeed(m_feed);
    VLPublishManager::sharedManager().addJob(failing);
    ASSERT_TRUE(VLTest::waitUntil([&] { return failing->isFinished(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(failing->isError()) << alertMessages().join(u'|').toStdString();
    // The second alert needs the event loop to deliver the Retry answer and the repeated job to
    // fail, so its arrival is awaited separately from the first failure.
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_alerts.size() >= 2; }, std::chrono::seconds(30)))
        << alertMessages().join(u'|').toStdString();
    ASSERT_TRUE(VLTest::waitUntil([] { return VLPublishManager::sharedManager().jobs().isEmpty(); }));
    for (const VLAlert &alert : std::as_const(m_alerts)) {
        EXPECT_EQ(alert.buttonTitles, (QStringList{QStringLiteral("Retry"), QStringLiteral("Cancel")}));
        EXPECT_FALSE(alert.informativeText.isEmpty());
    }
    EXPECT_EQ(m_alerts.size(), 2);

    // Another feed's failure: no alert on this window.
    const auto other = placedFeed(*m_folder, QStringLiteral("other.xml"), CleanFeed);
    // The same blocked server makes this job fail too, while m_feed stays the selected feed.
    other->feedAttributes()->setServer(m_server);
    other->feedAttributes()->setServerFilename(QStringLiteral("other.xml"));
    VLPublishManager::sharedManager().addJob(VLPublishJob::publishJobWithFeed(other));
    ASSERT_TRUE(VLTest::waitUntil([] { return VLPublishManager::sharedManager().jobs().isEmpty(); }));
    EXPECT_EQ(m_alerts.size(), 2);
    // The test's presenter refers to the local counter, so it must not stay installed after the
    // test.
    VLAlert::setSheetPresenter(previous);
}

TEST_F(VLLibraryPublishingTests, TheErrorAlertFallsBackToTheFeedTitleAndAnUnknownError)
{
    // This job has never run and so has no error of its own, which brings out the fallback text.
    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    const VLAlert alert = VLLibraryPublishAlerts::errorAlertForPublishJob(*job);
    EXPECT_EQ(alert.messageText, QStringLiteral("Error publishing \"Clean\""));
    EXPECT_EQ(alert.informativeText, QStringLiteral("An unknown error occurred."));
}

TEST_F(VLLibraryPublishingTests, TheEndOfAFirstPublicationOffersSubmissionOrSubscription)
{
    select(m_feed);
    const QVariantMap changed{{VLPublishJobFeedURLChange, true}};
    // One list of button titles for each alert, in order, so a single comparison covers the number
    // of alerts, their sequence and their buttons.
    const auto offers = [this] {
        QList<QStringList> buttons;
        for (const VLAlert &alert : std::as_const(m_alerts))
            buttons.append(alert.buttonTitles);
        return buttons;
    };

    VLOpenedURLRecorder recorder;
    m_alerts.clear();
    postEnd({{VLPublishJobFeedURLChange, false}});
    EXPECT_TRUE(m_alerts.isEmpty());

    postEnd(changed);
    ASSERT_EQ(offers(), (QList<QStringList>{{QStringLiteral("Subscribe"), QStringLiteral("Cancel")}}));
    EXPECT_EQ(m_alerts.first().messageText, QStringLiteral("\"Clean\" has been published."));
    // Escape stands for the second button, Cancel, so dismissing the sheet does not subscribe.
    EXPECT_EQ(m_alerts.first().escapeButton, 1);
    EXPECT_EQ(recorder.openedURLs, QList<QUrl>{QUrl(QStringLiteral("https://example.com/clean.xml"))});

    // Addresses that are neither web nor feed addresses are not handed to the desktop.
    m_feed->feedAttributes()->setSourceURL(QUrl(QStringLiteral("file:///etc/passwd")));
    postEnd(changed);
    // Still the one https address from before: the file address added nothing.
    EXPECT_EQ(recorder.openedURLs.size(), 1);
    EXPECT_FALSE(VLLibraryController::isSubscribableAddress(QUrl(QStringLiteral("javascript:alert(1)"))));
    EXPECT_TRUE(VLLibraryController::isSubscribableAddress(QUrl(QStringLiteral("podcast://example.com/f.xml"))));

    // Only the alerts are cleared. The recorder keeps its one address, so the counts below go on
    // from 1.
    m_alerts.clear();
    m_feed->feedAttributes()->setSourceURL(QUrl(QStringLiteral("https://example.com/podcast.xml")));
    m_feed->setUseiTunesExtension(true);
    // A text other than the expected one, so that the last check proves the address was really
    // copied.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // How many addresses had gone to the desktop when the clipboard last changed.
    qsizetype openedAtClipboardChange = -1;
    const QMetaObject::Connection watch = QObject::connect(
        QGuiApplication::clipboard(), &QClipboard::dataChanged, [&] { openedAtClipboardChange = recorder.openedURLs.size(); });
    postEnd(changed);
    QObject::disconnect(watch);
    // The value 1 proves the order: the feed address was copied before the Podcasts page was
    // opened as the second address. Opening first would give 2, and no clipboard change would
    // leave -1.
    EXPECT_EQ(openedAtClipboardChange, 1);
    EXPECT_EQ(offers(), (QList<QStringList>{{QStringLiteral("Submit to Apple Podcasts"), QStringLiteral("Don't Submit")},
                                            {QStringLiteral("Submit"), QStringLiteral("Cancel")}}));
    ASSERT_EQ(recorder.openedURLs.size(), 2);
    EXPECT_EQ(recorder.openedURLs.last(), VLLibraryPublishAlerts::podcastsConnectURL());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.com/podcast.xml"));
}
