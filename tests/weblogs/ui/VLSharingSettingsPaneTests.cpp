// The Sharing pane of a feed's settings and its bit.ly sheet, with the Twitter side of the sharing peer.

#include "../VLSharingTestFixture.h"
#include "VLOpenedURLRecorder.h"
#include "VLScriptedAlerts.h"

#include "editors/VLSharingSettingsInfoViewController.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "weblogs/ui/VLURLShortenerSettingsPanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Gives each test a visible pane on a new feed. The fixture's settings point at that feed's
// Twitter settings, so a test can change the settings and look at the pane, or the other way
// round. A test that replaces m_feed has to replace settings with it.
class VLSharingSettingsPaneTests : public VLSharingTestFixture
{
protected:
    void SetUp() override
    {
        VLSharingTestFixture::SetUp();
        m_feed = VLLibraryObject::create<VLFeed>();
        settings = m_feed->feedAttributes()->twitterSettings();
        m_pane = std::make_unique<VLSharingSettingsInfoViewController>();
        m_pane->resize(500, 400);
        m_pane->setSelectedFeed(m_feed);
        m_pane->show();
    }

    void TearDown() override
    {
        // An open sheet is a child of the pane, so it is cancelled while the pane still exists.
        if (auto *sheet = m_pane->findChild<VLURLShortenerSettingsPanel *>())
            sheet->cancelOperation();
        // The connection goes before the pane does, and the peer's mode is put back at the end
        // because a mode such as the 401 answer would otherwise stay set.
        if (settings->connection())
            settings->setConnection(nullptr);
        m_pane.reset();
        peer.setMode({});
    }

    // Leaves out the configuration request, so that the tests can compare the whole list with just
    // the authorization and account requests they expect.
    QStringList twitterPaths() const
    {
        QStringList paths = pathsOfRequests();
        paths.removeAll(QStringLiteral("/1.1/help/configuration.json"));
        return paths;
    }

    void switchUpdates()
    {
        // A check box reacts only over its indicator and label, so a click in the centre of a wide
        // one could miss. The point lies 4 pixels from the left at half height; for a height of 20
        // it is (4, 10).
        QTest::mouseClick(m_pane->sendUpdatesSwitch(), Qt::LeftButton, {}, QPoint(4, m_pane->sendUpdatesSwitch()->height() / 2));
    }

    std::shared_ptr<VLFeed> m_feed;
    std::unique_ptr<VLSharingSettingsInfoViewController> m_pane;
};

} // namespace

TEST_F(VLSharingSettingsPaneTests, ThePaneAnswersAsTheSharingPane)
{
    EXPECT_EQ(m_pane->displayName(), QStringLiteral("Sharing"));
    ASSERT_EQ(m_pane->itemViews().size(), 1);
    EXPECT_TRUE(m_pane->subviewErrors().isEmpty());
    EXPECT_EQ(m_pane->shortenerButton()->text(), QStringLiteral("Set Up..."));
    settings->setShortenerUsername(QStringLiteral("peer"));
    // The user name was changed behind the pane's back. Choosing another feed and then this one
    // again makes the pane read the settings anew.
    m_pane->setSelectedFeed(VLLibraryObject::create<VLFeed>());
    m_pane->setSelectedFeed(m_feed);
    EXPECT_EQ(m_pane->shortenerButton()->text(), QStringLiteral("Change..."));
}

