// The File menu's library commands, each run in a launched program of its own (the library manager and the
// user defaults are per process); consecutive runs share the fixture's folders.
#include "app/VLAppController.h"
#include "app/VLLibraryPicker.h"
#include "controls/VLOpenPanel.h"
#include "librarywindow/VLLibraryController.h"
#include "librarywindow/VLMainMenuBar.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLAlert.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"

#include "VLLaunchChild.h"
#include "VLTestChild.h"
#include "VLTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QString CannotOpen = QStringLiteral("Cannot open the library.");

// A folder at the path has to go first, because a file cannot be opened for writing where a folder
// stands. The parent folder must exist already, as nothing here makes it.
void replaceWithFile(const QString &path)
{
    QDir(path).removeRecursively();
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("not a library");
}

// Arguments: the alert answers ("0,1"; "-" for none), the command, the path it is given or the panels answer
// ("-" for none), and a library to spoil while the first "Cannot open the library." alert is up ("-").
int runLibraryLocation(const QStringList &arguments)
{
    // "0,1" becomes two answers, used up in the order the alerts appear.
    QStringList answers = arguments.at(0) == QLatin1String("-") ? QStringList() : arguments.at(0).split(',');
    const QString command = arguments.at(1);
    const QString path = arguments.at(2) == QLatin1String("-") ? QString() : arguments.at(2);
    QString toSpoil = arguments.at(3) == QLatin1String("-") ? QString() : arguments.at(3);
    QStringList alerts;
    // The presenters are in place before the controller exists, so alerts during the launch are
    // answered and recorded too. They borrow this function's locals and must not be called after
    // it returns.
    VLAlert::setPresenter([&](const VLAlert &alert) {
        alerts.append(alert.messageText);
        // The exchange empties toSpoil, so only the first such alert spoils the library. That
        // happens after the failed opening and before the program tries the next library.
        if (alert.messageText == CannotOpen && !toSpoil.isEmpty())
            replaceWithFile(std::exchange(toSpoil, QString()));
        // Once the script has run out, every alert gets 0, the first button. A run with "-"
        // therefore confirms whatever it is asked.
        return answers.isEmpty() ? 0 : answers.takeFirst().toInt();
    });
    QStringList panelMessages;
    VLOpenPanel::setPresenter([&](const VLOpenPanel::Request &request, VLOpenPanel::Completion completion) {
        // Message and suggested name are joined into one string, as in "Choose where to save the
        // new library.|Velmor Library", so a test checks both at once.
        panelMessages.append(request.message + u'|' + request.fileName);
        completion(path);
    });
    // The picker answers at once with the same path as the open panel, but only its title is
    // recorded.
    VLLibraryPicker::setPresenter([&](const QString &title, const QString &, const QString &) {
        panelMessages.append(title);
        return path;
    });

    // Starts before the controller is built, so the lines logged by the launch itself are captured
    // as well.
    VLLogCapture log;
    VLAppController controller(VLLaunchArguments{});
    // An exit requested through this handler does nothing, so the child lives on to print its
    // result.
    controller.setExitHandler([](int) {});
    controller.applicationDidFinishLaunching();
    // The pointer turns null when this window controller is destroyed. Comparing plain addresses
    // instead could miss a replacement that was built at the same address.
    const QPointer<VLLibraryController> firstWindow = controller.libraryController();
    const bool offeredDefaultBefore =
        firstWindow && firstWindow->mainMenuBar()->validateAction("openDefaultLibrary");

    // "-" runs no command, which leaves a plain launch. A name not listed here is taken as the
    // object name of a menu action and has to exist in the menu bar, since the found action is
    // triggered unchecked.
    if (command == QLatin1String("switch"))
        controller.switchToLibraryAtURL(QUrl::fromLocalFile(path));
    else if (command == QLatin1String("switchAsFolder"))
        controller.switchToLibraryAtURL(QUrl::fromLocalFile(path + u'/'));
    else if (command == QLatin1String("openFile"))
        controller.openFiles({path});
    else if (command == QLatin1String("move"))
        controller.moveLibraryToURL(QUrl::fromLocalFile(path));
    else if (command != QLatin1String("-") && controller.libraryController())
        controller.libraryController()->mainMenuBar()->findChild<QAction *>(command)->trigger();
    // Gives queued work, such as a deferred deletion, time to run before the state is read.
    VLTest::spinEventLoop(std::chrono::milliseconds(50));

    VLLibraryManager &manager = VLLibraryManager::sharedManager();
    const auto library = manager.library();
    const VLLibraryController *window = controller.libraryController();
    // "feeds" is -1 without a library or root folder, which keeps that apart from the 0 of an
    // empty library. "newWindow" needs a window now and the first one gone, so it is also true
    // when the launch had shown none. The two offered values come from different menu actions:
    // opening the default library before the command, storing the library there after it.
    const QJsonObject result{
        {"alerts", QJsonArray::fromStringList(alerts)},
        {"panels", QJsonArray::fromStringList(panelMessages)},
        {"libraryLoaded", manager.isLibraryLoaded()},
        {"library", manager.libraryFilePath()},
        {"custom",
         VLUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("VLCustomLibraryLocation"))},
        {"feeds", library && library->rootFolder() ? int(library->rootFolder()->allFeeds().size()) : -1},
        {"window", window && window->isVisible()},
        {"newWindow", window && !firstWindow},
        {"offeredDefaultBefore", offeredDefaultBefore},
        {"offeredDefaultAfter",
         window && window->mainMenuBar()->validateAction("storeLibraryInDefaultLocation")},
        {"rebuildPending", controller.rebuildLibraryOnLoad()},
        {"log", QJsonArray::fromStringList(log.lines())},
    };
    // Compact JSON contains no line breaks, so the result is a single line that run() can find
    // after the last newline.
    QTextStream(stdout) << QJsonDocument(result).toJson(QJsonDocument::Compact);
    return 0;
}

