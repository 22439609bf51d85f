/*
 * Runs launches of the application against folders that a fixture sets up and checks the report
 * that comes back as JSON: alerts shown, log lines, library location, exit status. A test lays out
 * files or defaults, calls launch() with scripted answers and held keys, then judges the report
 * with launchedFully() or expectEndedWithoutLibrary() and looks at the files left on disk.
 * Launches on the same fixture share its folders and stored settings, so their order matters where
 * a test makes several. The last test differs: it builds controllers directly and works on the
 * standard user defaults.
 */
#include "app/VLAppController.h"
#include "app/VLSoftwareUpdater.h"
#include "platform/VLUserDefaults.h"

#include "VLLaunchChild.h"
#include "VLTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

const QString OpeningError = QStringLiteral("An error occurred opening the library.");
const QString UpgradeError = QStringLiteral("An error occurred while trying to upgrade the library.");
const QString ChooseLibrary = QStringLiteral("Choose Velmor Library");
// What the sleep monitor logs when it starts without a system bus, as in these launches.
const QString FollowsSleepAndWake =
    QStringLiteral("No system bus: scheduled publishing does not follow sleep and wake");

// The default content is no keyed archive, so a library file written with it exists but cannot be
// loaded, which the tests of failed upgrades rely on. A failed ASSERT returns from this helper
// alone: the test is marked as failed, but its next lines still run.
void writeFile(const QString &path, const QByteArray &data = "old library")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// An old single-file library: a keyed archive of version 200 whose tree holds one feed, "feed.xml" in the
// folder of feeds beside it, or no feed.
void writeOldLibrary(const QString &path, bool withFeed = true)
{
    QDir().mkpath(QFileInfo(path).path());
    // The script gets the path as sys.argv[1] and the word "feed" or "none" as sys.argv[2]; with
    // "none" the root folder is written with an empty list of items.
    VLTest::runKeyedArchivePython(QStringLiteral(R"(
from keyed_archive import Obj, write
feed = Obj('VLFeed', {'title': 'News', 'feedAttributes': Obj('VLFeedAttributes', {'filename': 'feed.xml'})})
items = [feed] if sys.argv[2] == 'feed' else []
write(sys.argv[1], Obj('VLLibrary', {'libraryVersion': 200,
                                     'rootFolder': Obj('VLFolder', {'name': 'Feeds', 'items': items})}))
)"),
                                  {path, withFeed ? QStringLiteral("feed") : QStringLiteral("none")});
}

// The title and the file name used for it match the feed in writeOldLibrary(). Tests compare
// copies of this file byte for byte.
const QByteArray NewsFeed =
    "<rss version=\"2.0\"><channel><title>News</title><link>https://example.com/</link>"
    "<description>Daily</description></channel></rss>";

// A file that is missing or cannot be opened gives an empty array, so comparing with non-empty
// data also checks that the file exists.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The weblog manager, started right after the library loaded, heard of the feed pointed at a weblog.
bool launchedFully(const QJsonObject &result)
{
    // A key missing from the report reads as false or 0, so an empty report fails here at "window"
    // instead of passing by accident.
    return result.value("window").toBool() && !result.value("terminated").toBool() &&
           result.value("version").toInt() == 372 && result.value("weblogJobs").toInt() == 1;
}

// Ended at once: nothing after the failed step ran, and the exit status says why.
void expectEndedWithoutLibrary(const QJsonObject &result, int exitStatus)
{
    // "terminated" is checked as well because a missing exit status would read as 0, the same
    // value as a quit chosen by the user. The tests below expect 0 for such a quit and 1 when the
    // library could not be opened.
    EXPECT_TRUE(result.value("terminated").toBool());
    EXPECT_EQ(result.value("exitStatus").toInt(), exitStatus);
    EXPECT_FALSE(result.value("window").toBool());
    EXPECT_EQ(result.value("version").toInt(), 0);
    EXPECT_EQ(result.value("weblogJobs").toInt(), 0);
}

} // namespace

