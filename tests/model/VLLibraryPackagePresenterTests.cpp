#include "VLFileOpenCounter.h"
#include "VLLibraryPeer.h"
#include "VLLibraryTestFixture.h"

#include "model/VLLibraryDevice.h"
#include "model/VLLibraryManagerDelegate.h"
#include "model/VLStringText.h"
#include "platform/VLAlert.h"
#include "platform/VLApplication.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLMainQueueBatch.h"
#include "platform/VLPropertyList.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"
#include "publishing/VLPublishManager.h"
#include "publishing/VLScheduledPublishJob.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>

#include <chrono>
#include <future>

using namespace std::chrono_literals;

namespace {

// Longer than a burst takes to settle and reach the main queue.
constexpr auto PresentedPackageSettleTime = 600ms;

QVariantMap presentedDeviceRecord(const QString &deviceIdentifier, const QString &name)
{
    return {{VLLibraryObject::LibraryObjectIdentifierKey, VLString::UUIDString()},
            {VLLibraryObject::LibraryObjectAppVersionKey, qint64(372)},
            {VLLibraryDevice::DeviceIdentifierKey, deviceIdentifier},
            {VLLibraryDevice::DeviceNameKey, name}};
}

// Writes the bytes as sync tools do: into a temporary file, renamed into place.
void writeAsSyncTool(const QString &path, const QByteArray &bytes)
{
    VLError error;
    ASSERT_TRUE(VLPropertyList::writeDataAtomically(bytes, path, &error)) << error.toString().toStdString();
}

QByteArray presentedRecordBytes(const QVariantMap &record)
{
    return VLPropertyList::binaryData(record, nullptr);
}

void rsyncPackage(const QString &from, const QString &to)
{
    QProcess rsync;
    rsync.start(QStringLiteral("rsync"), {QStringLiteral("-a"), QStringLiteral("--delete"), from + u'/', to + u'/'});
    ASSERT_TRUE(rsync.waitForFinished(60000));
    // 24: a file vanished while it was copied, as a save's temporary file does; a sync tool goes on then too.
    constexpr int SomeFilesVanished = 24;
    ASSERT_TRUE(rsync.exitCode() == 0 || rsync.exitCode() == SomeFilesVanished)
        << rsync.exitCode() << ": " << rsync.readAllStandardError().toStdString();
}

// A loaded library whose manager presents the package, as after the application's launch. The test is the
// manager's delegate and the application: it records closed editors and counts termination requests.
class VLLibraryPackagePresenterTest : public VLLibraryTestFixture, public VLLibraryManagerDelegate
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_previousTermination = VLApplication::setTerminationHandler([this] { ++m_terminations; });
        m_previousAlertPresenter = VLAlert::setPresenter([](const VLAlert &) { return 0; });
        VLError error;
        ASSERT_TRUE(manager().loadLibrary(QUrl::fromLocalFile(packagePath()), &error))
            << error.toString().toStdString();
        manager().setDelegate(this);
        m_library = manager().library();
        m_shows = makeFolder(*m_library, QStringLiteral("Shows"));
        m_feed = placedFeed(*m_shows, QStringLiteral("show.xml"), MinimalChannelFile);
        m_other = placedFeed(*m_library->rootFolder(), QStringLiteral("other.xml"), MinimalChannelFile);
        ASSERT_TRUE(manager().saveLibrary(&error));
        ASSERT_NO_FATAL_FAILURE(reopenLibrary());
    }

    // Closes the library and opens it again from its files, as at the next launch: the library then
    // presents its data file, and the manager the package.
    void reopenLibrary()
    {
        VLError error;
        const QString showsIdentifier = m_shows->libraryObjectIdentifier();
        const QString feedIdentifier = m_feed->libraryObjectIdentifier();
        const QString otherIdentifier = m_other->libraryObjectIdentifier();
        ASSERT_TRUE(manager().closeLibrary(&error));
        ASSERT_TRUE(manager().loadLibrary(QUrl::fromLocalFile(packagePath()), &error))
            << error.toString().toStdString();
        m_library = manager().library();
        m_feed = m_library->feedWithIdentifier(feedIdentifier);
        m_other = m_library->feedWithIdentifier(otherIdentifier);
        ASSERT_TRUE(m_feed && m_other);
        m_shows = m_feed->parentFolder();
        ASSERT_EQ(m_shows->libraryObjectIdentifier(), showsIdentifier);
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        undoManager().removeAllActions();
        manager().startPresentingLibraryPackage();
        // The load's own writes settle before the test changes anything.
        VLTest::spinEventLoop(PresentedPackageSettleTime);
        m_blocksBefore = VLMainQueueBatch::shared().blocksRun();
    }

    void TearDown() override
    {
        if (m_heldPublishQueue) {
            m_heldPublishQueue->set_value();
            m_heldPublishQueue.reset();
            EXPECT_TRUE(VLTest::waitUntil([] { return VLPublishManager::sharedManager().jobs().isEmpty(); }));
        }
        manager().stopPresentingLibraryPackage();
        manager().setDelegate(nullptr);
        VLApplication::setTerminationHandler(m_previousTermination);
        VLAlert::setPresenter(m_previousAlertPresenter);
        VLLibraryTestFixture::TearDown();
    }

    void libraryManagerCloseAllEditorsForFeed(VLLibraryManager &, VLFeed &feed) override
    {
        m_events.append(QStringLiteral("close editors ") + feed.filename());
    }

    // Records, in order, the cancellation of queued publish jobs, the removal of scheduled jobs, the
    // removal of servers and the feeds' removal notifications, with whether the feed was still in the tree
    // then and whether it came off the main thread.
    void recordRemovals()
    {
        observe(VLPublishJobWillCancelNotification, [this](const VLNotification &notification) {
            m_events.append(QStringLiteral("cancel queued job ") +
                            notification.objectAs<const VLPublishJob>()->feed()->filename());
        });
        observe(VLPublishManagerWillRemoveScheduledJobNotification,
                [this](const VLNotification &) { m_events.append(QStringLiteral("remove scheduled job")); });
        observe(VLLibraryWillRemoveServerNotification, [this](const VLNotification &notification) {
            m_events.append(QStringLiteral("remove server ") + notification.objectAs<VLServer>()->name());
        });
        observe(VLLibraryManagerDidRemoveFeedNotification, [this](const VLNotification &notification) {
            const auto *feed = static_cast<const VLFeed *>(notification.object);
            bool inTree = false;
            for (const auto &listed : m_library->rootFolder()->allFeeds())
                inTree |= listed.get() == feed;
            m_events.append(QStringLiteral("removed ") + feed->filename() +
                            (inTree ? QStringLiteral(" (still in tree)") : QString()) +
                            (VLMainQueue::isMainThread() ? QString() : QStringLiteral(" (off main)")));
        });
    }

    std::shared_ptr<VLScheduledPublishJob> scheduleJobFor(const std::shared_ptr<VLFeed> &feed)
    {
        auto job = std::make_shared<VLScheduledPublishJob>();
        job->setFeed(feed);
        job->setItemGUID(QStringLiteral("future"));
        job->setFireDate(QDateTime::currentDateTimeUtc().addDays(1));
        VLPublishManager::sharedManager().addScheduledJob(job);
        return job;
    }

    // A publish job of the feed that waits in the publish queue, behind an operation held until the test
    // ends; and a scheduled one.
    std::shared_ptr<VLPublishJob> giveJobsTo(const std::shared_ptr<VLFeed> &feed)
    {
        VLPublishManager &publishManager = VLPublishManager::sharedManager();
        if (!m_heldPublishQueue) {
            m_heldPublishQueue.emplace();
            publishManager.operationQueue().addOperation(
                [held = m_heldPublishQueue->get_future().share()] { held.wait(); });
        }
        const std::shared_ptr<VLPublishJob> queued = VLPublishJob::publishJobWithFeed(feed);
        publishManager.addJob(queued);
        scheduleJobFor(feed);
        return queued;
    }

    QString deviceFile(const QString &name) const { return packagePath() + QStringLiteral("/Devices/") + name; }
    int blocksRun() const { return VLMainQueueBatch::shared().blocksRun() - m_blocksBefore; }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_shows;
    std::shared_ptr<VLFeed> m_feed;
    std::shared_ptr<VLFeed> m_other;
    QStringList m_events;
    int m_terminations = 0;
    int m_blocksBefore = 0;
    std::optional<std::promise<void>> m_heldPublishQueue;
    VLApplication::TerminationHandler m_previousTermination;
    VLAlert::Presenter m_previousAlertPresenter;
};

} // namespace