// run() starts the test program with "--child" and this name, followed by the four arguments.
VL_TEST_CHILD(libraryLocation, runLibraryLocation);

// Each run() is a fresh process, but the folders belong to the fixture object. What one run
// stores, such as the custom location, the next run in the same test loads, while another test
// starts with new folders.
class VLLibraryLocationTest : public ::testing::Test
{
protected:
    // Blocks until the child ends, for at most 60 seconds. A timeout or a nonzero exit code is
    // recorded as a failure and gives an empty object, whose lookups then read as false, 0 or
    // empty, so the test goes on instead of stopping.
    QJsonObject run(const QString &answers, const QString &command, const QString &path = QStringLiteral("-"),
                    const QString &toSpoil = QStringLiteral("-")) const
    {
        QProcess process;
        process.setProcessEnvironment(fixture.environment());
        process.start(
            VLTest::testProgramPath(),
            {QStringLiteral("--child"), QStringLiteral("libraryLocation"), answers, command, path, toSpoil});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            ADD_FAILURE() << "child failed: " << process.readAllStandardError().toStdString();
            return {};
        }
        // Skips whatever else was printed before the result line. With no newline at all,
        // lastIndexOf() gives -1 and the text is taken from 0, that is, whole.
        const QByteArray output = process.readAllStandardOutput();
        return QJsonDocument::fromJson(output.mid(output.lastIndexOf('\n') + 1)).object();
    }

    // A missing key gives an empty list, just like an empty array.
    static QStringList strings(const QJsonObject &result, const char *key)
    {
        QStringList list;
        for (const QJsonValue &value : result.value(QLatin1String(key)).toArray())
            list.append(value.toString());
        return list;
    }

    // Makes the missing parent folders first. The title goes into the XML as it is, so it must not
    // contain characters such as "<" or "&".
    static void writeFeed(const QString &path, const char *title)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("<rss version=\"2.0\"><channel><title>") + title +
                   "</title><link>https://example.com/</link><description>D</description></channel></rss>");
    }

    // Feed files are kept in the library folder next to the package, not inside it, so a move has
    // to carry both.
    QString defaultFeeds() const { return fixture.defaultLibraryFolder() + QStringLiteral("/Feeds"); }

    VLLaunchFixture fixture;
    // Outside the child's user folders, and deleted together with the test object.
    QTemporaryDir elsewhere;
};

} // namespace

