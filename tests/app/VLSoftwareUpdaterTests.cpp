/*
 * Checks how an appcast is parsed into its newest release and how the updater acts on it, with the
 * program's own build number as the yardstick. Small helpers build the feed text, which reaches
 * the updater as a file in a temporary folder or through a local HTTPS server. The updater's
 * settings live in the standard user defaults, which outlast a single test, so the fixture clears
 * them first and a test stores its values before it constructs an updater. Results are read from
 * scripted alerts, recorded URLs, the captured log and the stored date of the last check.
 */
#include "VLHTTPSTestServer.h"
#include "VLOpenedURLRecorder.h"
#include "VLScriptedAlerts.h"

#include "VLBuildSettings.h"
#include "app/VLAppcast.h"
#include "app/VLSoftwareUpdater.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"

#include "VLTestSupport.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The feeds below offer Build - 1, Build or Build + 1, so the older, same and newer cases hold
// whatever number the program is built with.
const int Build = QStringLiteral(VELMOR_BUILD_NUMBER).toInt();

// The version fills the title, the enclosure's address and sparkle:version, so appcastItem("9")
// links to velmor-9.tar.gz. Both arguments are put in by one arg call, which keeps a percent sign
// and digit inside extra from being taken for a placeholder. Extra elements stand before the
// enclosure.
QByteArray appcastItem(const QString &version, const QString &extra = {})
{
    return QStringLiteral("<item><title>Velmor %1</title>%2"
                          "<enclosure url=\"https://example.org/velmor-%1.tar.gz\" length=\"1\" "
                          "type=\"application/octet-stream\" sparkle:version=\"%1\"/></item>")
        .arg(version, extra)
        .toUtf8();
}

// The sparkle prefix has to be declared here because the items use it without declaring it
// themselves.
QByteArray appcast(const QByteArray &items)
{
    return "<?xml version=\"1.0\"?><rss version=\"2.0\" "
           "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><title>Velmor</"
           "title>" +
           items + "</channel></rss>";
}

// The file is flushed and closed when the QFile goes out of scope, so its content is complete once
// the path is returned. Returning the path lets the tables below create their files in place. A
// file of the same name is overwritten.
QString writeUpdaterFile(const QString &folder, const QString &name, const QByteArray &data)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
    return path;
}