TEST_F(VLLibraryPackagePresenterTest, AnotherComputersDeviceRecordJoinsOnceWithoutUndoOrWriteBack)
{
    const qsizetype devicesBefore = m_library->countOfDevices();
    const QString identifier = VLString::UUIDString();
    const QString path = deviceFile(identifier + QStringLiteral(".vldevice"));
    const QStringList packageBefore = folderSnapshot(packagePath());
    writeAsSyncTool(path, presentedRecordBytes(presentedDeviceRecord(identifier, QStringLiteral("Laptop"))));

    ASSERT_TRUE(VLTest::waitUntil([&] { return m_library->countOfDevices() == devicesBefore + 1; }));
    EXPECT_EQ(m_library->deviceWithIdentifier(identifier)->deviceName(), QStringLiteral("Laptop"));
    EXPECT_FALSE(undoManager().canUndo());

    // A second notification for the same device adds nothing.
    writeAsSyncTool(path, presentedRecordBytes(presentedDeviceRecord(identifier, QStringLiteral("Laptop"))));
    VLTest::spinEventLoop(PresentedPackageSettleTime);
    EXPECT_EQ(m_library->countOfDevices(), devicesBefore + 1);
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    // Nothing of the package changed but the file the other computer wrote.
    QStringList packageAfter = folderSnapshot(packagePath());
    QStringList packageExpected = packageBefore;
    // The new file, and the folder it lies in, whose modification date it changed.
    const QString devices = QFileInfo(path).path();
    const auto isTheDevicesChange = [&](const QString &entry) {
        return entry.startsWith(path + u' ') || entry.startsWith(devices + u' ');
    };
    packageAfter.removeIf(isTheDevicesChange);
    packageExpected.removeIf(isTheDevicesChange);
    EXPECT_EQ(packageAfter.join(u'\n').toStdString(), packageExpected.join(u'\n').toStdString());
}