TEST_F(VLSharingSettingsPaneTests, SwitchingOnWithoutAnAccountAsksBeforeTheBrowserAndCancelStopsTheIndicator)
{
    // The number is the index of the button that answers the alert: with "Continue" and "Cancel",
    // 1 cancels and 0 continues.
    VLScriptedAlerts alerts(1);
    VLOpenedURLRecorder opened;
    switchUpdates();
    // The click stores the setting at once; the alert comes later, when the connection finds that
    // it needs the browser.
    EXPECT_TRUE(settings->sendUpdates());
    ASSERT_TRUE(VLTest::waitUntil([&] { return !alerts.alerts.isEmpty(); }));
    EXPECT_EQ(alerts.alerts[0].messageText, QStringLiteral("Twitter authorization needed."));
    EXPECT_EQ(alerts.alerts[0].informativeText, QStringLiteral("Continue to approve Velmor on Twitter in your web browser."));
    EXPECT_EQ(alerts.alerts[0].buttonTitles, (QStringList{QStringLiteral("Continue"), QStringLiteral("Cancel")}));
    EXPECT_FALSE(m_pane->twitterConnectionInProgress());
    EXPECT_TRUE(opened.openedURLs.isEmpty());

    // Continue opens the service's page, and the browser's answer completes the account.
    alerts.answer = 0;
    // Starts the authorization again after the cancelled one. This time the alert is answered with
    // "Continue", so exactly one page is opened.
    m_pane->chooseTwitterAccount();
    ASSERT_TRUE(VLTest::waitUntil([&] { return opened.openedURLs.size() == 1; }));
    EXPECT_EQ(opened.openedURLs[0].path(), QStringLiteral("/oauth/authorize"));
    EXPECT_TRUE(m_pane->twitterConnectionInProgress());
    QUrl link(QStringLiteral("x-velmor-tw://callback"));
    // The token has to be the request token that the peer handed out, as it ties this answer to
    // the authorization under way.
    link.setQuery(QStringLiteral("oauth_token=%1&verifier=%2")
                      .arg(QString::fromLatin1(VLSharingPeer::RequestTokenKey), QString::fromLatin1(VLSharingPeer::Verifier)));
    // Posting the notification takes the place of the system delivering the link with the
    // application's own scheme.
    VLNotificationCenter::defaultCenter().postNotification(VLTwitterAuthorizationCallbackReceivedNotification, nullptr,
                                                           {{QStringLiteral("URL"), link}});
    ASSERT_TRUE(VLTest::waitUntil([&] { return settings->accountName() == QStringLiteral("peer"); }));
    ASSERT_TRUE(VLTest::waitUntil([&] { return !m_pane->twitterConnectionInProgress(); }));
    EXPECT_EQ(m_pane->accountNameLabel()->text(), QStringLiteral("peer"));
}

TEST_F(VLSharingSettingsPaneTests, AStoredTokenIsVerifiedOnceAndSwitchingOffSendsNothing)
{
    authorize();
    // SetUp() chose the feed before authorize() stored its token, so the feed is chosen again for
    // the pane to take the account in.
    m_pane->setSelectedFeed(VLLibraryObject::create<VLFeed>());
    m_pane->setSelectedFeed(m_feed);
    switchUpdates();
    // The connection may not exist yet when the wait begins, so it is tested for null before it is
    // asked.
    ASSERT_TRUE(VLTest::waitUntil([&] { return settings->connection() && settings->connection()->verifiedAuthentication(); }));
    ASSERT_TRUE(VLTest::waitUntil([&] { return !m_pane->twitterConnectionInProgress(); }));
    // Comparing the complete list also shows that no request token was fetched: a stored token
    // needs only the verification.
    EXPECT_EQ(twitterPaths(), QStringList{QStringLiteral("/1.1/account/verify_credentials.json")});

    switchUpdates();
    EXPECT_FALSE(settings->sendUpdates());
    switchUpdates();
    EXPECT_TRUE(settings->sendUpdates());
    // Gives a wrongly repeated request time to reach the peer before the list is compared again.
    // The verified connection is kept while updates go off and on.
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(twitterPaths(), QStringList{QStringLiteral("/1.1/account/verify_credentials.json")});
    EXPECT_TRUE(everyTwitterRequestVerified());
}