TEST(VLAppControllerLaunch, FreshInstallLoadsAnEmptyLibraryAtTheDefaultPathAndLogsItsVersion)
{
    const VLLaunchFixture fixture;
    // The first argument scripts the answers to alerts as button indexes, and "-" is passed where
    // no alert is expected. The second names the modifier keys held down.
    const QJsonObject result = fixture.launch("-", "none");
    EXPECT_TRUE(launchedFully(result));
    EXPECT_TRUE(VLLaunchFixture::alertMessages(result).isEmpty());
    // The library is a package, that is a folder, so a plain file at this path would be wrong.
    EXPECT_TRUE(QFileInfo(fixture.defaultLibraryPackage()).isDir());
    EXPECT_TRUE(result.value("runScheduledJobs").toBool());
    EXPECT_FALSE(result.value("skipRestore").toBool());
    const QString firstLine = result.value("log").toArray().first().toString();
    EXPECT_TRUE(firstLine.startsWith(QStringLiteral("Velmor "))) << firstLine.toStdString();
    EXPECT_TRUE(firstLine.contains(QStringLiteral("; "))) << firstLine.toStdString();
}

TEST(VLAppControllerLaunch, ASyncToolsCopyOfTheLibraryDataShowsTheConflictPanelFirst)
{
    VLLaunchFixture fixture;
    // The first launch makes the library whose data file is copied below; without it there would
    // be nothing to conflict with.
    ASSERT_TRUE(launchedFully(fixture.launch("-", "none")));
    const QString dataFile = fixture.defaultLibraryPackage() + QStringLiteral("/Library.vllibdata");
    const QString copy = fixture.defaultLibraryPackage() +
                         QStringLiteral("/Library.sync-conflict-20261218-101112-LAPTOP7.vllibdata");
    ASSERT_TRUE(QFile::copy(dataFile, copy));
    // Older than the data file, so the current version is the first row, the one the launch ticks.
    QFile copyFile(copy);
    // ReadWrite opens the copy without emptying it, which WriteOnly alone would do, and
    // setFileTime() needs an open file.
    ASSERT_TRUE(copyFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(copyFile.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
    copyFile.close();

    // Cancelling quits with status 0 before the library is loaded and leaves the copy in place.
    // The second launch below depends on that, since it must find the same conflict again.
    fixture.conflictPanelAnswer = QStringLiteral("cancel");
    const QJsonObject cancelled = fixture.launch("-", "none");
    EXPECT_EQ(cancelled.value("conflictRows").toInt(), 2);
    EXPECT_TRUE(cancelled.value("terminated").toBool());
    EXPECT_EQ(cancelled.value("exitStatus").toInt(), 0);
    EXPECT_FALSE(cancelled.value("window").toBool());
    EXPECT_FALSE(cancelled.value("libraryLoaded").toBool());
    EXPECT_TRUE(QFileInfo::exists(copy));

    // Keeping the ticked current version removes the other one and then launches as usual. The two
    // rows are the data file and its copy.
    fixture.conflictPanelAnswer = QStringLiteral("keep");
    const QJsonObject kept = fixture.launch("-", "none");
    EXPECT_EQ(kept.value("conflictRows").toInt(), 2);
    EXPECT_TRUE(launchedFully(kept));
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo::exists(dataFile));
}

TEST(VLAppControllerLaunch, HeldKeysAndTheirOptions)
{
    const struct
    {
        const char *name;
        const char *modifiers;
        QStringList options;
        // Expected result: the alert for choosing a library comes up. Held keys and command line
        // options add up, so "--safe" together with Alt turns it off.
        bool asksForLibrary;
        // Expected result: the launch skips scheduled jobs and the restoring of state, yet still
        // loads the library and shows the window.
        bool safe;
    } cases[] = {
        {"Alt", "alt", {}, true, false},
        {"--choose-library", "none", {"--choose-library"}, true, false},
        {"Ctrl+Shift", "ctrl+shift", {}, false, true},
        {"--safe", "none", {"--safe"}, false, true},
        // Alt with Ctrl is not the choice of library; Ctrl+Shift still holds.
        {"both options", "none", {"--choose-library", "--safe"}, false, true},
        {"Alt with Ctrl+Shift", "alt", {"--safe"}, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps the library and settings of one launch from reaching
        // the next.
        const VLLaunchFixture fixture;
        // "Open Default" when asked.
        const QJsonObject result = fixture.launch("1", c.modifiers, c.options);
        EXPECT_EQ(VLLaunchFixture::alertMessages(result).contains(ChooseLibrary), c.asksForLibrary);
        EXPECT_TRUE(launchedFully(result));
        // The two flags move in opposite directions: for "--safe" runScheduledJobs must be false
        // and skipRestore true, for "--choose-library" the reverse.
        EXPECT_EQ(result.value("runScheduledJobs").toBool(), !c.safe);
        EXPECT_EQ(result.value("skipRestore").toBool(), c.safe);
        // The array is searched for a whole entry, so the logged line has to match this text to
        // the letter.
        EXPECT_EQ(result.value("log").toArray().contains(
                      QStringLiteral("Skipping scheduled jobs because Command + Shift held down.")),
                  c.safe);
        // Waking from sleep would arm the scheduled jobs the launch left alone.
        EXPECT_EQ(result.value("log").toArray().contains(FollowsSleepAndWake), !c.safe);
    }
}

// The four launches share one fixture and build on each other. The custom location starts as
// Other.vllib, survives Quit and a cancelled picker, changes to Picked.vllib and is cleared by
// "Open Default".
TEST(VLAppControllerLaunch, ChooseLibraryAlertAnswers)
{
    const VLLaunchFixture fixture;
    const QString other = fixture.root + QStringLiteral("/Elsewhere/Other.vllib");
    // An empty folder is enough for a library: a launch on it is expected to succeed, as with
    // Picked.vllib below.
    QDir().mkpath(other);
    fixture.setDefault("VLCustomLibraryLocation", other);

    // "Quit" ends the launch before anything is loaded or made, as the user's choice: status 0.
    QJsonObject result = fixture.launch("2", "alt");
    expectEndedWithoutLibrary(result, 0);
    EXPECT_FALSE(QFileInfo::exists(fixture.defaultLibraryPackage()));
    // The order of the buttons checked here gives the answers their meaning: 0 is "Choose
    // Library…", 1 is "Open Default" and 2 is "Quit".
    const QJsonObject alert = result.value("alerts").toArray().first().toObject();
    EXPECT_EQ(alert.value("informative").toString(),
              "Velmor needs a library to continue. You can choose an existing library or open the default.");
    EXPECT_EQ(alert.value("buttons").toArray().toVariantList(),
              (QVariantList{QStringLiteral("Choose Library…"), QStringLiteral("Open Default"),
                            QStringLiteral("Quit")}));

    // "Choose Library…" with a cancelled picker keeps the library there was.
    result = fixture.launch("0", "alt");
    EXPECT_TRUE(launchedFully(result));
    EXPECT_EQ(result.value("custom").toString(), other);

    // "Choose Library…" takes the picked library.
    const QString picked = fixture.root + QStringLiteral("/Picked.vllib");
    QDir().mkpath(picked);
    // The fourth argument is the path the picker returns. The launch before left it out, which
    // stands for a cancelled picker.
    result = fixture.launch("0", "alt", {}, picked);
    EXPECT_TRUE(launchedFully(result));
    EXPECT_EQ(result.value("custom").toString(), picked);

    // "Open Default" forgets the custom location.
    result = fixture.launch("1", "alt");
    EXPECT_TRUE(launchedFully(result));
    EXPECT_TRUE(result.value("custom").toString().isEmpty());
    EXPECT_TRUE(QFileInfo(fixture.defaultLibraryPackage()).isDir());
}

TEST(VLAppControllerLaunch, OnlyASingleLibraryDocumentArgumentBecomesTheLibrary)
{
    const VLLaunchFixture fixture;
    const QString package = fixture.root + QStringLiteral("/Docs/Mine.vllib");
    QDir().mkpath(package);
    const QString feed = fixture.root + QStringLiteral("/Docs/feed.xml");
    writeFile(feed, "<rss/>");

    // The package is used up as the library: it becomes the custom location and does not appear
    // among the files to open. The launch also writes a data file into the folder, which was
    // empty.
    QJsonObject result = fixture.launch("-", "none", {package});
    EXPECT_TRUE(launchedFully(result));
    EXPECT_EQ(result.value("custom").toString(), package);
    EXPECT_TRUE(result.value("openFilenames").toArray().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(package + QStringLiteral("/Library.vllibdata")));

    // The launch above stored a custom location in its own fixture. A second fixture starts
    // without one, so an empty value below shows that the arguments were not taken as the library.
    const VLLaunchFixture other;
    // A feed file, a library that does not exist and two libraries at once all stay in the list of
    // files to open. The same package given twice counts as two arguments and is not merged, so
    // the sizes are 1, 1 and 2.
    for (const QStringList &arguments :
         {QStringList{feed}, QStringList{fixture.root + QStringLiteral("/Docs/Missing.vllib")},
          QStringList{package, package}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        result = other.launch("-", "none", arguments);
        EXPECT_TRUE(launchedFully(result));
        EXPECT_TRUE(result.value("custom").toString().isEmpty());
        EXPECT_EQ(result.value("openFilenames").toArray().size(), arguments.size());
    }
}

TEST(VLAppControllerLaunch, OnlyTheLastLinkOfTheLaunchIsOpenedOnceTheWindowIsUp)
{
    const QString twitterLine = QStringLiteral("Opening Twitter authorization URL.");
    const QString noFeed = QStringLiteral("No feed selected!");
    // In the first two cases the same links come in opposite order. With the Twitter link last its
    // log line appears and there is no alert; with the "title" link last the alert appears and the
    // log line does not. The link with its scheme in capitals brings neither, though it is not
    // taken for a file name either.
    const struct {
        QStringList links;
        bool twitter;
        bool noFeedAlert;
    } cases[] = {
        {{QStringLiteral("x-velmor:?title=A"), QStringLiteral("x-velmor-tw://callback?oauth_token=t")}, true, false},
        {{QStringLiteral("x-velmor-tw://callback?oauth_token=t"), QStringLiteral("x-velmor:?title=A")}, false, true},
        {{QStringLiteral("X-VELMOR:?title=A")}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.links.join(' ').toStdString());
        const VLLaunchFixture fixture;
        const QJsonObject result = fixture.launch("0", "none", c.links);
        EXPECT_TRUE(launchedFully(result));
        EXPECT_TRUE(result.value("openFilenames").toArray().isEmpty());
        EXPECT_EQ(result.value("log").toArray().contains(twitterLine), c.twitter);
        // The whole list is compared, so an alert from the earlier link would fail the test too.
        // Answer "0" closes the alert in the case that has one.
        EXPECT_EQ(VLLaunchFixture::alertMessages(result), c.noFeedAlert ? QStringList{noFeed} : QStringList{});
    }
}

TEST(VLAppControllerLaunch, AFailedLoadOfALibraryArgumentRestoresTheLocationBefore)
{
    const VLLaunchFixture fixture;
    const QString old = fixture.root + QStringLiteral("/Old/Velmor Library.vllibrary");
    // This is the helper's default text, not an archive, so the upgrade gets as far as reading the
    // file and fails there.
    writeFile(old);
    writeFile(fixture.root + QStringLiteral("/Old/Feeds/feed.xml"), "<rss/>");

    // Second-layout file opened, upgraded beside itself; its archive cannot be read, which ends the
    // launch: nothing is rebuilt in its place.
    const QJsonObject result = fixture.launch("0", "none", {old});
    expectEndedWithoutLibrary(result, 1);
    EXPECT_EQ(VLLaunchFixture::alertMessages(result), QStringList{OpeningError});
    EXPECT_EQ(result.value("alerts").toArray().first().toObject().value("informative").toString(),
              QStringLiteral("The library couldn't be opened."));
    // No custom location was stored before this launch, so going back to the one before means an
    // empty value, not the path of the argument.
    EXPECT_TRUE(result.value("custom").toString().isEmpty());
    EXPECT_EQ(contents(old), "old library");
    EXPECT_FALSE(QFileInfo::exists(fixture.root + QStringLiteral("/Old/Velmor Library.vllib")));
}

TEST(VLAppControllerLaunch, FirstLayoutIsCopiedIntoTheDefaultFolder)
{
    const VLLaunchFixture fixture;
    // In the first layout the library file has no extension and sits beside its Feeds folder,
    // below the home folder of the launch.
    const QString oldFolder = fixture.root + QStringLiteral("/home/Library/Velmor");
    writeOldLibrary(oldFolder + QStringLiteral("/Velmor Library"));
    writeFile(oldFolder + QStringLiteral("/Feeds/feed.xml"), NewsFeed);

    // The copy is loaded as a second-layout file and written in the package layout; the old folder stays.
    const QJsonObject result = fixture.launch("-", "none");
    EXPECT_TRUE(launchedFully(result));
    EXPECT_TRUE(VLLaunchFixture::alertMessages(result).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(fixture.defaultLibraryPackage() + QStringLiteral("/Library.vllibdata")));
    EXPECT_EQ(contents(fixture.defaultLibraryFolder() + QStringLiteral("/Feeds/feed.xml")), NewsFeed);
    EXPECT_TRUE(QFileInfo::exists(oldFolder + QStringLiteral("/Velmor Library")));
}

TEST(VLAppControllerLaunch, AFailedFirstLayoutCopyNeverMakesALibrary)
{
    // The answers are given in the order the alerts appear, separated by commas. "1,0" chooses
    // Continue in the upgrade alert and then closes the opening error, which ends with status 1;
    // "0" quits at the first alert with status 0.
    const struct
    {
        const char *name;
        const char *answers;
        int exitStatus;
        QStringList alerts;
    } cases[] = {
        {"Quit", "0", 0, {UpgradeError}},
        {"Continue", "1,0", 1, {UpgradeError, OpeningError}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const VLLaunchFixture fixture;
        const QString oldFolder = fixture.root + QStringLiteral("/home/Library/Velmor");
        writeFile(oldFolder + QStringLiteral("/Velmor Library"));
        writeFile(oldFolder + QStringLiteral("/Feeds/feed.xml"), "<rss/>");
        // A feeds folder already in the way makes the copy fail.
        writeFile(fixture.defaultLibraryFolder() + QStringLiteral("/Feeds/mine.xml"), "<rss/>");

        const QJsonObject result = fixture.launch(c.answers, "none");
        EXPECT_EQ(VLLaunchFixture::alertMessages(result), c.alerts);
        expectEndedWithoutLibrary(result, c.exitStatus);
        // Had a package been made here, the next launch would open it and pass over the old
        // library.
        EXPECT_FALSE(QFileInfo::exists(fixture.defaultLibraryPackage()));
        EXPECT_EQ(contents(oldFolder + QStringLiteral("/Velmor Library")), "old library");

        // The next launch still finds the old library to upgrade instead of an empty new one.
        EXPECT_EQ(VLLaunchFixture::alertMessages(fixture.launch("0", "none")), QStringList{UpgradeError});
    }
}

TEST(VLAppControllerLaunch, SecondLayoutInTheDefaultFolderIsUpgradedInPlace)
{
    const VLLaunchFixture fixture;
    const QString old = fixture.defaultLibraryFolder() + QStringLiteral("/Velmor Library.vllibrary");
    writeOldLibrary(old);
    writeFile(fixture.defaultLibraryFolder() + QStringLiteral("/Feeds/feed.xml"), NewsFeed);
    // The bytes are read before the launch, so that the comparison afterwards shows the upgrade
    // left the old file as it was.
    const QByteArray archive = contents(old);

    const QJsonObject result = fixture.launch("-", "none");
    EXPECT_TRUE(launchedFully(result));
    EXPECT_TRUE(VLLaunchFixture::alertMessages(result).isEmpty());
    EXPECT_TRUE(result.value("custom").toString().isEmpty());
    EXPECT_EQ(contents(old), archive);

    // The package as another program reads it: this version's layout, the feed in its tree and its record.
    const QString package = fixture.defaultLibraryPackage();
    const QJsonObject data = VLTest::readPropertyListWithPython(package + QStringLiteral("/Library.vllibdata"));
    // The archive was written with version 200, so 300 shows that the data was converted and not
    // just copied across.
    EXPECT_EQ(data.value("libraryVersion").toInt(), 300);
    const QJsonArray items = data.value("rootFolder").toObject().value("items").toArray();
    ASSERT_EQ(items.size(), 1);
    // The identifier in the tree also names the feed's folder under "Feed Data". Looking the
    // record up through it proves that both parts of the package agree.
    const QString feedIdentifier = items.first().toObject().value("libraryObjectIdentifier").toString();
    const QJsonObject record = VLTest::readPropertyListWithPython(
        package + QStringLiteral("/Feed Data/") + feedIdentifier + QStringLiteral(".vlfeed/Feed Attributes"));
    EXPECT_EQ(record.value("filename").toString(), QStringLiteral("feed.xml"));

    // The next launch opens the package.
    EXPECT_TRUE(launchedFully(fixture.launch("-", "none")));
}

TEST(VLAppControllerLaunch, SecondLayoutElsewhereIsCopiedIntoTheDefaultFolder)
{
    const struct
    {
        const char *name;
        // This one flag decides two things: whether the Feeds folder exists, and whether the
        // archive lists a feed.
        bool feedsBesideIt; // without them the copy fails
        const char *answers;
        QStringList alerts;
        bool launched;
    } cases[] = {
        {"copied", true, "-", {}, true},
        {"copy failed, Quit", false, "0", {UpgradeError}, false},
        {"copy failed, Continue", false, "1", {UpgradeError}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VLLaunchFixture fixture;
        const QString old = fixture.root + QStringLiteral("/Old/Velmor Library.vllibrary");
        // Without feeds beside it the library names none, so that the launch has no feed file to miss.
        writeOldLibrary(old, c.feedsBesideIt);
        const QByteArray archive = contents(old);
        if (c.feedsBesideIt)
            writeFile(fixture.root + QStringLiteral("/Old/Feeds/feed.xml"), NewsFeed);
        // Tells the launch where the old file lies, since it is outside the default folder and not
        // given as an argument.
        fixture.secondLayoutLibrary = old;
        const QString copy = fixture.defaultLibraryFolder() + QStringLiteral("/Velmor Library.vllibrary");
        // The trash lies inside the fixture's own root, so the test can look for the file there.
        const QString trashedCopy =
            fixture.root + QStringLiteral("/data/Trash/files/Velmor Library.vllibrary");

        const QJsonObject result = fixture.launch(c.answers, "none");
        EXPECT_EQ(VLLaunchFixture::alertMessages(result), c.alerts);
        EXPECT_EQ(contents(old), archive);
        // The branches follow the three cases: Quit ends with status 0 and no package, a good copy
        // is upgraded in the default folder, and Continue after a failed copy uses the old
        // location. The old file keeps its bytes in each of them.
        if (!c.launched) {
            expectEndedWithoutLibrary(result, 0);
            EXPECT_FALSE(QFileInfo::exists(fixture.defaultLibraryPackage()));
        } else if (c.feedsBesideIt) {
            // Upgraded in the default folder; the copy it was made from goes to the Trash.
            EXPECT_TRUE(launchedFully(result));
            EXPECT_TRUE(result.value("custom").toString().isEmpty());
            EXPECT_TRUE(QFileInfo(fixture.defaultLibraryPackage()).isDir());
            EXPECT_EQ(contents(fixture.defaultLibraryFolder() + QStringLiteral("/Feeds/feed.xml")), NewsFeed);
            EXPECT_FALSE(QFileInfo::exists(copy));
            EXPECT_EQ(contents(trashedCopy), archive);
        } else {
            // Goes on with the old file where it lies, upgraded beside it; nothing goes to the Trash.
            EXPECT_TRUE(launchedFully(result));
            // The package beside the old file becomes the custom location, because the library now
            // lives outside the default folder.
            EXPECT_EQ(result.value("custom").toString(),
                      fixture.root + QStringLiteral("/Old/Velmor Library.vllib"));
            EXPECT_FALSE(QFileInfo::exists(fixture.defaultLibraryPackage()));
            EXPECT_FALSE(QFileInfo::exists(trashedCopy));
        }
    }
}

TEST(VLAppController, StoredVersionsOneTo219TurnAutomaticDownloadingOff)
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    const struct
    {
        // An invalid QVariant means that no version is stored. The other values sit at the edges
        // of the range: 0 and 220 leave downloading on, 1 and 219 turn it off.
        QVariant stored;
        bool downloads;
    } cases[] = {{QVariant(), true}, {0, true}, {1, false}, {219, false}, {220, true}, {372, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        if (c.stored.isValid())
            defaults.setObject(c.stored, QStringLiteral("VelmorVersion"));
        else
            defaults.removeObjectForKey(QStringLiteral("VelmorVersion"));
        // Set back to true for each case; otherwise the false left by version 219 would make the
        // case of 220 fail. Both values must be stored before awakeFromNib(), after which the
        // result is read.
        defaults.setObject(true, VLSoftwareUpdater::AutomaticallyDownloadsKey);
        VLAppController controller(VLLaunchArguments{});
        controller.awakeFromNib();
        EXPECT_EQ(controller.softwareUpdater()->automaticallyDownloadsUpdates(), c.downloads);
    }
    // These are the standard defaults of the test program, so both keys are removed for the tests
    // that run after this one.
    defaults.removeObjectForKey(QStringLiteral("VelmorVersion"));
    defaults.removeObjectForKey(VLSoftwareUpdater::AutomaticallyDownloadsKey);
}