TEST_F(VLLibraryPackagePresenterTest, DeviceFilesThatAreNoRecordOfTheirNamedDeviceAreLoggedAndLeftOut)
{
    const qsizetype devicesBefore = m_library->countOfDevices();
    const QString identifier = VLString::UUIDString();
    const struct
    {
        const char *name;
        QString filename;
        QByteArray bytes;
        const char *logged;
    } cases[] = {
        {"garbage", VLString::UUIDString() + QStringLiteral(".vldevice"), "not a property list",
         "Couldn't add device: "},
        {"identifier is no UUID", QStringLiteral("ABC.vldevice"),
         presentedRecordBytes(presentedDeviceRecord(QStringLiteral("ABC"), QStringLiteral("Bad"))), "Couldn't add device: "},
        {"name differs from the identifier", VLString::UUIDString() + QStringLiteral(".vldevice"),
         presentedRecordBytes(presentedDeviceRecord(identifier, QStringLiteral("Elsewhere"))), "holds the record of device"},
        {"conflict copy", identifier + QStringLiteral(".sync-conflict-20261218-101112-ABCDEF7.vldevice"),
         presentedRecordBytes(presentedDeviceRecord(identifier, QStringLiteral("Copy"))), "a conflict copy or hidden file"},
        {"hidden", QStringLiteral(".") + identifier + QStringLiteral(".vldevice"),
         presentedRecordBytes(presentedDeviceRecord(identifier, QStringLiteral("Hidden"))), "a conflict copy or hidden file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VLLogCapture log;
        writeAsSyncTool(deviceFile(c.filename), c.bytes);
        EXPECT_TRUE(VLTest::waitUntil([&] { return !log.lines().filter(QString::fromUtf8(c.logged)).isEmpty(); }))
            << log.lines().join(u'\n').toStdString();
        EXPECT_EQ(m_library->countOfDevices(), devicesBefore);
    }

    // A half-written record is read again at its next change.
    const QString halfWritten = deviceFile(identifier + QStringLiteral(".vldevice"));
    const QByteArray whole = presentedRecordBytes(presentedDeviceRecord(identifier, QStringLiteral("Whole")));
    writeAsSyncTool(halfWritten, whole.left(whole.size() / 2));
    VLTest::spinEventLoop(PresentedPackageSettleTime);
    EXPECT_EQ(m_library->countOfDevices(), devicesBefore);
    writeAsSyncTool(halfWritten, whole);
    EXPECT_TRUE(VLTest::waitUntil([&] { return m_library->deviceWithIdentifier(identifier) != nullptr; }));
}

TEST_F(VLLibraryPackagePresenterTest, AFeedFolderDeletedElsewhereEndsTheFeedInOrderOnTheMainThread)
{
    recordRemovals();
    for (const char *how : {"deleted", "rsync"}) {
        SCOPED_TRACE(how);
        const std::shared_ptr<VLFeed> feed = how == std::string("deleted") ? m_feed : m_other;
        m_events.clear();
        const std::shared_ptr<VLPublishJob> queued = giveJobsTo(feed);
        const QString folder = feed->libraryFileURL().toLocalFile();
        ASSERT_TRUE(QFileInfo(folder).isDir());
        if (how == std::string("deleted")) {
            ASSERT_TRUE(QDir(folder).removeRecursively());
        } else {
            // The other computer's copy of the package, without the feed's folder, synchronised in.
            const QString copy = VLTest::makeTemporaryFolder() + QStringLiteral("/copy.vllib");
            rsyncPackage(packagePath(), copy);
            ASSERT_TRUE(QDir(copy + QStringLiteral("/Feed Data/") + QFileInfo(folder).fileName()).removeRecursively());
            rsyncPackage(copy, packagePath());
        }
        ASSERT_TRUE(VLTest::waitUntil([&] { return m_events.size() >= 4; }));
        VLTest::spinEventLoop(PresentedPackageSettleTime);
        EXPECT_EQ(m_events.join(u',').toStdString(),
                  (QStringList{QStringLiteral("cancel queued job ") + feed->filename(),
                               QStringLiteral("remove scheduled job"),
                               QStringLiteral("close editors ") + feed->filename(),
                               QStringLiteral("removed ") + feed->filename()})
                      .join(u',')
                      .toStdString());
        EXPECT_TRUE(queued->isCancelled());
        EXPECT_FALSE(m_library->rootFolder()->allFeeds().contains(feed));
        EXPECT_TRUE(VLPublishManager::sharedManager().scheduledJobsForFeed(feed).isEmpty());
        EXPECT_FALSE(undoManager().canUndo());

        // The folder stays gone after a save.
        VLError error;
        ASSERT_TRUE(manager().saveLibrary(&error));
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
    EXPECT_EQ(m_terminations, 0);
}

TEST_F(VLLibraryPackagePresenterTest, ChangesTheManagerDoesNotOwnChangeNothing)
{
    recordRemovals();
    const qsizetype devicesBefore = m_library->countOfDevices();
    const QString feedFolderName = QFileInfo(m_feed->libraryFileURL().toLocalFile()).fileName();
    const QString identifier = VLString::UUIDString();
    const QByteArray device = presentedRecordBytes(presentedDeviceRecord(identifier, QStringLiteral("Outside")));

    // A device record outside "Devices", a feed folder in a folder that only begins like "Feed Data".
    QDir().mkpath(packagePath() + QStringLiteral("/Devices 2"));
    writeAsSyncTool(packagePath() + QStringLiteral("/Devices 2/") + identifier + QStringLiteral(".vldevice"), device);
    writeAsSyncTool(packagePath() + QStringLiteral("/") + identifier + QStringLiteral(".vldevice"), device);
    const QString lookAlike = packagePath() + QStringLiteral("/Feed Data 2/") + feedFolderName;
    QDir().mkpath(lookAlike);
    VLTest::spinEventLoop(PresentedPackageSettleTime);
    ASSERT_TRUE(QDir(lookAlike).removeRecursively());
    // A file deleted inside the feed's folder is the feed's own business.
    writeAsSyncTool(m_feed->libraryFileURL().toLocalFile() + QStringLiteral("/notes.txt"), "x");
    VLTest::spinEventLoop(PresentedPackageSettleTime);
    ASSERT_TRUE(QFile::remove(m_feed->libraryFileURL().toLocalFile() + QStringLiteral("/notes.txt")));
    VLTest::spinEventLoop(PresentedPackageSettleTime);

    EXPECT_EQ(m_library->countOfDevices(), devicesBefore);
    EXPECT_TRUE(m_events.isEmpty()) << m_events.join(u',').toStdString();
    EXPECT_TRUE(m_library->rootFolder()->allFeeds().contains(m_feed));

    // With no library loaded, a notification is ignored, and so is a block that arrives after the close.
    manager().setLibraryLoaded(false);
    writeAsSyncTool(deviceFile(identifier + QStringLiteral(".vldevice")), device);
    VLTest::spinEventLoop(PresentedPackageSettleTime);
    EXPECT_EQ(m_library->countOfDevices(), devicesBefore);
}

TEST_F(VLLibraryPackagePresenterTest, AFeedAMergeDropsEndsLikeADeletedOneButAMovedFeedKeepsItsJobs)
{
    recordRemovals();
    const std::shared_ptr<VLPublishJob> dropped = giveJobsTo(m_feed);
    const std::shared_ptr<VLPublishJob> kept = giveJobsTo(m_other);
    // The jobs are saved with the library data; the other computer's change comes after that.
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    VLTest::spinEventLoop(PresentedPackageSettleTime);
    const QVariantMap stored = VLPropertyList::propertyListFromFile(dataFilePath(), nullptr).toMap();
    QVariantMap root = stored.value(VLLibrary::RootFolderKey).toMap();

    // The other computer moves "other" into "Shows": the same object, moved once, its job kept.
    QVariantList rootItems = root.value(QStringLiteral("items")).toList();
    QVariantMap shows;
    QVariantMap other;
    for (const QVariant &item : rootItems) {
        const QString identifier = item.toMap().value(VLLibraryObject::LibraryObjectIdentifierKey).toString();
        if (identifier == m_shows->libraryObjectIdentifier())
            shows = item.toMap();
        else if (identifier == m_other->libraryObjectIdentifier())
            other = item.toMap();
    }
    ASSERT_FALSE(shows.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    QVariantList showsItems = shows.value(QStringLiteral("items")).toList();
    showsItems.append(other);
    shows.insert(QStringLiteral("items"), showsItems);
    root.insert(QStringLiteral("items"), QVariantList{shows});
    QVariantMap moved = stored;
    moved.insert(VLLibrary::RootFolderKey, root);
    writeAsSyncTool(dataFilePath(), VLPropertyList::binaryData(moved, nullptr));
    // Told directly, as the library's own presenter is: what matters here is what follows the merge.
    m_library->presentedItemDidChange();
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_other->parentFolder() == m_shows; }));
    EXPECT_TRUE(m_events.isEmpty()) << m_events.join(u',').toStdString();
    EXPECT_EQ(VLPublishManager::sharedManager().scheduledJobsForFeed(m_other).size(), 1);

    // Then it removes "show": the library data no longer lists it.
    showsItems.removeFirst();
    shows.insert(QStringLiteral("items"), showsItems);
    root.insert(QStringLiteral("items"), QVariantList{shows});
    moved.insert(VLLibrary::RootFolderKey, root);
    writeAsSyncTool(dataFilePath(), VLPropertyList::binaryData(moved, nullptr));
    m_library->presentedItemDidChange();
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_events.size() >= 4; }));
    EXPECT_EQ(m_events.join(u',').toStdString(),
              "cancel queued job show.xml,remove scheduled job,close editors show.xml,removed show.xml");
    EXPECT_TRUE(dropped->isCancelled());
    EXPECT_FALSE(kept->isCancelled());
    EXPECT_EQ(VLPublishManager::sharedManager().publishJobForFeed(m_other), kept);
    EXPECT_TRUE(VLPublishManager::sharedManager().scheduledJobsForFeed(m_feed).isEmpty());
    EXPECT_EQ(VLPublishManager::sharedManager().scheduledJobsForFeed(m_other).size(), 1);
    EXPECT_FALSE(undoManager().canUndo());

    // Its folder's deletion arriving later finds no feed and does nothing more.
    ASSERT_TRUE(QDir(m_feed->libraryFileURL().toLocalFile()).removeRecursively());
    VLTest::spinEventLoop(PresentedPackageSettleTime);
    EXPECT_EQ(m_events.size(), 4);
}

