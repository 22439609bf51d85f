/*
 * Checks the library manager's life cycle: loading or creating a library, asking the user about a
 * newer or unreadable one, queued saving, and closing. The manager is shared by the whole process,
 * so the fixture points it at a temporary package through the custom location setting and puts its
 * state back afterwards. Alerts are answered by a presenter that records them, and quitting is
 * merely counted, so both can be tested without a user. Loading and changes put work on the
 * operation queue, which has to be empty before files are examined.
 */
#include "VLTestRecord.h"
#include "VLTestSupport.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryDevice.h"
#include "model/VLLibraryManager.h"
#include "platform/VLAlert.h"
#include "platform/VLApplication.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUserDefaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString DataFilename = QStringLiteral("Library.vllibdata");

// Uses the library's own serialization, so values take the form in which the program stores them.
void writeDictionary(const QString &path, const QVariantMap &dictionary)
{
    ASSERT_TRUE(VLPropertyList::writeDataAtomically(
        VLPropertyList::binaryData(VLLibraryObject::dictionaryForPropertyListSerialization(dictionary),
                                   nullptr),
        path, nullptr));
}

// Every file below the folder with a digest of its bytes, to show that nothing was written.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files are left out by default and have to be asked for. Folders are not listed, so a
    // new empty folder would not show in a snapshot, whereas a new, changed or removed file does.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(path, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

qint64 modified(const QString &path)
{
    return QFileInfo(path).lastModified().toMSecsSinceEpoch();
}

class VLLibraryManagerTest : public ::testing::Test
{
protected:
    // The presenter answers an alert with m_answer instead of showing it, and the termination
    // handler counts instead of ending the test program. Both earlier handlers are kept for
    // TearDown().
    void SetUp() override
    {
        useNewFolder();
        m_previousPresenter = VLAlert::setPresenter([this](const VLAlert &alert) {
            m_alerts.append(alert);
            return m_answer;
        });
        m_previousTermination = VLApplication::setTerminationHandler([this] { ++m_terminations; });
    }

    void TearDown() override
    {
        // Closing comes first, while the presenter and the custom location still belong to this
        // test.
        manager().closeLibrary(nullptr);
        manager().setLibrary(nullptr);
        // A test that continues with a newer library leaves the shared manager read-only, and
        // later tests could then save nothing.
        manager().setReadOnly(false);
        // The handlers installed in SetUp() refer to this fixture object, so they must be gone
        // before it is destroyed.
        VLAlert::setPresenter(m_previousPresenter);
        VLApplication::setTerminationHandler(m_previousTermination);
        VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("VLCustomLibraryLocation"));
    }

    // Places the library package in a folder of its own.
    void useNewFolder()
    {
        // The folder exists but the package does not. That is enough for a usable custom location,
        // and it lets a test start from nothing at all.
        m_folder = VLTest::makeTemporaryFolder();
        VLUserDefaults::standardUserDefaults().setObject(packagePath(),
                                                         QStringLiteral("VLCustomLibraryLocation"));
    }

    static VLLibraryManager &manager() { return VLLibraryManager::sharedManager(); }
    QString packagePath() const { return m_folder + QStringLiteral("/Velmor Library.vllib"); }
    QString dataFilePath() const { return packagePath() + QLatin1Char('/') + DataFilename; }
    QUrl packageURL() const { return QUrl::fromLocalFile(packagePath()); }

    bool load()
    {
        VLError error;
        const bool loaded = manager().loadLibrary(packageURL(), &error);
        // Loading may leave saves in the queue. Waiting here lets callers examine the files as
        // soon as load() returns.
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        // A load may fail without failing the test if an alert was shown, as when the user chooses
        // to quit. Otherwise the error is printed.
        EXPECT_TRUE(loaded || !m_alerts.isEmpty()) << error.toString().toStdString();
        return loaded;
    }

    QString currentDeviceFile() const
    {
        return packagePath() + QStringLiteral("/Devices/") + VLLibraryDevice::currentDeviceIdentifier() +
               QStringLiteral(".vldevice");
    }

    QString m_folder;
    QList<VLAlert> m_alerts;
    // The index of the chosen button in the alert's buttonTitles, so 0 picks the first.
    int m_answer = 0;
    int m_terminations = 0;
    VLAlert::Presenter m_previousPresenter;
    VLApplication::TerminationHandler m_previousTermination;
};

} // namespace