TEST_F(VLLibraryLocationTest, ANewLibraryIsAPackageNamedLikeItsNewFolder)
{
    // Neither "Documents" nor "Podcasts" exists yet, so the command has to make both levels.
    const QString folder = elsewhere.path() + QStringLiteral("/Documents/Podcasts");
    const QJsonObject result = run("-", "createNewLibrary", folder);
    EXPECT_EQ(strings(result, "panels"), QStringList{"Choose where to save the new library.|Velmor Library"});
    // The folder's last part names the package: ".../Podcasts" gives
    // ".../Podcasts/Podcasts.vllib".
    const QString package = folder + QStringLiteral("/Podcasts.vllib");
    EXPECT_TRUE(QFileInfo(package + QStringLiteral("/Library.vllibdata")).isFile());
    EXPECT_EQ(result.value("custom").toString(), package);
    EXPECT_TRUE(result.value("libraryLoaded").toBool());
    EXPECT_TRUE(result.value("window").toBool());
    EXPECT_TRUE(result.value("newWindow").toBool());
    // The default library is offered again only now that the library lies elsewhere.
    EXPECT_FALSE(result.value("offeredDefaultBefore").toBool());
    EXPECT_TRUE(result.value("offeredDefaultAfter").toBool());
    EXPECT_TRUE(strings(result, "alerts").isEmpty());

    // The default library is opened again from the menu.
    const QJsonObject back = run("-", "openDefaultLibrary");
    EXPECT_TRUE(back.value("offeredDefaultBefore").toBool());
    EXPECT_EQ(back.value("library").toString(), fixture.defaultLibraryPackage());
    // An empty custom location stands for the default library, so going back must clear the
    // setting rather than store the default path.
    EXPECT_EQ(back.value("custom").toString(), QString());
    EXPECT_TRUE(back.value("libraryLoaded").toBool());
}

TEST_F(VLLibraryLocationTest, TheSameLinkDoesNothingButTheSameFolderWrittenAsAFolderReopens)
{
    const QJsonObject same = run("-", "switch", fixture.defaultLibraryPackage());
    EXPECT_FALSE(same.value("newWindow").toBool());
    EXPECT_TRUE(same.value("libraryLoaded").toBool());

    // The path is the same but for a trailing slash, which makes it a different URL, and that is
    // enough to close and reopen the library.
    const QJsonObject folder = run("-", "switchAsFolder", fixture.defaultLibraryPackage());
    EXPECT_TRUE(folder.value("newWindow").toBool());
    EXPECT_TRUE(folder.value("libraryLoaded").toBool());
    EXPECT_TRUE(strings(folder, "alerts").isEmpty());
}

TEST_F(VLLibraryLocationTest, MovingElsewhereStoresThePackageAndMovingBackNamesItAsTheDefault)
{
    // A launch without a command creates the default library. It has ended before the feed file is
    // written, so no running program sees the folder change.
    run("-", "-");
    writeFeed(defaultFeeds() + QStringLiteral("/show.xml"), "Show");
    const QString target = elsewhere.path() + QStringLiteral("/Shared");
    const QJsonObject moved = run("-", "moveLibrary", target);
    EXPECT_EQ(strings(moved, "panels"),
              QStringList{"Choose where to move the library folder:|Velmor Library"});
    // The move follows the naming rule of a new library: "Shared" gives "Shared/Shared.vllib",
    // whatever the package was called before.
    EXPECT_EQ(moved.value("custom").toString(), target + QStringLiteral("/Shared.vllib"));
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/Shared.vllib/Library.vllibdata")).isFile());
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/Feeds/show.xml")).isFile());
    EXPECT_FALSE(QFileInfo::exists(fixture.defaultLibraryPackage()));
    EXPECT_FALSE(QFileInfo::exists(defaultFeeds()));
    EXPECT_TRUE(moved.value("libraryLoaded").toBool());
    EXPECT_TRUE(moved.value("newWindow").toBool());

    // "Cancel" keeps it where it is; "Move" brings it back under the default name.
    const QJsonObject cancelled = run("1", "storeLibraryInDefaultLocation");
    EXPECT_EQ(cancelled.value("custom").toString(), target + QStringLiteral("/Shared.vllib"));
    EXPECT_FALSE(cancelled.value("newWindow").toBool());
    const QJsonObject back = run("0", "storeLibraryInDefaultLocation");
    EXPECT_EQ(strings(back, "alerts"),
              QStringList{"Are you sure you want to move the library to the default location?"});
    EXPECT_EQ(back.value("custom").toString(), QString());
    // The package does not keep the name "Shared" on the way back; it takes the default package's
    // path.
    EXPECT_EQ(back.value("library").toString(), fixture.defaultLibraryPackage());
    EXPECT_TRUE(QFileInfo(defaultFeeds() + QStringLiteral("/show.xml")).isFile());
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Shared.vllib")));
    EXPECT_TRUE(back.value("libraryLoaded").toBool());
}