TEST_F(VLLibraryPackagePresenterTest, APackageDeletedOrMovedAwayEndsTheProgramAndIsNeverWrittenAgain)
{
    for (const char *how : {"deleted", "moved away"}) {
        SCOPED_TRACE(how);
        if (how == std::string("moved away")) {
            // A library of its own for the second round.
            TearDown();
            SetUp();
        }
        m_terminations = 0;
        m_events.clear();
        VLLogCapture log;
        if (how == std::string("deleted"))
            ASSERT_TRUE(QDir(packagePath()).removeRecursively());
        else
            ASSERT_TRUE(QDir().rename(packagePath(), m_folder + QStringLiteral("/Elsewhere.vllib")));
        ASSERT_TRUE(VLTest::waitUntil([&] { return m_terminations > 0; }));
        EXPECT_TRUE(manager().isLibraryGone());
        EXPECT_EQ(m_events.filter(QStringLiteral("close editors")).size(), 2);

        // What the model still does writes nothing: no save, no feed change, no device.
        m_feed->feedAttributes()->setName(QStringLiteral("Changed after"));
        VLError error;
        EXPECT_TRUE(manager().saveLibrary(&error));
        EXPECT_TRUE(manager().saveFullLibrary(&error));
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        VLTest::spinEventLoop(PresentedPackageSettleTime);
        EXPECT_FALSE(QFileInfo::exists(packagePath()));
        EXPECT_EQ(m_terminations, 1);
        EXPECT_EQ(log.lines().filter(QStringLiteral("was deleted or moved away")).size(), 1);
    }
}