TEST_F(VLSharingSettingsPaneTests, AnAuthorizationErrorOffersTryAgainOrTurnsUpdatesOff)
{
    authorize();
    m_pane->setSelectedFeed(VLLibraryObject::create<VLFeed>());
    m_pane->setSelectedFeed(m_feed);
    peer.setMode({{"twitter", "401"}});
    // Index 1 is "Cancel" here, which turns updates off in the settings and on the switch alike.
    VLScriptedAlerts alerts(1);
    switchUpdates();
    ASSERT_TRUE(VLTest::waitUntil([&] { return !alerts.alerts.isEmpty(); }));
    EXPECT_EQ(alerts.alerts[0].messageText, QStringLiteral("An error occurred getting authorization from Twitter."));
    EXPECT_EQ(alerts.alerts[0].buttonTitles, (QStringList{QStringLiteral("Try Again..."), QStringLiteral("Cancel")}));
    EXPECT_FALSE(settings->sendUpdates());
    EXPECT_FALSE(m_pane->sendUpdatesSwitch()->isChecked());
    EXPECT_FALSE(m_pane->twitterConnectionInProgress());

    // Try Again starts the authorization over with the same connection.
    const auto connection = settings->connection();
    alerts.answer = 0;
    alerts.alerts.clear();
    // Cancelling has switched updates off, so the setting is turned on by hand and the pane's
    // handler called directly instead of clicking the switch.
    settings->setSendUpdates(true);
    m_pane->changeSendTwitterUpdates();
    // The peer still answers 401, so the test waits only for the new request to arrive, not for an
    // authorization. The pointer comparison then shows that no second connection was made.
    ASSERT_TRUE(VLTest::waitUntil([&] { return twitterPaths().contains(QStringLiteral("/oauth/request_token")); }));
    EXPECT_EQ(settings->connection(), connection);
}

TEST_F(VLSharingSettingsPaneTests, AConnectionsAnswerAfterThePaneMovedOnChangesNothing)
{
    // Covers the three answers a connection can bring here: the browser is needed, an error, or a
    // verified account. None of them may reach a pane that shows another feed by then.
    struct Case
    {
        const char *name;
        bool authorized;
        QJsonObject mode;
        // The publish log's line that tells the connection has its answer.
        QString answered;
    };
    const QList<Case> cases = {
        {"the browser is needed", false, {}, QString::fromLatin1(VLSharingPeer::RequestTokenKey)},
        {"authorization error", true, {{"twitter", "401"}}, QStringLiteral("Response From Twitter: 401")},
        {"verified", true, {}, QStringLiteral("\"screen_name\": \"peer\"")},
    };
    // Index 0 would continue past any alert that slipped through, so a wrong reaction could show
    // up as an opened page as well.
    VLScriptedAlerts alerts(0);
    VLOpenedURLRecorder opened;
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // A new feed for each case starts without a connection or an account name from the case
        // before.
        m_feed = VLLibraryObject::create<VLFeed>();
        settings = m_feed->feedAttributes()->twitterSettings();
        if (test.authorized)
            authorize();
        peer.setMode(test.mode);
        // The wait below searches the whole log text, so a line from an earlier case could end it
        // too soon.
        VLPublishLogController::sharedLogController().clear();
        m_pane->setSelectedFeed(m_feed);
        switchUpdates();
        // Held here so that the connection can still be examined after the pane has moved on.
        const std::shared_ptr<VLSharingConnection> connection = settings->connection();
        ASSERT_TRUE(connection);

        // The user moves on to another feed before the answer comes.
        const auto next = VLLibraryObject::create<VLFeed>();
        m_pane->setSelectedFeed(next);
        ASSERT_TRUE(VLTest::waitUntil(
            [&] { return VLPublishLogController::sharedLogController().text().contains(test.answered); }));
        // What the answer queued for the main thread runs before this.
        bool drained = false;
        VLMainQueue::post([&drained] { drained = true; });
        ASSERT_TRUE(VLTest::waitUntil([&] { return drained; }));

        EXPECT_TRUE(alerts.alerts.isEmpty());
        EXPECT_TRUE(opened.openedURLs.isEmpty());
        EXPECT_FALSE(m_pane->twitterProgress()->isVisible());
        EXPECT_FALSE(m_pane->sendUpdatesSwitch()->isChecked());
        EXPECT_TRUE(m_pane->accountNameLabel()->text().isEmpty());
        // With the pane still on this feed, a cancelled authorization error would have turned
        // updates off; since it has left, the setting stays as the click made it.
        EXPECT_TRUE(settings->sendUpdates());
        EXPECT_FALSE(std::static_pointer_cast<VLTwitterConnection>(connection)->isWaitingForCallback());
        EXPECT_FALSE(next->feedAttributes()->twitterSettings()->connection());
        // TearDown() reaches only the last settings assigned, so each case drops its own
        // connection.
        settings->setConnection(nullptr);
    }
}