// Versions compare number by number: 1.10 beats 1.9 because 10 is greater than 9, although text
// order would put 1.10 first. An item without a version is passed over and does not spoil the rest
// of the feed.
TEST(VLAppcastTests, NewestReleaseIsTheHighestVersionWhereverItStands)
{
    const struct
    {
        const char *name;
        QByteArray items;
        const char *version;
        // Equals the version unless the item brings a sparkle:shortVersionString, as in the row
        // with version 7 shown as 4.3.
        const char *displayVersion;
        // The address to offer the user. In these rows the release notes win over the page link,
        // and the enclosure is the last resort. In the last row the javascript: and file:
        // addresses are both refused, which leaves the archive's https address.
        const char *link;
    } cases[] = {
        {"later item higher", appcastItem("9") + appcastItem("10"), "10", "10",
         "https://example.org/velmor-10.tar.gz"},
        {"numeric, not text, order", appcastItem("1.10") + appcastItem("1.9"), "1.10", "1.10",
         "https://example.org/velmor-1.10.tar.gz"},
        {"item without version skipped", "<item><title>News</title></item>" + appcastItem("5"), "5", "5",
         "https://example.org/velmor-5.tar.gz"},
        {"version and short version as elements",
         "<item><title>T</title><link>https://example.org/notes</link><sparkle:version>7</sparkle:version>"
         "<sparkle:shortVersionString>4.3</sparkle:shortVersionString></item>",
         "7", "4.3", "https://example.org/notes"},
        {"release notes first",
         appcastItem("6", "<sparkle:releaseNotesLink>https://example.org/6.html</sparkle:releaseNotesLink>"
                          "<link>https://example.org/page</link>"),
         "6", "6", "https://example.org/6.html"},
        {"a link that is no web page is never offered",
         appcastItem("6", "<link>javascript:alert(1)</link><sparkle:releaseNotesLink>file:///etc/passwd"
                          "</sparkle:releaseNotesLink>"),
         "6", "6", "https://example.org/velmor-6.tar.gz"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VLError error;
        const std::optional<VLAppcast> newest = VLAppcast::newestReleaseInData(appcast(c.items), &error);
        // Ends the test here if nothing was found, since the lines below dereference the optional.
        ASSERT_TRUE(newest) << qPrintable(error.toString());
        EXPECT_EQ(newest->version, QVersionNumber::fromString(QLatin1String(c.version)));
        EXPECT_EQ(newest->displayVersion, QLatin1String(c.displayVersion));
        EXPECT_EQ(newest->link, QUrl(QLatin1String(c.link)));
    }
}

// The two codes keep apart a real feed that has nothing to offer and a page that is no feed at
// all, such as a server's "Not found" answer.
TEST(VLAppcastTests, DataWithoutAVersionedReleaseIsAnError)
{
    const struct
    {
        QByteArray data;
        qint64 code;
    } cases[] = {
        {appcast("<item><title>No version</title></item>"), VLAppcast::NoVersionedItem},
        {"<html><body>Not found</body></html>", VLAppcast::NoChannel},
    };
    for (const auto &c : cases) {
        VLError error;
        EXPECT_FALSE(VLAppcast::newestReleaseInData(c.data, &error));
        EXPECT_EQ(error.domain(), VLAppcast::ErrorDomain);
        EXPECT_EQ(error.code(), c.code);
    }
}

// Gives a test an empty folder and unset updater defaults, so that neither an address nor a check
// time from an earlier test leaks in.
class VLSoftwareUpdaterTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = VLTest::makeTemporaryFolder();
        resetDefaults();
    }

    // Removes the keys instead of writing default values, because the tests also cover what the
    // updater does when a key is not set. It is static and separate from SetUp so that a table can
    // call it between rows.
    static void resetDefaults()
    {
        for (const QString &key : {VLSoftwareUpdater::UpdateURLKey, VLSoftwareUpdater::AutomaticallyChecksKey,
                                   VLSoftwareUpdater::CheckIntervalKey, VLSoftwareUpdater::LastCheckTimeKey})
            defaults().removeObjectForKey(key);
    }

    static VLUserDefaults &defaults() { return VLUserDefaults::standardUserDefaults(); }

    // An updater for the address that never checks by itself.
    std::unique_ptr<VLSoftwareUpdater> manualUpdater(const QString &address)
    {
        // Both values are stored before the updater exists, because it may schedule a check as
        // soon as it is constructed. A check of its own would add alerts that the tests do not
        // expect.
        defaults().setObject(address, VLSoftwareUpdater::UpdateURLKey);
        defaults().setObject(false, VLSoftwareUpdater::AutomaticallyChecksKey);
        return std::make_unique<VLSoftwareUpdater>();
    }

    QString m_folder;
};

