/*
 * Exercises the library's lists of servers, weblogs, templates, ping services and devices, along
 * with its name and feed lookups. A test installs a fresh library through the fixture, changes it,
 * then compares the lists, what the feeds still refer to, the notifications heard and, in places,
 * the saved file. Saving runs on the manager's operation queue, so a test waits for that queue
 * before it reads the file. Set-up steps can leave undo actions behind, so tests that undo, or
 * that expect nothing to undo, empty the undo stack first.
 */
#include "VLLibraryTestFixture.h"

#include "model/VLLibraryDevice.h"
#include "model/VLStringText.h"
#include "model/VLTemplate.h"
#include "publishing/VLPingService.h"
#include "publishing/VLScheduledPublishJob.h"
#include "servers/VLFileServer.h"
#include "servers/VLMobileMeServer.h"
#include "weblogs/VLWeblog.h"

#include <QJsonArray>
#include <QTimer>

#include <functional>

namespace {

// Both must differ from each other and from this computer's own identifier, or the devices made
// with them would not count as other computers.
const QString CollectionsForeignDevice = QStringLiteral("6F1C2B3A-0D4E-4F50-8A61-B7C8D9E0F1A2");
const QString OtherForeignDevice = QStringLiteral("7A2B3C4D-5E6F-4071-8293-A4B5C6D7E8F9");

using VLLibraryCollectionsTest = VLLibraryTestFixture;

// The name is the same for every device, so the identifier alone tells them apart. The caller
// still has to list or save the device.
std::shared_ptr<VLLibraryDevice> makeDevice(const QString &identifier)
{
    auto device = VLLibraryObject::create<VLLibraryDevice>();
    device->setDeviceIdentifier(identifier);
    device->setDeviceName(QStringLiteral("Studio"));
    return device;
}

// Each call makes a new record with the same name and address, which lets a test tell equality
// from identity.
std::shared_ptr<VLPingService> makeCollectionsPingService()
{
    auto service = VLLibraryObject::create<VLPingService>();
    service->setName(QStringLiteral("Ping"));
    service->setUrl(QUrl(QStringLiteral("http://rpc.example.org/ping")));
    return service;
}

} // namespace

TEST_F(VLLibraryCollectionsTest, RemovingAServerWarnsFirstClearsTheFeedsAndUndoesInPlace)
{
    const auto library = installNewLibrary(true);
    const auto a = makeServer(QStringLiteral("A"));
    // The server to be removed sits in the middle, at index 1. Had it been last, an undo that
    // merely appended it would go unnoticed.
    const auto b = makeServer(QStringLiteral("B"));
    const auto c = makeServer(QStringLiteral("C"));
    for (const auto &server : {a, b, c})
        library->addServer(server);
    const auto everything = addFeed(*library->rootFolder());
    everything->feedAttributes()->setServer(b);
    everything->feedAttributes()->setImagesServer(b);
    everything->feedAttributes()->setEnclosuresServer(b);
    const auto images = addFeed(*library->rootFolder());
    // This feed mixes two servers, so the test can see that removing one clears only the
    // references to that one.
    images->feedAttributes()->setServer(a);
    images->feedAttributes()->setImagesServer(b);
    undoManager().removeAllActions();

    // A feed that uses the server three times is listed once.
    EXPECT_EQ(library->feedsUsingServer(b.get()), (QList<std::shared_ptr<VLFeed>>{everything, images}));

    int warnings = 0;
    // The handler runs again on redo, so its index check also proves that undo put the server back
    // at index 1.
    observe(VLLibraryWillRemoveServerNotification, [&](const VLNotification &notification) {
        ++warnings;
        EXPECT_EQ(notification.object, b.get());
        EXPECT_EQ(library->servers().indexOf(b), 1) << "posted before the server leaves the list";
    });
    library->removeServer(b);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(library->servers(), (QList<std::shared_ptr<VLServer>>{a, c}));
    EXPECT_FALSE(everything->feedAttributes()->server() || everything->feedAttributes()->imagesServer() ||
                 everything->feedAttributes()->enclosuresServer());
    EXPECT_EQ(images->feedAttributes()->server(), a);
    EXPECT_FALSE(images->feedAttributes()->imagesServer());
    // The removal is written by a queued operation; without the wait, the file could still hold
    // three servers.
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    EXPECT_EQ(VLTest::readPropertyListWithPython(dataFilePath())["servers"].toArray().size(), 2);

    undoManager().undo();
    EXPECT_EQ(library->servers(), (QList<std::shared_ptr<VLServer>>{a, b, c}));
    undoManager().redo();
    EXPECT_EQ(library->servers(), (QList<std::shared_ptr<VLServer>>{a, c}));
    // The first removal and its redo make up the two warnings; putting the server back by undo
    // adds none.
    EXPECT_EQ(warnings, 2);

    // Removing what is not listed does nothing.
    library->removeServer(b);
    EXPECT_EQ(warnings, 2);
}