TEST_F(VLSharingSettingsPaneTests, AConnectionThatCannotStartSaysSo)
{
    // An empty consumer key makes the start itself fail. The alert is therefore expected as soon
    // as the click returns, without a wait.
    VLUserDefaults::standardUserDefaults().setObject(QString(), QStringLiteral("VLTwitterConsumerKey"));
    VLScriptedAlerts alerts(1);
    // Capturing has to begin before the click, and the message must be logged exactly once.
    const VLLogCapture log;
    switchUpdates();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].messageText, QStringLiteral("An error occurred getting authorization from Twitter."));
    EXPECT_FALSE(settings->sendUpdates());
    EXPECT_EQ(log.lines().filter(QStringLiteral("Error starting Twitter authentication: ")).size(), 1);
}

TEST_F(VLSharingSettingsPaneTests, OnlyTheServicesPagesAreOpened)
{
    struct Case
    {
        QString url;
        bool trusted;
    };
    // The peer stands for the configured service. Its own address is accepted, and so is https on
    // the same host without the peer's port; other hosts and other schemes are refused.
    const QUrl service = peer.url();
    const QList<Case> cases = {
        {service.resolved(QUrl(QStringLiteral("/oauth/authorize"))).toString(), true},
        {QStringLiteral("https://%1/oauth/authorize").arg(service.host()), true},
        {QStringLiteral("https://elsewhere.example/oauth/authorize"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("javascript:alert(1)"), false},
    };
    for (const Case &test : cases)
        EXPECT_EQ(VLSharingSettingsInfoViewController::isTrustedAuthorizationPage(QUrl(test.url)), test.trusted)
            << test.url.toStdString();
    // Plain http is for a stand-in on this computer only.
    VLUserDefaults::standardUserDefaults().setObject(QStringLiteral("https://api.twitter.example"),
                                                     QStringLiteral("VLTwitterAPIURL"));
    // Host and path match the configured service in both checks and only the scheme differs, so
    // http is what gets the first one refused. The changed default has to take effect at once,
    // without a cached service address.
    EXPECT_FALSE(VLSharingSettingsInfoViewController::isTrustedAuthorizationPage(
        QUrl(QStringLiteral("http://api.twitter.example/oauth/authorize"))));
    EXPECT_TRUE(VLSharingSettingsInfoViewController::isTrustedAuthorizationPage(
        QUrl(QStringLiteral("https://api.twitter.example/oauth/authorize"))));
}

TEST_F(VLSharingSettingsPaneTests, TheShortenerSheetChecksItsFieldsAndCancelSwitchesTheShortenerOff)
{
    // Stored before the sheet opens, so that typing this account name finds a key.
    VLKeychainSetGenericPassword(VLTwitterSettings::ShortenerKeychainService, QStringLiteral("stored"),
                                 QStringLiteral("R_stored"));
    QTest::mouseClick(m_pane->useShortenerSwitch(), Qt::LeftButton, {}, QPoint(4, m_pane->useShortenerSwitch()->height() / 2));
    auto *sheet = m_pane->findChild<VLURLShortenerSettingsPanel *>();
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_EQ(sheet->apiKeyField()->echoMode(), QLineEdit::Password);

    VLScriptedAlerts alerts(0);
    // The account is checked before the key. With both fields empty only the first message
    // appears, and the sheet stays open for the input to be completed.
    sheet->save();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].messageText, QStringLiteral("No Account entered!"));
    EXPECT_EQ(alerts.alerts[0].informativeText, QStringLiteral("Enter your bit.ly account name to continue."));
    QTest::keyClicks(sheet->accountNameField(), QStringLiteral("stored"));
    // A name with a stored key brings it along; another name clears it.
    EXPECT_EQ(sheet->apiKeyField()->text(), QStringLiteral("R_stored"));
    // The keys are added to the text already there, giving "stored2". No key is stored under that
    // name, so the one filled in for "stored" must not remain.
    QTest::keyClicks(sheet->accountNameField(), QStringLiteral("2"));
    EXPECT_TRUE(sheet->apiKeyField()->text().isEmpty());
    sheet->save();
    ASSERT_EQ(alerts.alerts.size(), 2);
    EXPECT_EQ(alerts.alerts[1].messageText, QStringLiteral("No API Key entered!"));
    EXPECT_EQ(alerts.alerts[1].informativeText, QStringLiteral("Enter your bit.ly API Key to continue."));
    EXPECT_TRUE(sheet->isVisible());

    // Escape cancels the sheet. No account was ever saved, so the shortener is switched off again
    // and the typed name is not kept.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(settings->useURLShortener());
    EXPECT_FALSE(m_pane->useShortenerSwitch()->isChecked());
    EXPECT_TRUE(settings->shortenerUsername().isEmpty());
}