TEST_F(VLLibraryPackagePresenterTest, AStormOfDeviceRecordsIsReadOnceEachInFewMainQueueBlocks)
{
    const qsizetype devicesBefore = m_library->countOfDevices();
    constexpr int Count = 500;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < Count; ++i) {
        const QString identifier = VLString::UUIDString();
        writeAsSyncTool(deviceFile(identifier + QStringLiteral(".vldevice")),
                        presentedRecordBytes(presentedDeviceRecord(identifier, QStringLiteral("Device %1").arg(i))));
    }
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_library->countOfDevices() == devicesBefore + Count; }, 30s));
    const qint64 tenthsOfASecond = elapsed.elapsed() / 100;
    VLTest::spinEventLoop(PresentedPackageSettleTime);
    EXPECT_EQ(m_library->countOfDevices(), devicesBefore + Count);
    // However the watcher cut the writes into bursts, the main thread took them in at most once a tenth
    // of a second.
    EXPECT_LE(blocksRun(), tenthsOfASecond + 1);
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(VLLibraryPackagePresenterTest, AnotherComputerOnThePackageIsTakenInOnceWithoutUndoOrWriteBack)
{
    // What this computer has when the other one starts: two servers, the feed publishing to one of them,
    // an item with its record in each feed, and a job of the feed the other computer moves. Opened again,
    // as after a launch, the records are read with the library; the first feed is loaded, which gives its
    // record to its item, the other is not.
    m_library->addServer(makeServer(QStringLiteral("Kept")));
    m_library->addServer(makeServer(QStringLiteral("Gone")));
    m_feed->feedAttributes()->setServer(m_library->servers().last());
    VLError error;
    ASSERT_TRUE(m_feed->loadData(&error)) << error.toString().toStdString();
    auto episode = VLFeedItem::initWithFeed(m_feed);
    episode->setGuid(QStringLiteral("episode-1"));
    episode->setTitle(QStringLiteral("Episode"));
    m_feed->insertObjectInItemsAtIndex(episode, m_feed->countOfItems());
    ASSERT_TRUE(m_feed->saveData(&error)) << error.toString().toStdString();
    ASSERT_TRUE(m_other->loadData(&error)) << error.toString().toStdString();
    auto otherEpisode = VLFeedItem::initWithFeed(m_other);
    otherEpisode->setGuid(QStringLiteral("other-1"));
    m_other->insertObjectInItemsAtIndex(otherEpisode, 0);
    ASSERT_TRUE(m_other->saveData(&error)) << error.toString().toStdString();
    scheduleJobFor(m_other);
    ASSERT_TRUE(manager().saveLibrary(&error));
    ASSERT_NO_FATAL_FAILURE(reopenLibrary());
    ASSERT_TRUE(m_feed->loadData(&error)) << error.toString().toStdString();
    const std::shared_ptr<VLFeedItem> item = m_feed->itemWithGUID(QStringLiteral("episode-1"));
    ASSERT_TRUE(item);
    ASSERT_EQ(m_other->feedAttributes()->itemAttributes().size(), 1);
    const std::shared_ptr<VLFeedItemAttributes> unloadedRecord =
        m_other->feedAttributes()->itemAttributes().first();
    ASSERT_FALSE(m_other->isLoaded());
    ASSERT_EQ(VLPublishManager::sharedManager().scheduledJobsForFeed(m_other).size(), 1);
    const std::shared_ptr<VLScheduledPublishJob> job =
        VLPublishManager::sharedManager().scheduledJobsForFeed(m_other).first();
    recordRemovals();
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    VLTest::spinEventLoop(PresentedPackageSettleTime);
    undoManager().removeAllActions();

    const qsizetype devicesBefore = m_library->countOfDevices();
    const QString feedFolder = m_feed->libraryFileURL().toLocalFile();
    const QString feedIdentifier = m_feed->libraryObjectIdentifier();
    const QString recordFile = feedFolder + QStringLiteral("/Item Attributes/") +
                               item->itemAttributes()->libraryObjectIdentifier() + QStringLiteral(".vlitem");
    const QString draftFile = feedFolder + QStringLiteral("/Drafts/episode-1.vldraft");
    const QString unloadedRecordFile = m_other->libraryFileURL().toLocalFile() +
                                       QStringLiteral("/Item Attributes/") +
                                       unloadedRecord->libraryObjectIdentifier() + QStringLiteral(".vlitem");
    const QString otherFile = m_other->velmorAbsoluteFilename();
    const VLLibraryPeer peer(packagePath());
    QString peerDevice;
    std::shared_ptr<VLLibraryDevice> peerRecord;
    const auto serverNames = [&] {
        QStringList names;
        for (const auto &server : m_library->servers())
            names.append(server->name());
        return names;
    };

    const struct
    {
        const char *name;
        QStringList actions;
        // The state the other computer's change leads to here.
        std::function<bool()> arrived;
        // Files the change is read from, each exactly once.
        std::function<QStringList()> readOnce;
        QStringList events;
    } steps[] = {
        {"its first load lists its computer",
         {},
         [&] { return !peerDevice.isEmpty() && (peerRecord = m_library->deviceWithIdentifier(peerDevice)); },
         [&] { return QStringList{deviceFile(peerDevice + QStringLiteral(".vldevice"))}; },
         {}},
        {"a second load and a new name of its computer add nothing",
         {QStringLiteral("renameDevice=Laptop")},
         [&] { return peerRecord->deviceName() == QStringLiteral("Laptop"); },
         [&] { return QStringList{deviceFile(peerDevice + QStringLiteral(".vldevice"))}; },
         {}},
        {"a server added and one the feed uses removed",
         {QStringLiteral("addServer=Added"), QStringLiteral("removeServer=Gone")},
         [&] {
             return serverNames() == QStringList{QStringLiteral("Kept"), QStringLiteral("Added")};
         },
         [] { return QStringList(); },
         {QStringLiteral("remove server Gone")}},
        {"a draft and an item record",
         {QStringLiteral("draft=%1,episode-1,Edited elsewhere").arg(feedIdentifier),
          QStringLiteral("markdown=%1,episode-1,From the laptop").arg(feedIdentifier)},
         [&] {
             const auto draft = m_feed->draftWithIdentifier(QStringLiteral("episode-1"));
             return draft && draft->title() == QStringLiteral("Edited elsewhere") &&
                    item->itemAttributes()->originalMarkdownText() == QStringLiteral("From the laptop");
         },
         [&] {
             return QStringList{draftFile, recordFile};
         },
         {}},
        {"an item record of a feed not loaded here",
         {QStringLiteral("markdown=%1,other-1,Elsewhere too").arg(m_other->libraryObjectIdentifier())},
         [&] { return unloadedRecord->originalMarkdownText() == QStringLiteral("Elsewhere too"); },
         [&] { return QStringList{unloadedRecordFile}; },
         {}},
        {"a feed moved into a folder",
         {QStringLiteral("move=%1,%2")
              .arg(m_other->libraryObjectIdentifier(), m_shows->libraryObjectIdentifier())},
         [&] { return m_other->parentFolder() == m_shows; },
         [] { return QStringList(); },
         {}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        m_events.clear();
        VLLogCapture log;
        VLFileOpenCounter::start(m_folder);
        peerDevice = peer.run(step.actions);
        ASSERT_FALSE(peerDevice.isEmpty());
        const QStringList written = folderSnapshot(m_folder);
        ASSERT_TRUE(VLTest::waitUntil(step.arrived)) << log.lines().join(u'\n').toStdString();
        VLTest::spinEventLoop(PresentedPackageSettleTime);
        const VLFileOpenCounter::Counts opened = VLFileOpenCounter::stop();

        EXPECT_EQ(m_events.join(u',').toStdString(), step.events.join(u',').toStdString());
        EXPECT_FALSE(undoManager().canUndo());
        EXPECT_EQ(m_library->countOfDevices(), devicesBefore + 1);
        for (const QString &file : step.readOnce())
            EXPECT_EQ(opened.reads.value(file), 1) << file.toStdString();
        // Nothing is written back: this process opens no file of the library for writing, and every file
        // stays as the other computer left it.
        EXPECT_TRUE(opened.writes.isEmpty()) << QStringList(opened.writes.keys()).join(u'\n').toStdString();
        EXPECT_EQ(folderSnapshot(m_folder).join(u'\n').toStdString(), written.join(u'\n').toStdString());
        for (const QString &line : log.lines())
            EXPECT_FALSE(line.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << line.toStdString();
    }

    // The removed server is gone from the feed that used it.
    EXPECT_EQ(m_feed->feedAttributes()->server(), nullptr);
    // The moved feed is the same object, in its new folder once, its file moved once (by the other
    // computer), its job kept.
    EXPECT_EQ(m_library->feedWithIdentifier(m_other->libraryObjectIdentifier()), m_other);
    EXPECT_EQ(m_shows->items().count(m_other), 1);
    EXPECT_FALSE(m_library->rootFolder()->items().contains(m_other));
    EXPECT_FALSE(QFileInfo::exists(otherFile));
    EXPECT_TRUE(QFileInfo(m_other->velmorAbsoluteFilename()).isFile());
    EXPECT_EQ(VLPublishManager::sharedManager().scheduledJobsForFeed(m_other),
              QList<std::shared_ptr<VLScheduledPublishJob>>{job});
    EXPECT_EQ(m_terminations, 0);
}

TEST_F(VLLibraryPackagePresenterTest, ARecordsOwnWriteIsNeverReadBackAsAnotherComputersChange)
{
    // The record of a feed loaded after the library was opened, as after a launch: its file's changes reach
    // it through its feed's folder. Reading back its own write would replace objects others hold (a publish
    // job stamps the upload record it was given), so the write's own change must not be read.
    VLError error;
    ASSERT_TRUE(m_feed->loadData(&error)) << error.toString().toStdString();
    auto episode = VLFeedItem::initWithFeed(m_feed);
    episode->setGuid(QStringLiteral("episode-1"));
    m_feed->insertObjectInItemsAtIndex(episode, m_feed->countOfItems());
    ASSERT_TRUE(m_feed->saveData(&error)) << error.toString().toStdString();
    ASSERT_TRUE(manager().saveLibrary(&error));
    ASSERT_NO_FATAL_FAILURE(reopenLibrary());
    ASSERT_TRUE(m_feed->loadData(&error)) << error.toString().toStdString();
    const std::shared_ptr<VLFeedItem> item = m_feed->itemWithGUID(QStringLiteral("episode-1"));
    ASSERT_TRUE(item);
    const std::shared_ptr<VLFeedItemAttributes> record = item->itemAttributes();
    const QString recordFile = record->libraryFileURL().toLocalFile();
    VLTest::spinEventLoop(PresentedPackageSettleTime);

    VLFileOpenCounter::start(m_folder);
    record->setOriginalMarkdownText(QStringLiteral("Written here"));
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    VLTest::spinEventLoop(PresentedPackageSettleTime);
    const VLFileOpenCounter::Counts opened = VLFileOpenCounter::stop();

    // The write goes to a file beside the record, or to the record itself.
    int writes = 0;
    for (auto it = opened.writes.cbegin(); it != opened.writes.cend(); ++it)
        writes += QFileInfo(it.key()).absolutePath() == QFileInfo(recordFile).absolutePath() ? it.value() : 0;
    EXPECT_GE(writes, 1);
    EXPECT_EQ(opened.reads.value(recordFile), 0);
    EXPECT_EQ(item->itemAttributes(), record);
    EXPECT_EQ(record->originalMarkdownText(), QStringLiteral("Written here"));
}
