// Pictures of the activity window (a waiting publish row, a failed weblog row, a sharing row), the tweet
// sheet and the Sharing pane with its bit.ly sheet, saved in the build tree to be looked at.

#include "../VLSharingTestFixture.h"
#include "VLActivityWindowReset.h"

#include "editors/VLSharingSettingsInfoViewController.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "publishing/VLPublishJob.h"
#include "publishing/ui/VLActivityPanelController.h"
#include "publishing/ui/VLActivityView.h"
#include "weblogs/VLBatchSharingJob.h"
#include "weblogs/VLSharingManager.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/VLWeblogManager.h"
#include "weblogs/ui/VLTwitterPostPanel.h"
#include "weblogs/ui/VLURLShortenerSettingsPanel.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Returns void because the ASSERT macros need it. A failure ends only this helper, and the calling
// test goes on to its next picture. The image format follows from the suffix of the name.
void saveSharingScreenshot(QWidget *view, const QString &name)
{
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(view->grab().save(folder + u'/' + name)) << name.toStdString();
}

} // namespace

using VLSharingScreenshotTests = VLSharingTestFixture;

TEST_F(VLSharingScreenshotTests, TheActivityWindowTheTweetSheetAndTheSharingPane)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    feed->setTitle(QStringLiteral("Morning Show"));
    // The fixture's settings are aimed at this feed before authorize() is called, since the
    // sharing job below is made for the same feed.
    settings = feed->feedAttributes()->twitterSettings();
    authorize();
    auto item = VLFeedItem::initWithFeed(feed);
    item->setTitle(QStringLiteral("Episode 12: the long road"));
    item->setLink(QUrl(QStringLiteral("https://example.org/episodes/12")));

    // A weblog whose host refuses the connection fails its categories job.
    auto weblog = VLWeblog::weblog();
    weblog->setName(QStringLiteral("Field Notes"));
    weblog->setWeblogSoftware(VLWeblog::WordPressSoftware);
    // Port 1 on this computer normally has no listener, so the refusal comes quickly and without a
    // network.
    weblog->setEndpointURL(QUrl(QStringLiteral("http://127.0.0.1:1/xmlrpc.php")));
    weblog->setUserName(QStringLiteral("editor"));
    weblog->setPassword(QStringLiteral("secret"));
    VLActivityPanelController &activity = VLActivityPanelController::sharedActivityController();
    const auto publishJob = VLPublishJob::publishJobWithFeed(feed);
    // The job is handed to the view alone and never started here, which keeps its row waiting for
    // the picture.
    activity.activityView()->addJob(publishJob);
    VLWeblogManager::sharedManager().refreshWeblogCategories(weblog);
    // The manager drops the job once it has failed, so an empty list means that the failed row is
    // ready to be drawn.
    ASSERT_TRUE(VLTest::waitUntil([] { return VLWeblogManager::sharedManager().jobs().isEmpty(); }));
    // The delay has to be set before the job is added: it keeps the sharing row in progress for
    // about two seconds while the window is exposed and grabbed.
    peer.setMode({{"delayMilliseconds", 2000}});
    const auto sharingJob = VLBatchSharingJob::twitterSharingJobForFeed(*feed, {item});
    VLSharingManager::sharedManager().addJob(sharingJob);
    activity.window()->resize(420, activity.window()->height());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(activity.window()));
    saveSharingScreenshot(activity.window(), QStringLiteral("activity-window.png"));
    // One row each for the publish, weblog and sharing jobs; the failed weblog job stays in the
    // view although its manager has let it go.
    EXPECT_EQ(activity.activityView()->jobs().size(), 3);

    QWidget window;
    window.resize(520, 360);
    window.show();
    VLTwitterPostPanel &sheet = VLTwitterPostPanel::sharedPanel();
    sheet.showPanelToAnnounceItem(item, &window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    saveSharingScreenshot(&sheet, QStringLiteral("tweet-sheet.png"));
    // The panel is shared and outlives the local window it was shown on, so it is dismissed before
    // that window is destroyed.
    sheet.cancelOperation();

    VLSharingSettingsInfoViewController pane;
    pane.resize(520, 380);
    pane.setSelectedFeed(feed);
    pane.show();
    pane.showConfigureURLShortenerPanel();
    auto *shortener = pane.findChild<VLURLShortenerSettingsPanel *>();
    ASSERT_TRUE(shortener);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shortener));
    saveSharingScreenshot(&pane, QStringLiteral("sharing-pane.png"));
    saveSharingScreenshot(shortener, QStringLiteral("bitly-sheet.png"));
    shortener->cancelOperation();

    // The delayed sharing job has to finish before the test leaves. The shared activity window is
    // then emptied so that its rows do not show up in other tests.
    ASSERT_TRUE(VLTest::waitUntil([&] { return sharingJob->isFinished(); }, std::chrono::seconds(30)));
    VLTest::emptyAndCloseActivityWindow();
}
