/*
 * Checks which paths the library manager answers for the library package, the folders in and
 * beside it, and the folders that belong to this computer. A custom location comes from the
 * process-wide user defaults, so the fixture clears that setting before and after each test. The
 * location is normally judged anew when asked for, and a LocationScope holds one answer for its
 * thread. Other tests put plain files where folders belong, or look for a library in an older
 * layout.
 */
#include "VLTestSupport.h"

#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

namespace {

const QString CustomLibraryLocationKey = QStringLiteral("VLCustomLibraryLocation");

// This fixture does not replace XDG_DATA_HOME, so the tests here share one application-support
// folder and have to remove what would disturb one another.
QString applicationSupportFolder()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Velmor");
}

// The contents do not matter; the file is there to occupy a path at which a folder or an older
// library is looked for.
void writePathsFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
}

class VLLibraryManagerPaths : public ::testing::Test
{
protected:
    // Cleared beforehand too, because a location left by another test in this process would change
    // what counts as the default answer.
    void SetUp() override { defaults().removeObjectForKey(CustomLibraryLocationKey); }
    void TearDown() override { defaults().removeObjectForKey(CustomLibraryLocationKey); }

    static VLUserDefaults &defaults() { return VLUserDefaults::standardUserDefaults(); }

    VLLibraryManager &m_manager = VLLibraryManager::sharedManager();
};

} // namespace

TEST(VLLibraryManager, IsOnePerProcess)
{
    EXPECT_EQ(&VLLibraryManager::sharedManager(), &VLLibraryManager::sharedManager());
}

TEST_F(VLLibraryManagerPaths, DefaultLibraryLiesInTheApplicationSupportFolder)
{
    const QString folder = applicationSupportFolder();
    const QString package = folder + QStringLiteral("/Velmor Library.vllib");

    EXPECT_EQ(m_manager.defaultLibraryFolderPath(), folder);
    EXPECT_EQ(m_manager.defaultLibraryFilename(), QStringLiteral("Velmor Library.vllib"));
    EXPECT_EQ(m_manager.defaultLibraryFilePath(), package);
    EXPECT_EQ(m_manager.libraryFilePath(), package);
    EXPECT_EQ(m_manager.libraryFolderPath(), folder);
    EXPECT_TRUE(m_manager.libraryIsInDefaultLocation());
    EXPECT_EQ(m_manager.libraryDataFilePath(), package + QStringLiteral("/Library.vllibdata"));
    EXPECT_EQ(m_manager.devicesFolderPath(), package + QStringLiteral("/Devices"));
    EXPECT_EQ(m_manager.feedDataFolderPath(), package + QStringLiteral("/Feed Data"));
    // Feeds lie beside the package, whereas Devices and Feed Data lie inside it. With a custom
    // location they move along with the package's parent folder.
    EXPECT_EQ(m_manager.feedsFolderPath(), folder + QStringLiteral("/Feeds"));
    // This path hangs on the home folder and not on XDG_DATA_HOME.
    EXPECT_EQ(m_manager.version1LibraryFolderPath(), QDir::homePath() + QStringLiteral("/Library/Velmor"));
}

TEST_F(VLLibraryManagerPaths, UnusableCustomLocationIsForgotten)
{
    const QString folder = VLTest::makeTemporaryFolder();
    writePathsFile(folder + QStringLiteral("/file"));

    // The first two locations have no folder to hold the package. The third would work but merely
    // repeats the default, so it is not kept as a custom one.
    const struct
    {
        const char *name;
        QString location;
    } cases[] = {
        {"parent missing", folder + QStringLiteral("/missing/Mine.vllib")},
        {"parent is a file", folder + QStringLiteral("/file/Mine.vllib")},
        {"the default path", applicationSupportFolder() + QStringLiteral("/Velmor Library.vllib")},
        {"empty", QString(QLatin1String(""))},
    };
    for (const auto &c : cases) {
        defaults().setObject(c.location, CustomLibraryLocationKey);
        // Asking for the path is what drops the setting, so this line has to come before the check
        // that the setting is gone.
        EXPECT_EQ(m_manager.libraryFilePath(), m_manager.defaultLibraryFilePath()) << c.name;
        EXPECT_FALSE(defaults().objectForKey(CustomLibraryLocationKey).isValid()) << c.name;
    }
}

TEST_F(VLLibraryManagerPaths, UsableCustomLocationIsAnsweredWithItsFeedsBesideIt)
{
    // The package itself need not exist yet; loading makes it.
    const QString folder = VLTest::makeTemporaryFolder();
    const QString package = folder + QStringLiteral("/Shared Library.vllib");
    defaults().setObject(package, CustomLibraryLocationKey);

    EXPECT_EQ(m_manager.libraryFilePath(), package);
    EXPECT_FALSE(m_manager.libraryIsInDefaultLocation());
    EXPECT_EQ(m_manager.libraryFolderPath(), folder);
    EXPECT_EQ(m_manager.libraryDataFilePath(), package + QStringLiteral("/Library.vllibdata"));
    EXPECT_EQ(m_manager.feedsFolderPath(), folder + QStringLiteral("/Feeds"));
    // Asking has not dropped the setting, in contrast to the unusable locations above.
    EXPECT_EQ(defaults().stringForKey(CustomLibraryLocationKey), package);
}