TEST_F(VLLibraryLocationTest, AFolderHoldingFeedsIsRefusedBeforeAnythingCloses)
{
    run("-", "-");
    const QString target = elsewhere.path() + QStringLiteral("/Taken");
    // One feed in the target is enough for the refusal; the target needs no package of its own.
    writeFeed(target + QStringLiteral("/Feeds/theirs.xml"), "Theirs");
    const QJsonObject result = run("-", "move", target);
    EXPECT_EQ(strings(result, "alerts"), QStringList{"Cannot move the library."});
    // The first window is still there, which shows that the check came before the library was
    // closed.
    EXPECT_FALSE(result.value("newWindow").toBool());
    EXPECT_TRUE(result.value("libraryLoaded").toBool());
    EXPECT_TRUE(QFileInfo(fixture.defaultLibraryPackage()).isDir());
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Taken.vllib")));
}

TEST_F(VLLibraryLocationTest, ATargetThatCannotBeMadeReopensTheLibraryWhereItWas)
{
    run("-", "-");
    // A file stands where a folder of the target's path would have to be made.
    const QString blocker = elsewhere.path() + QStringLiteral("/file");
    replaceWithFile(blocker);
    // The target's parent is a plain file, so making the folder fails whatever the permissions
    // are.
    const QJsonObject result = run("-", "move", blocker + QStringLiteral("/Library"));
    EXPECT_EQ(
        strings(result, "alerts"),
        QStringList{"Cannot move the library, because a problem occurred creating the new library folder."});
    EXPECT_TRUE(result.value("libraryLoaded").toBool());
    EXPECT_TRUE(result.value("window").toBool());
    // Unlike a refused target, this failure comes after the library was closed, so the window is a
    // new one although the library lies where it did.
    EXPECT_TRUE(result.value("newWindow").toBool());
    EXPECT_EQ(result.value("library").toString(), fixture.defaultLibraryPackage());
}