TEST_F(VLLibraryCollectionsTest, ServersAndWeblogsAreListedOnce)
{
    const auto library = installNewLibrary(false);
    const auto server = makeServer(QStringLiteral("Files"));
    library->addServer(server);
    const auto weblog = VLLibraryObject::create<VLWeblog>();
    library->addWeblog(weblog);
    // With the stack emptied here, canUndo() below can only turn true if one of the repeated
    // additions registers an action.
    undoManager().removeAllActions();

    library->addServer(server);
    library->addWeblog(weblog);
    EXPECT_EQ(library->countOfServers(), 1);
    EXPECT_EQ(library->countOfWeblogs(), 1);
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(VLLibraryCollectionsTest, RemovingAWeblogWarnsFirstAndClearsTheFeeds)
{
    const auto library = installNewLibrary(false);
    const auto kept = VLLibraryObject::create<VLWeblog>();
    const auto gone = VLLibraryObject::create<VLWeblog>();
    library->addWeblog(kept);
    library->addWeblog(gone);
    const auto feed = addFeed(*library->rootFolder());
    feed->feedAttributes()->setWeblog(gone);
    const auto other = addFeed(*library->rootFolder());
    other->feedAttributes()->setWeblog(kept);
    undoManager().removeAllActions();

    // Starts false and is set only by the handler, so the test also fails if the notification
    // never arrives.
    bool listedWhenWarned = false;
    observe(VLLibraryWillRemoveWeblogNotification, [&](const VLNotification &notification) {
        listedWhenWarned = library->weblogs().contains(gone) && notification.object == gone.get();
    });
    library->removeWeblog(gone);
    EXPECT_TRUE(listedWhenWarned);
    EXPECT_EQ(library->weblogs(), QList<std::shared_ptr<VLWeblog>>{kept});
    EXPECT_FALSE(feed->feedAttributes()->weblog());
    EXPECT_EQ(other->feedAttributes()->weblog(), kept);

    undoManager().undo();
    EXPECT_EQ(library->weblogs(), (QList<std::shared_ptr<VLWeblog>>{kept, gone}));
}

TEST_F(VLLibraryCollectionsTest, TemplateChangesAnnounceThemselvesAndTheDefaultIsMadeWhenMissing)
{
    const auto library = installNewLibrary(false);
    // Hands back a live counter: it is dereferenced after each step and keeps counting through the
    // reload below.
    const auto added = countNotifications(VLLibraryDidAddTemplateNotification);
    const auto itemTemplate = VLTemplate::defaultTemplate();
    library->addTemplate(itemTemplate);
    EXPECT_EQ(library->templates().last(), itemTemplate);
    library->removeTemplate(itemTemplate);
    EXPECT_FALSE(library->templates().contains(itemTemplate));
    // A removal posts the name of an insertion; neither can be undone.
    EXPECT_EQ(*added, 2);
    EXPECT_FALSE(undoManager().canUndo());

    // Replaces the data file with one that lists no templates, so that after reading it
    // defaultTemplate() has none to choose from and must make one.
    writeWithPlistlib(
        dataFilePath(),
        {{"libraryVersion", 300}, {"templates", QJsonArray{}}, {"defaultTemplate", "$VLNULL$"}});
    ASSERT_TRUE(library->readFromURL(QUrl::fromLocalFile(dataFilePath()), nullptr));
    ASSERT_TRUE(library->templates().isEmpty());
    const auto made = library->defaultTemplate();
    ASSERT_TRUE(made);
    EXPECT_EQ(library->templates(), QList<std::shared_ptr<VLTemplate>>{made});
    // The second call returns the template made by the first. Had it made another, the count below
    // would be 4, not 3.
    EXPECT_EQ(library->defaultTemplate(), made);
    EXPECT_EQ(*added, 3);
}

TEST_F(VLLibraryCollectionsTest, RemovingAPingServiceGoesByEqualityAndReachesTheFeeds)
{
    const auto library = installNewLibrary(false);
    const auto listed = makeCollectionsPingService();
    library->addPingService(listed);
    const auto feed = addFeed(*library->rootFolder());
    // Equal in name, method and address, though another record.
    feed->feedAttributes()->addPingService(makeCollectionsPingService());

    EXPECT_EQ(library->feedsUsingPingService(*listed), QList<std::shared_ptr<VLFeed>>{feed});
    // A new library may list ping services of its own, so the count is compared with its earlier
    // value, not with a fixed number.
    const qsizetype before = library->countOfPingServices();
    // Passes a third record, neither the listed one nor the feed's. Both still go, because they
    // equal it.
    library->removePingService(makeCollectionsPingService());
    EXPECT_EQ(library->countOfPingServices(), before - 1);
    // Comparing shared pointers compares addresses, so this shows that the listed record itself
    // has left.
    EXPECT_FALSE(library->pingServices().contains(listed));
    EXPECT_TRUE(feed->feedAttributes()->pingServices().isEmpty());
}

TEST_F(VLLibraryCollectionsTest, RecordListObserversHearEveryChangeAndItsUndo)
{
    const auto library = installNewLibrary(true);
    QStringList heard;
    QList<qint64> tokens;
    for (const auto &[list, name] : {std::pair{VLLibrary::RecordList::Servers, "servers"},
                                     std::pair{VLLibrary::RecordList::Weblogs, "weblogs"},
                                     std::pair{VLLibrary::RecordList::PingServices, "pings"}})
        tokens.append(library->addRecordListObserver(
            list, [&heard, name = QString::fromLatin1(name)](VLLibrary::RecordListChange change, qsizetype index) {
                heard.append(name + (change == VLLibrary::RecordListChange::Insertion ? " +" : " -") +
                             QString::number(index));
            }));
    // An added ping service lands after those already listed, so its index is this count: with 2
    // present, the entries read "pings +2" and "pings -2".
    const qsizetype builtInPings = library->countOfPingServices();

    library->addServer(makeServer(QStringLiteral("A")));
    const auto weblog = VLWeblog::weblog();
    library->addWeblog(weblog);
    const auto ping = makeCollectionsPingService();
    library->addPingService(ping);
    library->removePingService(ping);
    // Drops the actions of the additions above, so undo() reverts just the weblog's removal.
    undoManager().removeAllActions();
    library->removeWeblog(weblog);
    undoManager().undo();
    // Undoing a removal is heard as an insertion at the old index, hence the closing "weblogs +0".
    EXPECT_EQ(heard, (QStringList{"servers +0", "weblogs +0", "pings +" + QString::number(builtInPings),
                                  "pings -" + QString::number(builtInPings), "weblogs -0", "weblogs +0"}));

    for (const qint64 token : tokens)
        library->removeRecordListObserver(token);
    library->addServer(makeServer(QStringLiteral("B")));
    EXPECT_EQ(heard.size(), 6) << "removed observers hear nothing";
}

TEST_F(VLLibraryCollectionsTest, UniqueNameForServer)
{
    // Returns a maker, not a server, so that each server is created only after its row's library
    // is installed.
    const auto named = [](const char *name) {
        return [name] { return makeServer(QString::fromUtf8(name)); };
    };
    const auto mobileMe = [](const char *userName) {
        return [userName] {
            std::shared_ptr<VLServer> server = VLLibraryObject::create<VLMobileMeServer>();
            // The empty name makes the library build one from the kind of server and the user
            // name, leaving out the brackets when there is no user.
            server->setName(QString());
            server->setUserName(QString::fromUtf8(userName));
            return server;
        };
    };
    const auto localFolder = [] {
        std::shared_ptr<VLServer> server = VLLibraryObject::create<VLFileServer>();
        // Left without a name, this server is known by the host of its web address, "example.org".
        server->setWebAddress(QUrl(QStringLiteral("https://example.org/podcast/")));
        return server;
    };
    // The number is not simply the lowest free one: two servers called "Files" lead to "Files 2"
    // although "Files 1" is free, whereas "Files" with "Files 2" leads to "Files 1". A name nobody
    // bears stays as it is.
    const struct
    {
        const char *name;
        QStringList listed;
        std::function<std::shared_ptr<VLServer>()> make;
        QString expected;
    } cases[] = {
        {"two servers bear the name", {"Files", "Files"}, named("Files"), "Files 2"},
        {"the name and the name 1", {"Files", "Files 1"}, named("Files"), "Files 2"},
        {"the name and the name 2", {"Files", "Files 2"}, named("Files"), "Files 1"},
        {"a name nobody bears", {"Files"}, named("Site"), "Site"},
        {"an empty list", {}, named("Files"), "Files"},
        {"unnamed MobileMe of user1", {"Files"}, mobileMe("user1"), "MobileMe (user1)"},
        {"unnamed MobileMe without user", {}, mobileMe(""), "MobileMe"},
        {"unnamed local folder", {"example.org"}, localFolder, "example.org 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh library for each row keeps the names of earlier rows from counting as taken.
        const auto library = installNewLibrary(false);
        for (const QString &name : c.listed)
            library->addServer(makeServer(name));
        EXPECT_EQ(library->uniqueNameForServer(*c.make()), c.expected);
    }

    // A listed server meets its own name.
    const auto library = installNewLibrary(false);
    const auto listed = makeServer(QStringLiteral("Files"));
    library->addServer(listed);
    // The server asked about is not left out of the comparison, so its own entry makes "Files"
    // taken.
    EXPECT_EQ(library->uniqueNameForServer(*listed), QStringLiteral("Files 1"));
}

// Adds one library with one publish job to the fixture. Whether that job's timer is armed shows if
// this computer is the one that runs scheduled jobs.
class VLScheduledFeedsTest : public VLLibraryCollectionsTest
{
protected:
    void SetUp() override
    {
        VLLibraryCollectionsTest::SetUp();
        m_library = installNewLibrary(true);
        m_job = std::make_shared<VLScheduledPublishJob>();
        m_job->setFeed(addFeed(*m_library->rootFolder()));
        // A day ahead, so an armed timer is still waiting, not fired, when the tests look at it.
        m_job->setFireDate(QDateTime::currentDateTimeUtc().addDays(1));
        m_library->addScheduledJob(m_job);
        // Lets the saves caused by the set-up finish, so a test can take the file's bytes as a
        // steady starting point.
        manager().operationQueue().waitUntilAllOperationsAreFinished();
    }

    // A job without a timer counts as not armed.
    bool isArmed() const { return m_job->timer() && m_job->timer()->isActive(); }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLScheduledPublishJob> m_job;
};

TEST_F(VLScheduledFeedsTest, JobsRunOnlyOnTheDeviceForScheduledFeeds)
{
    const auto thisComputer = m_library->deviceForScheduledFeeds();
    const QByteArray saved = fileBytes(dataFilePath());

    // Another record of the same computer changes nothing and saves nothing.
    m_library->setDeviceForScheduledFeeds(VLLibraryDevice::currentDevice());
    // Gives a needless save time to reach the file, so that the byte comparison would reveal it.
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    EXPECT_EQ(m_library->deviceForScheduledFeeds(), thisComputer);
    EXPECT_EQ(fileBytes(dataFilePath()), saved);

    m_library->schedulePublishJobs();
    ASSERT_TRUE(isArmed());
    const auto other = makeDevice(CollectionsForeignDevice);
    m_library->addDevice(other);
    m_library->setDeviceForScheduledFeeds(other);
    // Handing the jobs to another device stops the timer at once, with no further call to
    // schedulePublishJobs(); handing them back below arms it again the same way.
    EXPECT_FALSE(isArmed());
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    EXPECT_EQ(VLTest::readPropertyListWithPython(dataFilePath())["deviceForScheduledFeeds"].toString(),
              CollectionsForeignDevice);

    m_library->setDeviceForScheduledFeeds(thisComputer);
    EXPECT_TRUE(isArmed());
}

TEST_F(VLScheduledFeedsTest, ResetKeepsOnlyThisComputerAndTakesTheJobsOver)
{
    for (const QString &identifier : {CollectionsForeignDevice, OtherForeignDevice}) {
        const auto device = makeDevice(identifier);
        m_library->addDevice(device);
        // Asserted because the checks at the end expect these files to be gone, which would prove
        // nothing had they never been written.
        ASSERT_TRUE(device->saveInLibrary(nullptr));
    }
    const auto thisComputer = m_library->deviceWithIdentifier(VLLibraryDevice::currentDeviceIdentifier());
    ASSERT_TRUE(thisComputer->saveInLibrary(nullptr));
    // The computer that runs the jobs has no record here yet.
    const auto standIn = makeDevice(QStringLiteral("0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9"));
    m_library->setDeviceForScheduledFeeds(standIn);
    // Confirms that the timer is stopped beforehand, so the armed timer found later is the work of
    // resetDevices().
    ASSERT_FALSE(isArmed());

    m_library->resetDevices();
    // The surviving entry is the very record looked up above, not a new one for the same computer.
    EXPECT_EQ(m_library->devices(), QList<std::shared_ptr<VLLibraryDevice>>{thisComputer});
    EXPECT_EQ(m_library->deviceForScheduledFeeds(), thisComputer);
    EXPECT_TRUE(isArmed());
    EXPECT_FALSE(QFile::exists(deviceFilePath(CollectionsForeignDevice)));
    EXPECT_FALSE(QFile::exists(deviceFilePath(OtherForeignDevice)));
    EXPECT_TRUE(QFile::exists(deviceFilePath(thisComputer->deviceIdentifier())));
}

TEST_F(VLLibraryCollectionsTest, FeedLookupsFollowTheTree)
{
    const auto library = installNewLibrary(false);
    auto folder = VLLibraryObject::create<VLFolder>();
    library->rootFolder()->addFolder(folder);
    folder->setName(QStringLiteral("Shows"));
    // The feed lies one folder below the root, so finding it requires the lookup to reach into
    // subfolders.
    const auto nested = addFeed(*folder);
    EXPECT_EQ(library->feedWithIdentifier(nested->libraryObjectIdentifier()), nested);

    // Added and removed after the first lookup.
    const auto later = addFeed(*library->rootFolder());
    // A table filled at the first lookup and never updated would miss this feed, and would still
    // find the one removed next.
    EXPECT_EQ(library->feedWithIdentifier(later->libraryObjectIdentifier()), later);
    folder->removeFeed(nested);
    // The test still holds the feed itself, so the empty result comes from its leaving the tree,
    // not from its being destroyed.
    EXPECT_FALSE(library->feedWithIdentifier(nested->libraryObjectIdentifier()));
    EXPECT_FALSE(library->feedWithIdentifier(VLString::UUIDString()));

    later->setFilename(QStringLiteral("show.xml"));
    // The lookup is given the absolute path, not the bare "show.xml" that was set.
    EXPECT_EQ(library->feedWithFilename(later->absoluteFilename()), later);
    EXPECT_FALSE(library->feedWithFilename(m_folder + QStringLiteral("/Feeds/other.xml")));
}
