/*
 * Checks when the news panel appears, what a subscription sends and how failures are reported. A
 * presenter installed by the fixture stands in for the panel: it records the product code it was
 * shown for and returns the answer the test has set. Addresses are posted to a local HTTPS server
 * whose received requests are inspected afterwards. The news address and the list of first runs
 * are kept in the shared user defaults, so both are cleared before and after each test.
 */
#include "VLHTTPSTestServer.h"
#include "VLScriptedAlerts.h"

#include "app/VLNewsPanel.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"

#include "VLTestSupport.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

class VLNewsPanelTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        defaults().removeObjectForKey(VLNewsPanel::NewsURLKey);
        defaults().removeObjectForKey(VLNewsPanel::FirstRunProductCodesKey);
        // The lambda holds this and reads m_answer at the time of the call, so a test can change
        // the answer between two panels. TearDown() has to put the old presenter back before the
        // fixture goes.
        m_previous = VLNewsPanel::setPresenter([this](const QString &productCode) {
            m_shownFor.append(productCode);
            return m_answer;
        });
    }
    void TearDown() override
    {
        VLNewsPanel::setPresenter(m_previous);
        defaults().removeObjectForKey(VLNewsPanel::NewsURLKey);
        defaults().removeObjectForKey(VLNewsPanel::FirstRunProductCodesKey);
    }
    static VLUserDefaults &defaults() { return VLUserDefaults::standardUserDefaults(); }

    // Without a value it plays "Not now".
    std::optional<QString> m_answer;
    QStringList m_shownFor;

private:
    VLNewsPanel::Presenter m_previous;
};

TEST_F(VLNewsPanelTests, WithoutAnAddressNothingIsShownButTheFirstRunIsRecorded)
{
    VLNewsPanel::showSubscribePanelIfFirstRunForProductCode(QStringLiteral("Velmor"));
    EXPECT_TRUE(m_shownFor.isEmpty());
    EXPECT_EQ(defaults().objectForKey(VLNewsPanel::FirstRunProductCodesKey).toStringList(),
              QStringList{"Velmor"});

    // An address set later does not bring the first-run panel to someone who has run the program before.
    defaults().setObject(QStringLiteral("https://127.0.0.1:9/news"), VLNewsPanel::NewsURLKey);
    VLNewsPanel::showSubscribePanelIfFirstRunForProductCode(QStringLiteral("Velmor"));
    EXPECT_TRUE(m_shownFor.isEmpty());

    // A plain http address counts as none, even when the panel is asked for directly and not as
    // part of a first run.
    defaults().setObject(QStringLiteral("http://127.0.0.1:9/news"), VLNewsPanel::NewsURLKey);
    VLNewsPanel::showSubscribePanelForProductCode(QStringLiteral("Velmor"));
    EXPECT_TRUE(m_shownFor.isEmpty());
}

TEST_F(VLNewsPanelTests, SubscribePostsTheAddressOnceAndNotNowPostsNothing)
{
    VLHTTPSTestServer server;
    QString problem;
    ASSERT_TRUE(server.start(&problem)) << qPrintable(problem);
    // Declared after the server, so it is destroyed before the server it refers to.
    VLHTTPSTestServer::Trust trust(server);
    defaults().setObject(server.url(QStringLiteral("/news")).toString(), VLNewsPanel::NewsURLKey);

    VLLogCapture log;
    m_answer = QStringLiteral("ann+velmor@example.org");
    VLNewsPanel::showSubscribePanelIfFirstRunForProductCode(QStringLiteral("Velmor"));
    // The first call has recorded the code, so this one shows no panel and sends nothing.
    VLNewsPanel::showSubscribePanelIfFirstRunForProductCode(QStringLiteral("Velmor"));
    EXPECT_EQ(m_shownFor, QStringList{"Velmor"});
    // The post finishes in the event loop, after the call has returned; the log line marks its
    // success.
    ASSERT_TRUE(VLTest::waitUntil([&] { return log.contains(QStringLiteral("Subscribed to the news.")); }));

    m_answer.reset();
    // First runs are recorded per product code, so another code brings the panel up once more.
    VLNewsPanel::showSubscribePanelIfFirstRunForProductCode(QStringLiteral("VelmorPro"));
    EXPECT_EQ(m_shownFor, QStringList({"Velmor", "VelmorPro"}));
    // Gives an unwanted second post time to arrive; counting at once could miss it.
    VLTest::spinEventLoop(std::chrono::milliseconds(100));

    const QList<QJsonObject> posts = server.posts();
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].value("type").toString(), QLatin1String("application/x-www-form-urlencoded"));
    // Read as a form decoder reads it: a "+" sent unencoded would come back as a blank.
    const QString body = posts[0].value("body").toString();
    // The order matters: "+" becomes a blank before the percent codes are decoded. A "%2B" thus
    // ends as "+", while decoding first would turn it into a blank as well.
    const QByteArray decodedAddress = QByteArray::fromPercentEncoding(
        QUrlQuery(body).queryItemValue("email", QUrl::FullyEncoded).replace('+', ' ').toUtf8());
    EXPECT_EQ(decodedAddress, "ann+velmor@example.org");
    EXPECT_EQ(QUrlQuery(body).queryItemValue("product"), QLatin1String("Velmor"));
}

TEST_F(VLNewsPanelTests, FailuresAreShown)
{
    VLHTTPSTestServer server;
    QString problem;
    ASSERT_TRUE(server.start(&problem)) << qPrintable(problem);
    VLHTTPSTestServer::Trust trust(server);
    const struct
    {
        const char *name;
        QString path;
        QString answer;
        const char *reason;
    } cases[] = {
        {"server refuses", "/fail", "ann@example.org", "status 500"},
        {"not an e-mail address", "/news", "ann at example.org", "is not an e-mail address"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        defaults().setObject(server.url(c.path).toString(), VLNewsPanel::NewsURLKey);
        m_answer = c.answer;
        // New for each case, so its first alert belongs to that case.
        VLScriptedAlerts alerts;
        VLNewsPanel::showSubscribePanelForProductCode(QStringLiteral("Velmor"));
        // A refusal by the server is known only after its reply, so the alert has to be waited
        // for.
        ASSERT_TRUE(VLTest::waitUntil([&] { return !alerts.alerts.isEmpty(); }));
        EXPECT_EQ(alerts.alerts[0].messageText, QLatin1String("Velmor could not subscribe you to its news."));
        EXPECT_TRUE(alerts.alerts[0].informativeText.contains(QLatin1String(c.reason)))
            << qPrintable(alerts.alerts[0].informativeText);
    }
}

TEST(VLNewsPanelAddressTests, PlausibleEmailAddresses)
{
    // The accepted addresses have a single "@" with text on both sides and no blank; each refused
    // one breaks one of these rules.
    const std::pair<const char *, bool> cases[] = {
        {"ann@example.org", true}, {"a+b@example.org", true}, {"", false},      {"ann", false},
        {"@example.org", false},   {"ann@", false},           {"a@b@c", false}, {"ann @example.org", false},
    };
    for (const auto &[address, plausible] : cases)
        EXPECT_EQ(VLNewsPanel::isPlausibleEmailAddress(QLatin1String(address)), plausible) << address;
}

} // namespace