TEST_F(VLSharingSettingsPaneTests, SavingStoresTheAccountAndRemovingDeletesItsKey)
{
    VLOpenedURLRecorder opened;
    m_pane->showConfigureURLShortenerPanel();
    auto *sheet = m_pane->findChild<VLURLShortenerSettingsPanel *>();
    ASSERT_TRUE(sheet);
    // The two calls open their pages in this order, which is how the recorded paths are told
    // apart.
    sheet->getURLShortenerAccount();
    sheet->getURLShortenerAPIKey();
    ASSERT_EQ(opened.openedURLs.size(), 2);
    EXPECT_EQ(opened.openedURLs[0].path(), QStringLiteral("/account/register"));
    EXPECT_EQ(opened.openedURLs[1].path(), QStringLiteral("/account/your_api_key"));

    QTest::keyClicks(sheet->accountNameField(), QStringLiteral("newsdesk"));
    QTest::keyClicks(sheet->apiKeyField(), QStringLiteral("R_0123"));
    sheet->save();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(settings->shortenerUsername(), QStringLiteral("newsdesk"));
    // The key goes to the keychain under the account name; the settings hold the name that is
    // needed to find it again.
    EXPECT_EQ(VLKeychainGenericPassword(VLTwitterSettings::ShortenerKeychainService, QStringLiteral("newsdesk")),
              QStringLiteral("R_0123"));
    EXPECT_EQ(m_pane->shortenerButton()->text(), QStringLiteral("Change..."));

    // Switched on so that the removal below has something to turn off.
    settings->setUseURLShortener(true);
    m_pane->showConfigureURLShortenerPanel();
    // The sheet found earlier is used again: saving hid it, and showing it fills in the saved
    // account.
    EXPECT_EQ(sheet->accountNameField()->text(), QStringLiteral("newsdesk"));
    sheet->removeAccount();
    EXPECT_FALSE(settings->useURLShortener());
    EXPECT_TRUE(settings->shortenerUsername().isEmpty());
    // A null string means that the item is gone, where an empty one could be a stored key without
    // characters.
    EXPECT_TRUE(VLKeychainGenericPassword(VLTwitterSettings::ShortenerKeychainService, QStringLiteral("newsdesk")).isNull());
    EXPECT_EQ(m_pane->shortenerButton()->text(), QStringLiteral("Set Up..."));
}