TEST_F(VLLibraryLocationTest, AMoveOntoAnotherFileSystemLosesNothingAndKeepsLinks)
{
    // Moving between file systems cannot be done by renaming; the files have to be copied and then
    // removed. Qt replaces the X's to get an unused folder name.
    QTemporaryDir memory(QStringLiteral("/dev/shm/velmor-move-XXXXXX"));
    struct stat here
    {
    }, there{};
    // Equal device numbers mean both folders lie on one file system, where this test would prove
    // nothing. The folder's validity is tested first, because its path is of no use otherwise.
    if (!memory.isValid() || ::stat(QFile::encodeName(elsewhere.path()).constData(), &here) != 0 ||
        ::stat(QFile::encodeName(memory.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    run("-", "-");
    writeFeed(defaultFeeds() + QStringLiteral("/Talks/talk.xml"), "Talk");
    const QString outside = elsewhere.path() + QStringLiteral("/outside.xml");
    writeFeed(outside, "Outside");
    // The link's text is relative to the folder it lies in. After the move it has to lead to the
    // copy in the new Feeds folder, not back to the removed source.
    ASSERT_TRUE(
        QFile::link(QStringLiteral("Talks/talk.xml"), defaultFeeds() + QStringLiteral("/relative.xml")));
    // An absolute link to a file outside the library has to keep its target, and the file must be
    // neither moved nor deleted.
    ASSERT_TRUE(QFile::link(outside, defaultFeeds() + QStringLiteral("/absolute.xml")));

    const QString target = memory.path() + QStringLiteral("/Away");
    const QJsonObject result = run("-", "move", target);
    EXPECT_TRUE(strings(result, "alerts").isEmpty()) << strings(result, "alerts").join(u'\n').toStdString();
    EXPECT_TRUE(result.value("libraryLoaded").toBool());
    EXPECT_EQ(result.value("custom").toString(), target + QStringLiteral("/Away.vllib"));
    const QString feeds = target + QStringLiteral("/Feeds");
    EXPECT_TRUE(QFileInfo(feeds + QStringLiteral("/Talks/talk.xml")).isFile());
    EXPECT_EQ(QFileInfo(feeds + QStringLiteral("/relative.xml")).symLinkTarget(),
              feeds + QStringLiteral("/Talks/talk.xml"));
    EXPECT_EQ(QFileInfo(feeds + QStringLiteral("/absolute.xml")).symLinkTarget(), outside);
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/Away.vllib/Library.vllibdata")).isFile());
    // The sources went only after the whole copy; what a link named outside stays.
    EXPECT_FALSE(QFileInfo::exists(fixture.defaultLibraryPackage()));
    EXPECT_FALSE(QFileInfo::exists(defaultFeeds()));
    EXPECT_TRUE(QFileInfo(outside).isFile());
}

TEST_F(VLLibraryLocationTest, RebuildOnTheSameLinkRebuildsFromTheFeedFiles)
{
    run("-", "-");
    writeFeed(defaultFeeds() + QStringLiteral("/one.xml"), "One");
    writeFeed(defaultFeeds() + QStringLiteral("/Sub/two.xml"), "Two");

    const QJsonObject cancelled = run("1", "rebuildLibrary");
    // Two feed files lie on the disk, yet the library has none: a launch alone does not take them
    // in, only the rebuild does.
    EXPECT_EQ(cancelled.value("feeds").toInt(), 0);
    EXPECT_FALSE(cancelled.value("rebuildPending").toBool());

    const QJsonObject result = run("0", "rebuildLibrary");
    EXPECT_EQ(strings(result, "alerts"), QStringList{"Are you sure you want to rebuild the library?"});
    // Counts "Sub/two.xml" too, so the rebuild looks into subfolders.
    EXPECT_EQ(result.value("feeds").toInt(), 2);
    EXPECT_TRUE(result.value("newWindow").toBool());
    // The request to rebuild must be used up by the reopening; left standing, it would apply to
    // the next library loaded.
    EXPECT_FALSE(result.value("rebuildPending").toBool());
    EXPECT_TRUE(strings(result, "log").filter(QStringLiteral("Couldn't save")).isEmpty())
        << strings(result, "log").join(u'\n').toStdString();
}

TEST_F(VLLibraryLocationTest, AFailedSwitchGoesBackThenToTheDefaultLibraryOnce)
{
    // A package name taken by a plain file cannot be opened.
    const QString broken = elsewhere.path() + QStringLiteral("/Broken.vllib");
    replaceWithFile(broken);
    const QJsonObject back = run("-", "switch", broken);
    // One alert only: the library that was open before the switch opens again without trouble.
    EXPECT_EQ(strings(back, "alerts"), QStringList{CannotOpen});
    EXPECT_TRUE(back.value("libraryLoaded").toBool());
    EXPECT_EQ(back.value("library").toString(), fixture.defaultLibraryPackage());

    // The library to go back to is spoilt meanwhile: the default one opens instead, and nothing repeats.
    const QString first = elsewhere.path() + QStringLiteral("/First");
    // This has to succeed, because the next run relies on "First" being the library it starts with
    // and goes back to.
    ASSERT_EQ(run("-", "createNewLibrary", first).value("custom").toString(),
              first + QStringLiteral("/First.vllib"));
    // The run starts in "First" and switches to "Broken", which fails with the first alert. During
    // that alert "First.vllib" is turned into a plain file, so going back fails with the second
    // alert. The default library then opens and the custom location is cleared.
    const QJsonObject fallback = run("-", "switch", broken, first + QStringLiteral("/First.vllib"));
    EXPECT_EQ(strings(fallback, "alerts"), (QStringList{CannotOpen, CannotOpen}));
    EXPECT_TRUE(fallback.value("libraryLoaded").toBool());
    EXPECT_EQ(fallback.value("library").toString(), fixture.defaultLibraryPackage());
    EXPECT_EQ(fallback.value("custom").toString(), QString());
}

TEST_F(VLLibraryLocationTest, ALibraryHandedOverWhileRunningOpensOnlyOnceConfirmed)
{
    const QString package = elsewhere.path() + QStringLiteral("/Theirs.vllib");
    // An empty folder with the package suffix is enough; it opens as a library once confirmed.
    QDir().mkpath(package);
    const QJsonObject cancelled = run("1", "openFile", package);
    EXPECT_EQ(strings(cancelled, "alerts"),
              QStringList{QStringLiteral("Open the library at \"%1\"?").arg(package)});
    // After "Cancel" the running library must not even have been closed.
    EXPECT_FALSE(cancelled.value("newWindow").toBool());
    EXPECT_EQ(cancelled.value("library").toString(), fixture.defaultLibraryPackage());

    const QJsonObject opened = run("0", "openFile", package);
    EXPECT_TRUE(opened.value("newWindow").toBool());
    EXPECT_EQ(opened.value("custom").toString(), package);
    EXPECT_TRUE(opened.value("libraryLoaded").toBool());
}