// An explicit check tells the user its result in one alert, including when there is nothing new
// and when the check could not be made.
TEST_F(VLSoftwareUpdaterTests, CheckForUpdatesTellsTheOutcome)
{
    const struct
    {
        const char *name;
        QString address;
        const char *message;
        // Just a fragment of the informative text, so the rest of the wording may change without
        // touching this table.
        const char *informativePart;
    } cases[] = {
        {"older", writeUpdaterFile(m_folder, "older.xml", appcast(appcastItem(QString::number(Build - 1)))),
         "You're up to date!", "newest version available"},
        {"same", writeUpdaterFile(m_folder, "same.xml", appcast(appcastItem(QString::number(Build)))),
         "You're up to date!", "newest version available"},
        {"newer", writeUpdaterFile(m_folder, "newer.xml", appcast(appcastItem(QString::number(Build + 1)))),
         "A new version of Velmor is available.", "package manager"},
        {"missing file", m_folder + "/missing.xml", "Velmor could not check for updates.", "cannot be read"},
        {"not an appcast", writeUpdaterFile(m_folder, "page.html", "<html><p>moved</p></html>"),
         "Velmor could not check for updates.", "does not lead to an appcast"},
        {"no address", QString(), "Velmor could not check for updates.", "No update address is set."},
        {"plain http", "http://127.0.0.1:9/appcast.xml", "Velmor could not check for updates.",
         "is not an https: address"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Answer 1 is the second button, which is "Not Now" when a release is offered, so the
        // newer row opens no page.
        VLScriptedAlerts alerts(1);
        auto updater = manualUpdater(c.address);
        updater->checkForUpdates();
        ASSERT_TRUE(VLTest::waitUntil([&] { return !alerts.alerts.isEmpty(); }));
        // Goes on for a moment after the first alert so that a second one for the same check would
        // be caught by the count below.
        VLTest::spinEventLoop(std::chrono::milliseconds(20));
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts[0].messageText, QLatin1String(c.message));
        EXPECT_TRUE(alerts.alerts[0].informativeText.contains(QLatin1String(c.informativePart)))
            << qPrintable(alerts.alerts[0].informativeText);
        // A check that failed is recorded too, even the one without any address.
        EXPECT_TRUE(updater->lastUpdateCheckDate().isValid());
    }
}

// The updater does not install anything itself: button 0 hands the release page to the browser and
// button 1 does nothing. The item has both a page link and an enclosure, and the page link is the
// one opened.
TEST_F(VLSoftwareUpdaterTests, NewerReleaseOffersItsPageInTheBrowserOnly)
{
    const QString path = writeUpdaterFile(
        m_folder, "newer.xml",
        appcast(appcastItem(QString::number(Build + 1), "<link>https://example.org/release</link>")));
    for (const int answer : {0, 1}) {
        // The recorder and the scripted alerts must be in place before the check, which asks and
        // opens while it runs.
        VLOpenedURLRecorder opened;
        VLScriptedAlerts alerts(answer);
        auto updater = manualUpdater(path);
        updater->checkForUpdates();
        // There is no waiting here: with a local file the alert has already been shown when
        // checkForUpdates returns.
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts[0].buttonTitles, QStringList({"Open Release Page", "Not Now"}));
        EXPECT_EQ(opened.openedURLs,
                  answer == 0 ? QList<QUrl>{QUrl("https://example.org/release")} : QList<QUrl>{});
    }
}

// With no stored interval the answer is 86400 seconds, which is 24 * 3600. A week, 604800, is kept
// as set, while 10 is below the floor and reads back as 3600.
TEST_F(VLSoftwareUpdaterTests, IntervalFallsBackToADayAndIsNeverUnderAnHour)
{
    auto updater = manualUpdater(QString());
    EXPECT_EQ(updater->updateCheckInterval(), 86400);
    updater->setUpdateCheckInterval(604800);
    EXPECT_EQ(updater->updateCheckInterval(), 604800);
    updater->setUpdateCheckInterval(10);
    EXPECT_EQ(updater->updateCheckInterval(), 3600);
}

