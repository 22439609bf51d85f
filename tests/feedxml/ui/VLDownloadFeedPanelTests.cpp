#include "VLFeedSheetServers.h"
#include "VLOpenedURLRecorder.h"
#include "VLScriptedAlerts.h"
#include "VLScriptedCredentials.h"
#include "VLTestCertificate.h"
#include "VLTestSupport.h"

#include "feedxml/ui/VLDownloadFeedPanel.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "platform/VLKeychain.h"
#include "platform/VLURLCredentialStorage.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

class VLDownloadFeedPanelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_servers = new VLFeedSheetServers;
        ASSERT_TRUE(s_servers->start());
    }
    static void TearDownTestSuite() { delete s_servers; }

    void SetUp() override { m_window.show(); }
    void TearDown() override
    {
        // Only a failed test prints the web server's log, which shows what the panel really
        // requested.
        if (HasFailure())
            std::cerr << qPrintable(s_servers->apache.logs());
    }

    // Opens the panel, types the address, clicks Download and waits until the sheet ended or an alert came.
    void download(VLDownloadFeedPanel &panel, const QString &address)
    {
        // A sheet left open by a failed try is used again; after a success it is closed and has to
        // be shown anew. So one panel can go through a whole table of cases, and the responses of
        // all showings collect in the same list.
        if (!panel.isVisible())
            panel.showSheetForWindow(&m_window, [this](int response) { m_responses.append(response); });
        panel.addressField()->setText(address);
        // Both counts are taken before the click, because an alert may come during the click
        // itself, and results of earlier calls must not end the wait at once.
        const qsizetype alertsBefore = m_alerts.alerts.size();
        const qsizetype responsesBefore = m_responses.size();
        QTest::mouseClick(panel.defaultButton(), Qt::LeftButton);
        // A failure here leaves only this helper and not the test, so callers check the alerts or
        // responses themselves. A log-in that is cancelled brings neither an alert nor a response
        // and would run into the 30 seconds, so such a test has to do its own waiting.
        ASSERT_TRUE(VLTest::waitUntil([&] {
            return m_alerts.alerts.size() > alertsBefore || m_responses.size() > responsesBefore;
        }, std::chrono::seconds(30)));
    }

    // The address on the web server, with https when secure is true.
    static QString address(const QString &path, bool secure = false)
    {
        return s_servers->apache.url(path, secure).toString();
    }

    // The sheet is still open for another try: Download enabled, no progress.
    static void expectOpenForAnotherTry(const VLDownloadFeedPanel &panel)
    {
        EXPECT_TRUE(panel.isVisible());
        EXPECT_TRUE(panel.defaultButton()->isEnabled());
        EXPECT_FALSE(panel.isProgressRunning());
    }

    // Shared by all tests of the suite and owned by it: made in SetUpTestSuite and deleted in
    // TearDownTestSuite. What the servers recorded for one test is therefore still there in the
    // next.
    static VLFeedSheetServers *s_servers;
    QMainWindow m_window;
    VLScriptedAlerts m_alerts;
    QList<int> m_responses;
};

VLFeedSheetServers *VLDownloadFeedPanelTest::s_servers = nullptr;

TEST_F(VLDownloadFeedPanelTest, TheAddressIsPrefilledFromTheClipboardOrKeptFromLastTime)
{
    VLDownloadFeedPanel panel;
    // The space and the line break around the address must be trimmed, and the podcast scheme
    // "itpc" turned into "http".
    QGuiApplication::clipboard()->setText(QStringLiteral(" itpc://casts.example/show\n"));
    panel.showSheetForWindow(&m_window, [](int) {});
    EXPECT_EQ(panel.addressField()->text(), QStringLiteral("http://casts.example/show"));
    EXPECT_TRUE(panel.defaultButton()->isEnabled());
    panel.cancel();

    auto *urls = new QMimeData;
    urls->setUrls({QUrl(QStringLiteral("feed://other.example/x"))});
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(urls);
    panel.showSheetForWindow(&m_window, [](int) {});
    EXPECT_EQ(panel.addressField()->text(), QStringLiteral("http://casts.example/show"))
        << "a feed URL object is not taken; the previous address stays";
    panel.cancel();
    // The clipboard outlives the test, and an address left on it would prefill the sheets of later
    // tests.
    QGuiApplication::clipboard()->clear();
}

