/*
 * Runs the reload sheet against real local servers and checks what becomes of the feed, its item
 * records, its source address and its open editors. A click on the default button first raises a
 * confirmation, which the scripted alerts answer, and then starts a download that ends in the
 * event loop, so the tests wait for a second alert or for the sheet's response. The servers are
 * shared by the suite, while the library, feed, alerts and recorded responses are new for each
 * test.
 */
#include "../../model/VLLibraryTestFixture.h"

#include "VLFeedSheetServers.h"
#include "VLScriptedAlerts.h"
#include "VLScriptedCredentials.h"

#include "feedxml/ui/VLReloadFeedPanel.h"
#include "model/VLApplicationInfo.h"
#include "model/VLItemEditorRegistry.h"
#include "platform/VLClock.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

namespace {

// Shares GUID a with the served feed, while c exists here alone. That lets a test tell a record
// that was kept from an item that was replaced.
const QByteArray LocalFeedFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Local Title</title><link>https://example.com/</link>
<description>Episodes</description><item><title>Local A</title><guid isPermaLink="false">a</guid></item>
<item><title>Local C</title><guid isPermaLink="false">c</guid></item></channel></rss>
)";

// The open editors: closing one forgets it and records its GUID.
struct ReloadEditorRegistry : VLItemEditorRegistry
{
    QStringList closed;
    // Reports no open editor for an item, so the tests rely on the list of closed GUIDs alone.
    VLItemEditor *existingEditorForItemWithGUID(const VLFeed *, const QString &) override { return nullptr; }
    void closeAndRemoveEditorsForItems(const QList<std::shared_ptr<VLFeedItem>> &items) override
    {
        for (const auto &item : items)
            closed.append(item->guid());
    }
};

// The fixture puts a feed with a known source address into a new library and stands in for the
// editors, the alerts and the window the sheet hangs on.
class VLReloadFeedPanelTest : public VLLibraryTestFixture
{
protected:
    static void SetUpTestSuite()
    {
        // The pointer is set before the assertion, so that TearDownTestSuite() has the servers to
        // delete even when start() returns false.
        s_servers = new VLFeedSheetServers;
        ASSERT_TRUE(s_servers->start());
    }
    static void TearDownTestSuite() { delete s_servers; }

    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        const auto library = installNewLibrary(true);
        m_feed = placedFeed(*makeFolder(*library, QStringLiteral("Shows")), QStringLiteral("show.xml"), LocalFeedFile);
        // The sheet fills its address field from this source, which is why a test may click Reload
        // without typing.
        m_feed->feedAttributes()->setSourceURL(s_servers->apache.url(QStringLiteral("/feeds/feed.rss")));
        VLItemEditorRegistry::setShared(&m_editors);
        m_window.show();
    }
    void TearDown() override
    {
        // The registry is a member of this fixture, so the shared pointer to it must be cleared
        // before the fixture is destroyed.
        VLItemEditorRegistry::setShared(nullptr);
        // The server's logs are printed for a failed test alone, to show what was really
        // requested.
        if (HasFailure())
            std::cerr << qPrintable(s_servers->apache.logs());
        VLLibraryTestFixture::TearDown();
    }

    // Opens the sheet on the feed, types the address (when given) and clicks Reload; waits until the sheet ended
    // or a later alert came.
    void reload(VLReloadFeedPanel &panel, const QUrl &address = {})
    {
        panel.showSheetOnWindow(&m_window, m_feed, [this](int response) { m_responses.append(response); });
        if (!address.isEmpty())
            panel.addressField()->setText(address.toString());
        QTest::mouseClick(panel.defaultButton(), Qt::LeftButton);
        // The first alert is the confirmation, so a count above 1 means that a failure was
        // reported. A failed assertion here leaves just this helper, and the calling test goes on.
        ASSERT_TRUE(VLTest::waitUntil([&] { return !m_responses.isEmpty() || m_alerts.alerts.size() > 1; },
                                      std::chrono::seconds(30)));
    }

    QStringList itemTitles() const
    {
        QStringList titles;
        for (const auto &item : m_feed->items())
            titles.append(item->title());
        return titles;
    }

    static VLFeedSheetServers *s_servers;
    std::shared_ptr<VLFeed> m_feed;
    ReloadEditorRegistry m_editors;
    QMainWindow m_window;
    VLScriptedAlerts m_alerts;
    // What the sheet answered: 0 when it was cancelled, 1 when the download came through, even if
    // its content then turned out not to be a feed.
    QList<int> m_responses;
};

VLFeedSheetServers *VLReloadFeedPanelTest::s_servers = nullptr;