TEST_F(VLLibraryManagerTest, FreshLoadsMakeTheLayoutAndThisComputersRecord)
{
    // The data file is written in full at loading when there was no package before. For a package
    // that merely lacks its data file, the file must still be missing after the load.
    struct Case
    {
        const char *name;
        bool makePackage;
        bool writeDataFile;
        bool expectFullSave;
    } cases[] = {
        {"nothing exists", false, false, true},
        {"package without data file", true, false, false},
        {"existing package", true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useNewFolder();
        if (c.makePackage) {
            // With the package's folders and the Feeds folder already made, loading finds the
            // whole layout in place and has nothing to create.
            for (const char *folder : {"/Devices", "/Feed Data"})
                QDir().mkpath(packagePath() + QLatin1String(folder));
            QDir().mkpath(m_folder + QStringLiteral("/Feeds"));
        }
        // This small dictionary has no root folder, servers or templates, and still has to load.
        // Version 300 is also what a full save writes below, while 301 counts as newer in the next
        // test.
        if (c.writeDataFile)
            writeDictionary(dataFilePath(), {{QStringLiteral("libraryObjectIdentifier"),
                                              QStringLiteral("11111111-2222-4333-8444-555555555555")},
                                             {QStringLiteral("libraryVersion"), qint64(300)}});
        ASSERT_TRUE(load());
        ASSERT_TRUE(manager().isLibraryLoaded());
        const auto library = manager().library();
        // The list must hold this computer's record alone, and this computer must also be the one
        // chosen for scheduled feeds.
        ASSERT_EQ(library->devices().size(), 1);
        EXPECT_EQ(library->devices().front()->deviceIdentifier(), VLLibraryDevice::currentDeviceIdentifier());
        EXPECT_EQ(library->deviceForScheduledFeeds()->deviceIdentifier(),
                  VLLibraryDevice::currentDeviceIdentifier());
        for (const char *folder : {"/Devices", "/Feed Data"})
            EXPECT_TRUE(QFileInfo(packagePath() + QLatin1String(folder)).isDir());
        EXPECT_TRUE(QFileInfo(m_folder + QStringLiteral("/Feeds")).isDir());
        EXPECT_TRUE(QFile::exists(currentDeviceFile()));
        // For the package without a data file both flags are false, so here the file must not
        // exist; in the other two cases one of them is true.
        EXPECT_EQ(QFile::exists(dataFilePath()), c.expectFullSave || c.writeDataFile);

        if (c.expectFullSave) {
            const QJsonObject stored = VLTest::readPropertyListWithPython(dataFilePath());
            // QJsonObject gives its keys in sorted order, so this list has to stay alphabetical
            // for the comparison to hold.
            const QStringList expectedKeys{"buildVersion",
                                           "defaultTemplate",
                                           "deviceForScheduledFeeds",
                                           "libraryObjectAppVersion",
                                           "libraryObjectIdentifier",
                                           "libraryVersion",
                                           "pingServices",
                                           "rootFolder",
                                           "scheduledJobs",
                                           "servers",
                                           "templates",
                                           "weblogs"};
            EXPECT_EQ(stored.keys(), expectedKeys);
            EXPECT_EQ(stored.value(QStringLiteral("libraryVersion")).toInt(), 300);
            EXPECT_EQ(stored.value(QStringLiteral("deviceForScheduledFeeds")).toString(),
                      VLLibraryDevice::currentDeviceIdentifier());
        }

        // A second load keeps the identities, writes this computer's record again and saves nothing in full.
        const QString libraryIdentifier = library->libraryObjectIdentifier();
        ASSERT_TRUE(manager().closeLibrary(nullptr));
        // Taken after closing, so anything that closing writes cannot be mistaken for a save by
        // the second load.
        const qint64 dataFileTime = modified(dataFilePath());
        // With the record file removed, finding it again shows that the second load has written
        // it.
        QFile::remove(currentDeviceFile());
        ASSERT_TRUE(load());
        EXPECT_EQ(manager().library()->libraryObjectIdentifier(), libraryIdentifier);
        EXPECT_TRUE(QFile::exists(currentDeviceFile()));
        EXPECT_EQ(modified(dataFilePath()), dataFileTime);
        ASSERT_TRUE(manager().closeLibrary(nullptr));
    }
}

TEST_F(VLLibraryManagerTest, NewerLibraryAsksAndQuitsOrStaysReadOnly)
{
    QDir().mkpath(packagePath());
    // One above the 300 that this program writes, so the smallest step already counts as newer.
    writeDictionary(dataFilePath(), {{QStringLiteral("libraryVersion"), qint64(301)},
                                     {QStringLiteral("servers"), QVariantList()}});

    m_answer = 0; // Quit
    EXPECT_FALSE(load());
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_EQ(m_alerts.front().messageText,
              QStringLiteral("Velmor's library was saved with a newer version of Velmor."));
    EXPECT_EQ(m_alerts.front().buttonTitles, (QStringList{"Quit", "Continue"}));
    EXPECT_EQ(m_terminations, 1);
    EXPECT_FALSE(manager().isLibraryLoaded());

    // Cleared so that the count below covers the second load alone.
    m_alerts.clear();
    m_answer = 1; // Continue
    const auto before = snapshot(m_folder);
    ASSERT_TRUE(load());
    EXPECT_TRUE(manager().isLibraryLoaded());
    EXPECT_TRUE(manager().isReadOnly());
    EXPECT_EQ(m_alerts.size(), 1);
    // In a read-only library both ways of saving report success although they write nothing, so
    // callers do not show an error for it.
    EXPECT_TRUE(manager().saveLibrary(nullptr));
    EXPECT_TRUE(manager().saveFullLibrary(nullptr));
    ASSERT_TRUE(manager().closeLibrary(nullptr));
    // The closing is included in the comparison. Paths and digests must both match, so an added
    // file would show as well as a changed one.
    EXPECT_EQ(snapshot(m_folder), before);
}

TEST_F(VLLibraryManagerTest, UnreadableLibraryIsRebuiltFromTheFeedFiles)
{
    QDir().mkpath(packagePath());
    QFile corrupt(dataFilePath());
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // The header is that of a binary property list but the rest is not, so the file can be refused
    // only once it is actually parsed.
    corrupt.write("bplist00 but not really");
    corrupt.close();
    const QString shows = m_folder + QStringLiteral("/Feeds/Shows");
    QDir().mkpath(shows);
    // The first two are ordinary feeds. The hidden file has the same valid contents, so its name
    // alone can be the reason for leaving it out.
    for (const char *name : {"/a.xml", "/b.xml", "/.hidden"}) {
        QFile file(shows + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<rss version=\"2.0\"><channel><title>T</title></channel></rss>");
    }
    // A link whose target does not exist: it has a feed's file name but nothing to read, and the
    // rebuild must pass over it without failing.
    ASSERT_TRUE(QFile::link(shows + QStringLiteral("/missing.xml"), shows + QStringLiteral("/gone.xml")));

    m_answer = 0; // Rebuild
    ASSERT_TRUE(load());
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_EQ(m_alerts.front().messageText, QStringLiteral("Velmor couldn't open its library file."));
    EXPECT_EQ(m_alerts.front().buttonTitles, (QStringList{"Rebuild", "Quit"}));

    const auto root = manager().library()->rootFolder();
    // The root holds the "Shows" folder alone, with a.xml and b.xml inside. Four entries on disk
    // thus become two feeds, in the order of their names.
    ASSERT_EQ(root->countOfItems(), 1);
    const auto folder = std::dynamic_pointer_cast<VLFolder>(root->objectInItemsAtIndex(0));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->name(), QStringLiteral("Shows"));
    const auto feeds = root->allFeeds();
    ASSERT_EQ(feeds.size(), 2);
    EXPECT_EQ(feeds[0]->filename(), QStringLiteral("a.xml"));
    EXPECT_EQ(feeds[1]->filename(), QStringLiteral("b.xml"));
    // A valid reload time shows that the feeds were read from their files and not merely listed by
    // name.
    for (const auto &feed : feeds)
        EXPECT_TRUE(feed->feedAttributes()->lastReloaded().isValid());

    // The freedesktop trash keeps its files in "Trash/files" below XDG_DATA_HOME. The unreadable
    // library must be moved there unchanged, so rebuilding does not destroy it.
    const QString trashed =
        qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files/") + DataFilename;
    ASSERT_TRUE(QFile::exists(trashed));
    QFile old(trashed);
    old.open(QIODevice::ReadOnly);
    EXPECT_EQ(old.readAll(), QByteArray("bplist00 but not really"));
    // The rebuilt library has been saved at the place the unreadable file had.
    EXPECT_TRUE(VLTest::readPropertyListWithPython(dataFilePath()).contains(QStringLiteral("rootFolder")));
}