TEST_F(VLDownloadFeedPanelTest, DownloadsAFeedDirectlyOrThroughThePageThatAnnouncesIt)
{
    // One panel serves all cases, so every new download has to replace the feed and the source
    // address of the one before.
    VLDownloadFeedPanel panel;
    const struct
    {
        const char *name;
        QString typed;
        // The address the feed finally came from, after the change of scheme, the link in a page
        // or the redirect. It differs from the typed one in the first three cases.
        QString source;
        const char *title;
        const char *serverFilename;
    } cases[] = {
        {"typed feed scheme", address(QStringLiteral("/feeds/feed.rss")).replace(QStringLiteral("http:"), QStringLiteral("feed:")),
         address(QStringLiteral("/feeds/feed.rss")), "Morning Show", "feed.rss"},
        {"page: the RSS link wins over an earlier Atom one", address(QStringLiteral("/page.html")),
         address(QStringLiteral("/feeds/feed.rss")), "Morning Show", "feed.rss"},
        {"308 to localhost", address(QStringLiteral("/moved.rss")),
         QStringLiteral("http://localhost:%1/feeds/feed.rss").arg(s_servers->apache.port()), "Morning Show", "feed.rss"},
        {"Atom served as application/xml", address(QStringLiteral("/feeds/atom-served-as.xml")),
         address(QStringLiteral("/feeds/atom-served-as.xml")), "Atom Show", "atom-served-as.xml"},
        {"Atom served as Atom", address(QStringLiteral("/feeds/atom.atom")), address(QStringLiteral("/feeds/atom.atom")),
         "Atom Show", "atom.atom"},
        {"a feed served without a type", address(QStringLiteral("/feeds/untyped.zqx")),
         address(QStringLiteral("/feeds/untyped.zqx")), "Morning Show", "untyped.zqx"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_responses.clear();
        download(panel, c.typed);
        // The list was cleared for this case, so this also shows that the sheet ended once and not
        // twice.
        ASSERT_EQ(m_responses, QList<int>{1});
        EXPECT_TRUE(m_alerts.alerts.isEmpty());
        EXPECT_FALSE(panel.isVisible());
        ASSERT_TRUE(panel.downloadedFeed());
        EXPECT_EQ(panel.downloadedFeed()->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(panel.sourceURL(), QUrl(c.source));
        // The source is kept in two places, the panel and the feed's own attributes, and both must
        // name the final address.
        EXPECT_EQ(panel.downloadedFeed()->feedAttributes()->sourceURL(), QUrl(c.source));
        // The filename comes from the final address as well: "/page.html" and "/moved.rss" both
        // end up as "feed.rss".
        EXPECT_EQ(panel.downloadedFeed()->feedAttributes()->serverFilename(), QString::fromUtf8(c.serverFilename));
    }
}

TEST_F(VLDownloadFeedPanelTest, ErrorsAreShownAndTheSheetStaysOpen)
{
    // The sheet of the first case stays open through all of them. Each error is therefore also a
    // test that the next try can start.
    VLDownloadFeedPanel panel;
    const struct
    {
        const char *name;
        QString typed;
        // The message tells two stages apart. "Could not be imported" stands for an address or
        // transfer that gave no feed to read; "could not be loaded" stands for data that arrived
        // but was not accepted as a feed, as with RSS 1.0.
        const char *message;
        QString text;
    } cases[] = {
        {"empty field", QString(), "No URL entered!", QStringLiteral("Enter a valid URL and try again.")},
        {"404", address(QStringLiteral("/missing.rss")), "The feed could not be imported.", QStringLiteral("Not Found")},
        {"500", address(QStringLiteral("/err500")), "The feed could not be imported.",
         QStringLiteral("Internal Server Error")},
        {"pages leading to pages", address(QStringLiteral("/a.html")), "The feed could not be imported.",
         QStringLiteral("Couldn't find a feed to download.")},
        {"a local file", QStringLiteral("file:///etc/passwd"), "The feed could not be imported.",
         QStringLiteral("The address \"file:///etc/passwd\" is not an http or https address.")},
        {"RSS 1.0", address(QStringLiteral("/feeds/rdf.rss")), "The feed could not be loaded from that URL.",
         QStringLiteral("The following error occurred: Unable to find the \"feed\" tag.\n\n"
                        "Check the URL is correct and is a valid Atom 1.0, RSS 0.9x or 2.0 feed and try again.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts add up over the cases, so they are cleared to let index 0 be the alert of this
        // case.
        m_alerts.alerts.clear();
        download(panel, c.typed);
        ASSERT_EQ(m_alerts.alerts.size(), 1);
        EXPECT_EQ(m_alerts.alerts[0].messageText, QString::fromUtf8(c.message));
        EXPECT_EQ(m_alerts.alerts[0].informativeText, c.text);
        EXPECT_TRUE(m_responses.isEmpty());
        expectOpenForAnotherTry(panel);
        EXPECT_FALSE(panel.downloadedFeed());
    }
}

TEST_F(VLDownloadFeedPanelTest, AnUntrustedCertificateFailsWithoutAPrompt)
{
    // No answers are scripted. The object is here to record prompts, and the empty list of
    // requests below proves that none came.
    VLScriptedCredentials credentials;
    VLDownloadFeedPanel panel;
    download(panel, address(QStringLiteral("/feeds/feed.rss"), true));
    ASSERT_EQ(m_alerts.alerts.size(), 1);
    EXPECT_EQ(m_alerts.alerts[0].messageText, QStringLiteral("The feed could not be imported."));
    EXPECT_TRUE(credentials.requests.isEmpty());
    expectOpenForAnotherTry(panel);
}

TEST_F(VLDownloadFeedPanelTest, CancelDuringTheTransferEndsSilentlyWithZero)
{
    VLDownloadFeedPanel panel;
    // The download() helper is not used, since its wait would not end before Cancel is clicked.
    panel.showSheetForWindow(&m_window, [this](int response) { m_responses.append(response); });
    panel.addressField()->setText(s_servers->helper.url(QStringLiteral("/stall")).toString());
    QTest::mouseClick(panel.defaultButton(), Qt::LeftButton);
    EXPECT_TRUE(panel.isProgressRunning());
    EXPECT_FALSE(panel.defaultButton()->isEnabled());
    // Lets the request get under way, so that Cancel meets a running transfer.
    VLTest::spinEventLoop(std::chrono::milliseconds(300));
    QTest::mouseClick(panel.cancelButton(), Qt::LeftButton);
    // Checked right after the click without running the event loop: the sheet must end at once and
    // not wait for the transfer to stop.
    EXPECT_EQ(m_responses, QList<int>{0});
    EXPECT_FALSE(panel.isVisible());
    // Gives a late end of the cancelled transfer time to arrive. It must not raise an alert or add
    // anything to a sheet that has ended.
    VLTest::spinEventLoop(std::chrono::milliseconds(300));
    EXPECT_TRUE(m_alerts.alerts.isEmpty());
    // The button was disabled for the transfer and must be usable again the next time the panel is
    // shown.
    EXPECT_TRUE(panel.defaultButton()->isEnabled());
}

TEST_F(VLDownloadFeedPanelTest, LogInsAskThroughTheSharedPrompt)
{
    // The three blocks below use the same feed and depend on their order: the first two need a
    // log-in that is not saved, and only the last one saves it.
    const QString privateFeed = address(QStringLiteral("/private/feed.rss"));
    {
        SCOPED_TRACE("a wrong password prompts again, the right one downloads, unsaved");
        // The answers are used in order, one for each prompt: the wrong password first, then the
        // right one. The last value tells whether the log-in is to be saved.
        VLScriptedCredentials credentials({{VLCredentialsRequest::Continue, "anna", "wrong", false},
                                           {VLCredentialsRequest::Continue, "anna", "right", false}});
        VLDownloadFeedPanel panel;
        download(panel, privateFeed);
        EXPECT_EQ(m_responses, QList<int>{1});
        ASSERT_EQ(credentials.requests.size(), 2);
        EXPECT_EQ(credentials.requests[0].message, QStringLiteral("Enter the user name and password to access this feed:"));
        EXPECT_EQ(credentials.requests[0].host, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(credentials.requests[0].realm, QStringLiteral("feeds"));
        EXPECT_FALSE(credentials.requests[0].isEncrypted);
    }
    {
        SCOPED_TRACE("unsaved: a new sheet asks again; Cancel is silent");
        m_responses.clear();
        VLScriptedCredentials credentials({{VLCredentialsRequest::Cancel, {}, {}, false}});
        VLDownloadFeedPanel panel;
        panel.showSheetForWindow(&m_window, [this](int response) { m_responses.append(response); });
        panel.addressField()->setText(privateFeed);
        QTest::mouseClick(panel.defaultButton(), Qt::LeftButton);
        // Cancelling the prompt ends the try without an alert or a response, so the end of the
        // progress is the sign to wait for.
        ASSERT_TRUE(VLTest::waitUntil([&] { return !panel.isProgressRunning(); }));
        EXPECT_EQ(credentials.requests.size(), 1);
        EXPECT_TRUE(m_alerts.alerts.isEmpty());
        expectOpenForAnotherTry(panel);
        panel.cancel();
    }
    {
        SCOPED_TRACE("saved: a new sheet downloads without asking");
        m_responses.clear();
        // One answer is scripted for two downloads. The second panel has to find the saved log-in,
        // and the count of requests stays at 1.
        VLScriptedCredentials credentials({{VLCredentialsRequest::Continue, "anna", "right", true}});
        VLDownloadFeedPanel first;
        download(first, privateFeed);
        EXPECT_EQ(credentials.requests.size(), 1);
        VLDownloadFeedPanel second;
        download(second, privateFeed);
        EXPECT_EQ(m_responses, (QList<int>{1, 1}));
        EXPECT_EQ(credentials.requests.size(), 1);
        // The saved log-in would outlast this test, and a later one that expects a prompt for the
        // same server and realm could then get none. The entry is found by the protection space
        // made from the address and the realm "feeds".
        VLKeychain::shared().remove({VLURLCredentialStorage::keychainServiceForProtectionSpace(
                                         VLURLProtectionSpace::forURL(QUrl(privateFeed), QStringLiteral("feeds"))),
                                     QString()});
    }
}

TEST_F(VLDownloadFeedPanelTest, ARedirectToAnotherHostGetsNoPasswordBeforeANewPrompt)
{
    VLScriptedCredentials credentials({{VLCredentialsRequest::Continue, "anna", "right", false}});
    VLDownloadFeedPanel panel;
    download(panel, address(QStringLiteral("/private/away.rss")));
    ASSERT_EQ(credentials.requests.size(), 2);
    EXPECT_EQ(credentials.requests[1].host, QStringLiteral("localhost"));
    EXPECT_EQ(credentials.requests[1].realm, QStringLiteral("feeds"));
    EXPECT_EQ(m_responses, QList<int>{1});
    const QList<QJsonObject> requests = s_servers->helper.requests();
    ASSERT_GE(requests.size(), 2);
    // Read from the end, because the helper server runs for the whole suite and may hold requests
    // of earlier tests. The last request follows the second prompt; the one before it is the first
    // to reach the new host, and it must carry no log-in.
    const QJsonObject firstToHelper = requests[requests.size() - 2][QStringLiteral("headers")].toObject();
    EXPECT_FALSE(firstToHelper.contains(QStringLiteral("Authorization")));
}

TEST_F(VLDownloadFeedPanelTest, HelpOpensTheInstalledPageAndAScreenshotIsTaken)
{
    // Records the addresses that would be opened, so the help page can be checked by its path.
    VLOpenedURLRecorder opened;
    VLDownloadFeedPanel panel;
    panel.showSheetForWindow(&m_window, [](int) {});
    panel.addressField()->setText(QStringLiteral("https://feeds.example/show.rss"));
    QTest::mouseClick(panel.helpButton(), Qt::LeftButton);
    ASSERT_EQ(opened.openedURLs.size(), 1);
    EXPECT_TRUE(opened.openedURLs[0].isLocalFile());
    EXPECT_TRUE(opened.openedURLs[0].toLocalFile().endsWith(QStringLiteral("/download_feed.html")));
    EXPECT_TRUE(QFileInfo::exists(opened.openedURLs[0].toLocalFile()));
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    // Creates the folder with its parents if needed and accepts one that exists; saving the
    // picture would fail without it.
    QDir().mkpath(folder);
    EXPECT_TRUE(panel.grab().save(folder + QStringLiteral("/download-feed-sheet.png")));
    panel.cancel();
}

} // namespace