TEST_F(VLReloadFeedPanelTest, AReloadReplacesTheFeedAndStampsEveryRecordWithOneDate)
{
    // Taken before the reload, to be compared afterwards with the record that the new item a
    // carries.
    const auto recordA = m_feed->itemWithGUID(QStringLiteral("a"))->itemAttributes();
    VLReloadFeedPanel panel;
    // Through a redirect: the source stays the sheet's address.
    const QUrl typed = s_servers->apache.url(QStringLiteral("/moved.rss"));
    reload(panel, typed);

    ASSERT_EQ(m_alerts.alerts.size(), 1);
    EXPECT_EQ(m_alerts.alerts[0].messageText, QStringLiteral("Are you sure you want to reload this feed?"));
    EXPECT_EQ(m_alerts.alerts[0].informativeText,
              QStringLiteral("The feed will be reloaded from \"%1\" and any changes made locally will be lost. "
                             "This cannot be undone.")
                  .arg(typed.toString()));
    EXPECT_EQ(m_alerts.alerts[0].buttonTitles, (QStringList{QStringLiteral("Reload"), QStringLiteral("Cancel")}));
    EXPECT_EQ(m_responses, QList<int>{1});
    EXPECT_EQ(m_feed->title(), QStringLiteral("Morning Show"));
    EXPECT_EQ(itemTitles(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    EXPECT_EQ(m_feed->itemWithGUID(QStringLiteral("a"))->itemAttributes(), recordA) << "records re-attached by GUID";
    // One date is read from the feed and compared for equality with that of its items, including
    // b, which is new. Stamping the items one by one with the current time could miss it.
    const QDateTime reloaded = m_feed->feedAttributes()->lastReloaded();
    EXPECT_TRUE(reloaded.isValid());
    for (const auto &item : m_feed->items())
        EXPECT_EQ(item->itemAttributes()->lastEdited(), reloaded) << qPrintable(item->guid());
    EXPECT_EQ(m_feed->feedAttributes()->sourceURL(), typed);
    // The editors to close are those of the items the feed had before the reload: a is among them
    // although its GUID survives, and b is not.
    EXPECT_EQ(m_editors.closed, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));

    QFile file(m_feed->absoluteFilename());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Morning Show")) << "the feed's file is saved";
}

TEST_F(VLReloadFeedPanelTest, TheRequestCarriesTheUserAgentAndAsksForAFreshCopy)
{
    VLReloadFeedPanel panel;
    reload(panel, s_servers->helper.url(QStringLiteral("/feed.rss")));
    EXPECT_EQ(m_responses, QList<int>{1});
    // The helper records what it was asked, and the last entry is the sheet's download. The check
    // is therefore on the headers that went over the wire.
    const QJsonObject headers = s_servers->helper.requests().last()[QStringLiteral("headers")].toObject();
    EXPECT_EQ(headers[QStringLiteral("User-Agent")].toString(), VLApplicationInfo::userAgent());
    EXPECT_EQ(headers[QStringLiteral("Cache-Control")].toString(), QStringLiteral("no-cache"));
}

// The three failures share one panel and build on each other: the sheet must still be open after
// the first two, and the third closes it.
TEST_F(VLReloadFeedPanelTest, FailuresLeaveFeedSourceAndEditorsAlone)
{
    const QUrl source = m_feed->feedAttributes()->sourceURL();
    VLReloadFeedPanel panel;
    {
        SCOPED_TRACE("confirmation cancelled");
        // The answer is an index into the alert's buttons, here 0 for Reload and 1 for Cancel. It
        // goes back to 0 at the end of the block so that the next clicks get past the
        // confirmation.
        m_alerts.answer = 1;
        panel.showSheetOnWindow(&m_window, m_feed, [this](int response) { m_responses.append(response); });
        QTest::mouseClick(panel.defaultButton(), Qt::LeftButton);
        EXPECT_EQ(m_alerts.alerts.size(), 1);
        EXPECT_FALSE(panel.isProgressRunning());
        EXPECT_TRUE(panel.isVisible());
        m_alerts.answer = 0;
    }
    {
        SCOPED_TRACE("500");
        // Clearing restarts the count: entry 0 is the confirmation again and entry 1 the error.
        m_alerts.alerts.clear();
        panel.addressField()->setText(s_servers->apache.url(QStringLiteral("/err500")).toString());
        QTest::mouseClick(panel.defaultButton(), Qt::LeftButton);
        ASSERT_TRUE(VLTest::waitUntil([&] { return m_alerts.alerts.size() == 2; }));
        EXPECT_EQ(m_alerts.alerts[1].messageText,
                  QStringLiteral("The feed could not be reloaded because an error occurred:"));
        // The text is the standard reason phrase of status 500.
        EXPECT_EQ(m_alerts.alerts[1].informativeText, QStringLiteral("Internal Server Error"));
        EXPECT_TRUE(panel.isVisible());
        EXPECT_TRUE(m_responses.isEmpty());
    }
    EXPECT_EQ(m_feed->title(), QStringLiteral("Local Title"));
    EXPECT_EQ(m_feed->feedAttributes()->sourceURL(), source);
    EXPECT_TRUE(m_editors.closed.isEmpty());
    {
        // Here the download itself succeeds and the content is refused: its root element is
        // rdf:RDF. Unlike after the 500, the sheet closes with response 1, and the feed still
        // stays as it was.
        SCOPED_TRACE("not a feed");
        m_alerts.alerts.clear();
        panel.addressField()->setText(s_servers->apache.url(QStringLiteral("/feeds/rdf.rss")).toString());
        QTest::mouseClick(panel.defaultButton(), Qt::LeftButton);
        ASSERT_TRUE(VLTest::waitUntil([&] { return !m_responses.isEmpty(); }));
        ASSERT_EQ(m_alerts.alerts.size(), 2);
        EXPECT_EQ(m_alerts.alerts[1].messageText, QStringLiteral("Couldn't reload feed."));
        EXPECT_EQ(m_alerts.alerts[1].informativeText, QStringLiteral("Unable to determine feed format."));
        EXPECT_EQ(m_responses, QList<int>{1});
        EXPECT_FALSE(panel.isVisible());
    }
    EXPECT_EQ(m_feed->title(), QStringLiteral("Local Title"));
    EXPECT_TRUE(m_editors.closed.isEmpty());
    // An invalid date shows that no reload was stamped, not even by the download that came
    // through.
    EXPECT_FALSE(m_feed->feedAttributes()->lastReloaded().isValid());
}

TEST_F(VLReloadFeedPanelTest, AnEmptyAddressAsksForOne)
{
    // Without a source the sheet opens with an empty address field.
    m_feed->feedAttributes()->setSourceURL(QUrl());
    VLReloadFeedPanel panel;
    panel.showSheetOnWindow(&m_window, m_feed, [this](int response) { m_responses.append(response); });
    EXPECT_TRUE(panel.addressField()->text().isEmpty());
    QTest::mouseClick(panel.defaultButton(), Qt::LeftButton);
    // The single alert is the request for an address, so the check for an empty field comes before
    // the confirmation. The sheet stays open and is ended by cancel().
    ASSERT_EQ(m_alerts.alerts.size(), 1);
    EXPECT_EQ(m_alerts.alerts[0].messageText, QStringLiteral("No URL entered!"));
    EXPECT_EQ(m_alerts.alerts[0].informativeText, QStringLiteral("Enter a valid URL and try again."));
    panel.cancel();
    EXPECT_EQ(m_responses, QList<int>{0});
}

TEST_F(VLReloadFeedPanelTest, CancelMidTransferClosesTheSheetThenReportsTheCancellation)
{
    VLReloadFeedPanel panel;
    panel.showSheetOnWindow(&m_window, m_feed, [this](int response) { m_responses.append(response); });
    panel.addressField()->setText(s_servers->helper.url(QStringLiteral("/stall")).toString());
    QTest::mouseClick(panel.defaultButton(), Qt::LeftButton);
    EXPECT_TRUE(panel.isProgressRunning());
    // Gives the request time to reach the helper, so that Cancel meets a transfer under way and
    // not one that has yet to begin.
    VLTest::spinEventLoop(std::chrono::milliseconds(300));
    QTest::mouseClick(panel.cancelButton(), Qt::LeftButton);
    // Response and closing are checked right after the click, without waiting; the alert about the
    // cancelled transfer comes later, through the event loop.
    EXPECT_EQ(m_responses, QList<int>{0});
    EXPECT_FALSE(panel.isVisible());
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_alerts.alerts.size() == 2; }));
    EXPECT_EQ(m_alerts.alerts[1].messageText, QStringLiteral("The feed could not be reloaded because an error occurred:"));
    EXPECT_EQ(m_feed->title(), QStringLiteral("Local Title"));
}

TEST_F(VLReloadFeedPanelTest, ALogInCancelledAtThePromptIsReported)
{
    // One scripted answer, Cancel. The request count of 1 below shows that the log-in was not
    // asked for again after it.
    VLScriptedCredentials credentials({{VLCredentialsRequest::Cancel, {}, {}, false}});
    VLReloadFeedPanel panel;
    panel.showSheetOnWindow(&m_window, m_feed, [this](int response) { m_responses.append(response); });
    panel.addressField()->setText(s_servers->apache.url(QStringLiteral("/private/feed.rss")).toString());
    QTest::mouseClick(panel.defaultButton(), Qt::LeftButton);
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_alerts.alerts.size() == 2; }));
    EXPECT_EQ(credentials.requests.size(), 1);
    EXPECT_EQ(m_alerts.alerts[1].messageText, QStringLiteral("The feed could not be reloaded because an error occurred:"));
    // Cancelling the log-in stops the transfer but not the sheet, so another address can be tried.
    // Cancel on the sheet itself closes it.
    EXPECT_FALSE(panel.isProgressRunning());
    EXPECT_TRUE(panel.isVisible());
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(panel.grab().save(folder + QStringLiteral("/reload-feed-sheet.png")));
    panel.cancel();
}

} // namespace