TEST_F(VLLibraryManagerTest, SaveQueueWritesOnlyWhatMayBeSavedAndEndsWithTheLastState)
{
    VLTestRecord::folder = VLTest::makeTemporaryFolder();
    auto record = VLLibraryObject::create<VLTestRecord>();
    const QString path = record->libraryFileURL().toLocalFile();

    // This has to come before load(), since it is the first of three changes that must not be
    // saved: no library loaded, changes suspended, and a record in the middle of an update.
    manager().libraryDataDidChange(record.get()); // nothing loaded
    ASSERT_TRUE(load());
    manager().setSuspendLibraryDataChange(true);
    manager().libraryDataDidChange(record.get());
    manager().setSuspendLibraryDataChange(false);
    record->setIsBeingUpdated(true);
    manager().libraryDataDidChange(record.get());
    record->setIsBeingUpdated(false);
    // Without the wait the file could be missing just because its save had not run yet.
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(QFile::exists(path));

    // The changes arrive faster than files may be written, so saves can overlap with new titles.
    // States in between may be skipped, but once the queue is empty the file must hold "Title
    // 200".
    for (int i = 1; i <= 200; ++i) {
        record->setTitle(QStringLiteral("Title %1").arg(i));
        manager().libraryDataDidChange(record.get());
    }
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    const auto stored =
        VLLibraryObject::dictionaryFromPropertyListFileAtURL(record->libraryFileURL(), nullptr);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value(QStringLiteral("title")).toString(), QStringLiteral("Title 200"));
}