TEST_F(VLLibraryManagerPaths, LocationScopeKeepsOneAnswerForItsOwnThreadWhileItLasts)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString package = folder + QStringLiteral("/Shared Library.vllib");
    defaults().setObject(package, CustomLibraryLocationKey);
    // The thread is joined at once, so the path is complete before it is returned and the
    // references it captures are still valid.
    const auto pathOnAnotherThread = [this] {
        QString path;
        std::thread([&] { path = m_manager.libraryFilePath(); }).join();
        return path;
    };
    {
        const VLLibraryManager::LocationScope scope;
        EXPECT_EQ(m_manager.libraryFilePath(), package);
        // From here on the stored location is unusable, and a fresh look would give the default.
        // What is still answered within the scope is the answer it holds.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        {
            // Ends at the next brace, while the outer scope goes on. If an inner scope's end
            // released the answer, the next question would already give the default.
            const VLLibraryManager::LocationScope inner;
        }
        EXPECT_EQ(m_manager.libraryFilePath(), package) << "an inner scope ends nothing";
        EXPECT_EQ(m_manager.feedsFolderPath(), folder + QStringLiteral("/Feeds"));
        // The other thread has no scope, so it judges the location afresh and falls back to the
        // default.
        EXPECT_EQ(pathOnAnotherThread(), m_manager.defaultLibraryFilePath());
    }
    // Once the scope is over, the folder's removal is noticed.
    EXPECT_EQ(m_manager.libraryFilePath(), m_manager.defaultLibraryFilePath());
}

TEST_F(VLLibraryManagerPaths, ComputerFoldersAreMadeWhenMissing)
{
    const QString folder = applicationSupportFolder();
    // An earlier test may have made these folders, and finding them in place would not show that
    // asking makes them.
    for (const char *name : {"Settings", "Autosave", "Scripts"})
        QDir(folder + QLatin1Char('/') + QLatin1String(name)).removeRecursively();

    VLLogCapture capture;
    EXPECT_EQ(m_manager.globalSettingsPath(), folder + QStringLiteral("/Settings"));
    EXPECT_EQ(m_manager.autosavePath(), folder + QStringLiteral("/Autosave"));
    EXPECT_EQ(m_manager.userScriptsFolderURL(), QUrl::fromLocalFile(folder + QStringLiteral("/Scripts")));
    for (const char *name : {"Settings", "Autosave", "Scripts"})
        EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + QLatin1String(name)).isDir()) << name;
    EXPECT_TRUE(capture.lines().isEmpty());
    // Asking again finds them in place.
    EXPECT_EQ(m_manager.globalSettingsPath(), folder + QStringLiteral("/Settings"));
}

TEST_F(VLLibraryManagerPaths, ComputerFolderBlockedByAFileIsLogged)
{
    const QString folder = applicationSupportFolder();
    const struct
    {
        const char *name;
        // The scripts folder is answered as a URL and the other two as strings, so each question
        // is wrapped to give a string.
        std::function<QString()> ask;
        // Settings and Autosave give their path even when the folder could not be made, while
        // Scripts gives nothing, which arrives here as an empty string.
        bool answeredAnyway;
        const char *logPrefix;
    } cases[] = {
        {"Settings", [&] { return m_manager.globalSettingsPath(); }, true, "Cannot create settings folder: "},
        {"Autosave", [&] { return m_manager.autosavePath(); }, true, "Cannot create autosave folder: "},
        {"Scripts", [&] { return m_manager.userScriptsFolderURL().toLocalFile(); }, false,
         "Error creating import scripts path: "},
    };
    for (const auto &c : cases) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.name);
        // A folder of that name would keep the file from being opened for writing, so it has to go
        // first.
        QDir(path).removeRecursively();
        writePathsFile(path);

        // A new capture for each case makes the count of one line apply to that case alone.
        VLLogCapture capture;
        EXPECT_EQ(c.ask(), c.answeredAnyway ? path : QString()) << c.name;
        ASSERT_EQ(capture.lines().size(), 1) << c.name;
        EXPECT_TRUE(capture.lines().constFirst().startsWith(QLatin1String(c.logPrefix)))
            << capture.lines().constFirst().toStdString();
        // The file would otherwise keep later tests from getting the folder.
        QFile::remove(path);
    }
}

TEST_F(VLLibraryManagerPaths, SecondLayoutLibraryIsLookedForInTheApplicationSupportFolder)
{
    const QString candidate = applicationSupportFolder() + QStringLiteral("/Velmor Library.vllibrary");
    QFile::remove(candidate);

    // Starts as the opposite of what is expected, and again before the second half, so an answer
    // that was never written would be noticed.
    bool copyToDefaultFolder = false;
    EXPECT_EQ(m_manager.version2LibraryPath(&copyToDefaultFolder), candidate);
    EXPECT_TRUE(copyToDefaultFolder);
    // The flag is optional, and passing null must not change the path.
    EXPECT_EQ(m_manager.version2LibraryPath(nullptr), candidate);

    // Found there, it already lies in the default folder and needs no copying.
    writePathsFile(candidate);
    copyToDefaultFolder = true;
    EXPECT_EQ(m_manager.version2LibraryPath(&copyToDefaultFolder), candidate);
    EXPECT_FALSE(copyToDefaultFolder);
    EXPECT_EQ(m_manager.version2LibraryPath(nullptr), candidate);
    QFile::remove(candidate);
}