TEST_F(VLSoftwareUpdaterTests, AutomaticChecksRunOnlyWhenOnWithAnAddress)
{
    const QString newer =
        writeUpdaterFile(m_folder, "newer.xml", appcast(appcastItem(QString::number(Build + 1))));
    // One hour back, in the ISO text form in which the last check is stored. With the default
    // interval of 86400 seconds the next check is due in about 82800, far beyond the 200
    // milliseconds the test waits.
    const QString recently = QDateTime::currentDateTimeUtc().addSecs(-3600).toString(Qt::ISODate);
    const struct
    {
        const char *name;
        // An invalid variant leaves the key unset, which is how the first row shows that automatic
        // checks are on by default.
        QVariant automatic;
        QString address;
        QString lastCheck;
        // Whether a check is pending right after construction; this is also true when it is not
        // due for hours.
        bool scheduled;
        // Whether that check is due at once and so raises the alert within the test's wait.
        bool announces;
    } cases[] = {
        {"on by default, never checked", QVariant(), newer, QString(), true, true},
        {"turned off", false, newer, QString(), false, false},
        {"no address", true, QString(), QString(), false, false},
        {"checked an hour ago", true, newer, recently, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first row's check stores its time, which would otherwise make the following rows
        // look recently checked.
        resetDefaults();
        if (c.automatic.isValid())
            defaults().setObject(c.automatic, VLSoftwareUpdater::AutomaticallyChecksKey);
        defaults().setObject(c.address, VLSoftwareUpdater::UpdateURLKey);
        if (!c.lastCheck.isEmpty())
            defaults().setObject(c.lastCheck, VLSoftwareUpdater::LastCheckTimeKey);
        VLScriptedAlerts alerts(1);
        VLSoftwareUpdater updater;
        EXPECT_EQ(updater.isAutomaticCheckScheduled(), c.scheduled);
        // Lets a due check run, and gives an unwanted one the chance to show itself in the rows
        // that expect no alert.
        VLTest::spinEventLoop(std::chrono::milliseconds(200));
        ASSERT_EQ(alerts.alerts.size(), c.announces ? 1 : 0);
        if (c.announces) {
            EXPECT_EQ(alerts.alerts[0].messageText, QLatin1String("A new version of Velmor is available."));
            EXPECT_TRUE(updater.lastUpdateCheckDate().isValid());
            // Having run, the automatic check must have arranged its successor.
            EXPECT_TRUE(updater.isAutomaticCheckScheduled());
        }
    }
}

TEST_F(VLSoftwareUpdaterTests, AutomaticCheckLogsFailuresWithoutAlert)
{
    // The automatic switch stays unset and therefore counts as on, so constructing the updater is
    // enough to get a check.
    defaults().setObject(m_folder + "/missing.xml", VLSoftwareUpdater::UpdateURLKey);
    VLLogCapture log;
    VLScriptedAlerts alerts;
    VLSoftwareUpdater updater;
    // With no alert to wait for, the recorded date is the sign that the check has ended.
    ASSERT_TRUE(VLTest::waitUntil([&] { return updater.lastUpdateCheckDate().isValid(); }));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_TRUE(log.lines().join('\n').contains("Checking for updates failed"));
    // The failure counts as a check: the next one waits a whole interval instead of retrying at once.
    EXPECT_TRUE(updater.isAutomaticCheckScheduled());
}

// One updater checks the same address twice, first without and then with trust in the server's
// certificate. A certificate problem must end as a failed check, and that failure must not carry
// over to the next one.
TEST_F(VLSoftwareUpdaterTests, ReadsTheAppcastOverVerifiedHTTPS)
{
    VLHTTPSTestServer server;
    QString problem;
    ASSERT_TRUE(server.start(&problem)) << qPrintable(problem);
    writeUpdaterFile(server.documentFolder(), "appcast.xml",
                     appcast(appcastItem(QString::number(Build + 1))));
    auto updater = manualUpdater(server.url("/appcast.xml").toString());
    for (const bool trusted : {false, true}) {
        SCOPED_TRACE(trusted ? "trusted" : "self-signed, untrusted");
        // Empty in the first round; in the second it holds the trust until the end of the loop
        // body, so that it spans the whole check.
        std::optional<VLHTTPSTestServer::Trust> trust;
        if (trusted)
            trust.emplace(server);
        VLScriptedAlerts alerts(1);
        updater->checkForUpdates();
        ASSERT_TRUE(VLTest::waitUntil([&] { return !alerts.alerts.isEmpty(); }));
        EXPECT_EQ(alerts.alerts[0].messageText, trusted
                                                    ? QLatin1String("A new version of Velmor is available.")
                                                    : QLatin1String("Velmor could not check for updates."));
    }
}

} // namespace