TEST_F(VLLibraryManagerTest, ClosingNotifiesOnceAndSavingNeedsALibrary)
{
    EXPECT_TRUE(manager().saveLibrary(nullptr)); // nothing loaded: nothing to do
    EXPECT_FALSE(QFile::exists(dataFilePath()));

    ASSERT_TRUE(load());
    int notifications = 0;
    const auto token = VLNotificationCenter::defaultCenter().addObserver(
        VLLibraryManagerWillCloseLibraryNotification, &manager(),
        [&](const VLNotification &) { ++notifications; });
    EXPECT_TRUE(manager().closeLibrary(nullptr));
    // The second call has nothing left to close. It still succeeds, but must not post the
    // notification again.
    EXPECT_TRUE(manager().closeLibrary(nullptr));
    // The observer refers to a local variable, so it must not outlive this test.
    VLNotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(notifications, 1);
    EXPECT_FALSE(manager().isLibraryLoaded());
    EXPECT_EQ(manager().library(), nullptr);

    // Sets the flag while there is no library object. At the start of the test the flag was off
    // and saving succeeded with nothing to do; now a library is claimed but missing, and that has
    // to be an error.
    manager().setLibraryLoaded(true);
    VLError error;
    EXPECT_FALSE(manager().saveLibrary(&error));
    EXPECT_EQ(error.domain(), QStringLiteral("VLLibraryManagerErrorDomain"));
    EXPECT_EQ(error.code(), 10002);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("No library to save."));
    // Put back so that TearDown() does not try to close a library that is not there.
    manager().setLibraryLoaded(false);
}

TEST_F(VLLibraryManagerTest, UndoManagerIsOneObjectOnTheMainThreadOnly)
{
    EXPECT_NE(VLLibraryManager::undoManager(), nullptr);
    EXPECT_EQ(VLLibraryManager::undoManager(), VLLibraryManager::undoManager());
    // Starts as an arbitrary pointer that is not null and is never followed, so a null afterwards
    // can come only from the call on the other thread.
    VLUndoManager *offMain = reinterpret_cast<VLUndoManager *>(1);
    // QThread::create() hands the thread over to its caller, and the unique_ptr deletes it.
    std::unique_ptr<QThread> worker(QThread::create([&] { offMain = VLLibraryManager::undoManager(); }));
    worker->start();
    // The result may be read, and the thread object destroyed, only after the thread has finished.
    worker->wait();
    EXPECT_EQ(offMain, nullptr);
}

TEST_F(VLLibraryManagerTest, AnArchiveThatIsNoLibraryIsRefusedWithAnError)
{
    const QString archive = m_folder + QStringLiteral("/Velmor Library.vllibrary");
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A bare header without any contents, which is too short to be a property list.
    file.write("bplist00");
    // Closing writes out the buffered bytes, so the manager reads the complete file and not an
    // empty one.
    file.close();
    VLError error;
    EXPECT_FALSE(manager().loadArchivedLibrary(QUrl::fromLocalFile(archive), &error));
    EXPECT_EQ(error.domain(), QStringLiteral("VLLibraryManagerErrorDomain"));
    EXPECT_EQ(error.code(), VLLibraryManager::ArchivedLibraryUnreadableError);
}
