/*
 * Tests how a library is filled from its data file and device records, how it is written back, and
 * how a change made by another process is merged into the library in use. The reading tests write
 * a property list with Python, read it into a fresh library that is not marked as loaded, and
 * compare the result. The merge tests start from a loaded and saved library, let a child process
 * replace the data file, and then run the event loop until the change is noticed. Queued saves
 * have to end before the file is compared or changed from outside, or a late write would disturb
 * the result.
 */
#include "VLLibraryTestFixture.h"
#include "VLTestChild.h"

#include "VLBuildSettings.h"
#include "model/VLLibraryDevice.h"
#include "model/VLStringText.h"
#include "model/VLTemplate.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"
#include "publishing/VLPingService.h"
#include "publishing/VLScheduledPublishJob.h"
#include "weblogs/VLWeblog.h"

#include <QJsonArray>

#include <chrono>

namespace {

// ForeignDevice gets a record in the Devices folder where a test needs a second computer.
// UnsyncedDevice never gets one under its own name, so it serves as the computer that is known
// only by its identifier.
const QString ForeignDevice = QStringLiteral("6F1C2B3A-0D4E-4F50-8A61-B7C8D9E0F1A2");
const QString UnsyncedDevice = QStringLiteral("0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9");
const QString FeedIdentifier = QStringLiteral("C0FFEE00-1111-4222-8333-444455556666");

// Changes the library data file as another computer's installation would, then writes it atomically.
// Arguments: the file's path, then "corrupt", or changes of the form NAME=VALUE.
int changeLibraryData(const QStringList &arguments)
{
    const QString path = arguments.value(0);
    // The bytes begin like a binary property list but cannot be parsed as one. They are written
    // atomically like the other changes, so the two kinds differ in content and not in how the
    // file is replaced.
    if (arguments.value(1) == QLatin1String("corrupt"))
        return VLPropertyList::writeDataAtomically("bplist00 and nothing more", path, nullptr) ? 0 : 1;

    std::optional<QVariantMap> dictionary =
        VLLibraryObject::dictionaryFromPropertyListFileAtURL(QUrl::fromLocalFile(path), nullptr);
    if (!dictionary)
        return 1;
    // The changes are applied in order to one dictionary and written once at the end, so a run
    // with several changes replaces the file a single time. A name that matches no branch is
    // ignored and the run still succeeds.
    for (const QString &change : arguments.mid(1)) {
        const QString name = change.section(QLatin1Char('='), 0, 0);
        // Everything after the first equals sign belongs to the value: "addServer=a=b" gives the
        // name "addServer" and the value "a=b".
        const QString value = change.section(QLatin1Char('='), 1);
        if (name == QLatin1String("removeServer")) {
            QVariantList servers;
            for (const QVariant &server : dictionary->value(VLLibrary::ServersKey).toList()) {
                if (server.toMap().value(VLLibraryObject::LibraryObjectIdentifierKey) != value)
                    servers.append(server);
            }
            dictionary->insert(VLLibrary::ServersKey, servers);
        } else if (name == QLatin1String("addServer")) {
            QVariantList servers = dictionary->value(VLLibrary::ServersKey).toList();
            servers.append(QVariantMap{{VLLibraryObject::LibraryObjectIdentifierKey, VLString::UUIDString()},
                                       {VLServer::ProtocolKey, qint64(VLServerProtocolFileExport)},
                                       {QStringLiteral("name"), value}});
            dictionary->insert(VLLibrary::ServersKey, servers);
        } else if (name == QLatin1String("addDefaultTemplate")) {
            // Adds the template and makes it the default in the same write, so the reader meets a
            // default identifier that its own template list does not know yet.
            QVariantList templates = dictionary->value(VLLibrary::TemplatesKey).toList();
            templates.append(
                QVariantMap{{VLLibraryObject::LibraryObjectIdentifierKey, value},
                            {QStringLiteral("name"), QStringLiteral("Shared")},
                            {QStringLiteral("templateType"), qint64(VLTemplate::CustomTemplateType)}});
            dictionary->insert(VLLibrary::TemplatesKey, templates);
            dictionary->insert(VLLibrary::DefaultTemplateKey, value);
        } else if (name == QLatin1String("libraryVersion")) {
            dictionary->insert(VLLibrary::LibraryVersionKey, value.toLongLong());
        }
    }
    const QByteArray data = VLPropertyList::binaryData(
        VLLibraryObject::dictionaryForPropertyListSerialization(*dictionary), nullptr);
    return VLPropertyList::writeDataAtomically(data, path, nullptr) ? 0 : 1;
}
// The registered name has to match the one changeInAnotherProcess passes after "--child".
VL_TEST_CHILD(changeLibraryData, changeLibraryData);

// Runs changeLibraryData in a second process and returns once it has ended, so the new file is in
// place by then. The exit code is 0 only if the file was written. A failed assertion here leaves
// just this helper: the test is marked as failed but goes on.
void changeInAnotherProcess(const QStringList &arguments)
{
    QProcess child;
    child.start(VLTest::testProgramPath(),
                QStringList{QStringLiteral("--child"), QStringLiteral("changeLibraryData")} + arguments);
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

QStringList serverNames(const VLLibrary &library)
{
    QStringList names;
    for (const auto &server : library.servers())
        names.append(server->name());
    return names;
}

// The record's own object identifier is new on each call; the computer is told apart by
// deviceIdentifier alone. Two calls with the same identifier therefore give two records of one
// computer.
QJsonObject deviceRecord(const QString &identifier, const QString &name)
{
    return {{"libraryObjectIdentifier", VLString::UUIDString()},
            {"libraryObjectAppVersion", 372},
            {"deviceIdentifier", identifier},
            {"deviceName", name}};
}

QJsonObject server(const QString &identifier, VLServerProtocol protocol, const QString &name)
{
    return {{"libraryObjectIdentifier", identifier}, {"protocol", int(protocol)}, {"name", name}};
}

class VLLibraryTest : public VLLibraryTestFixture
{
protected:
    // A new library, installed in the manager as loading does, filled from the data file.
    std::shared_ptr<VLLibrary> readLibrary(VLError *error = nullptr, bool acceptNewer = false)
    {
        // Installed as not loaded, so that filling it queues no save that would overwrite the file
        // under test. The outcome goes to m_readResult because the library is returned after a
        // failed read too, for tests that check what a refused file leaves behind.
        auto library = installNewLibrary(false);
        library->setAcceptsNewerLibraryVersion(acceptNewer);
        m_readResult = library->readFromURL(QUrl::fromLocalFile(dataFilePath()), error);
        return library;
    }

    bool m_readResult = false;
};

} // namespace

TEST_F(VLLibraryTest, NewLibraryStartsWithTheStandardContent)
{
    const auto library = installNewLibrary(false);

    EXPECT_EQ(library->rootFolder()->name(), QStringLiteral("Feeds"));
    EXPECT_TRUE(library->rootFolder()->items().isEmpty());
    // The extra template is the default one, which the next check finds at the end of the list.
    EXPECT_EQ(library->templates().size(), VLTemplate::standardTemplates().size() + 1);
    EXPECT_EQ(library->templates().last(), library->defaultTemplate());
    EXPECT_EQ(library->pingServices().size(), VLPingService::builtInPingServices().size());
    ASSERT_EQ(library->devices().size(), 1);
    EXPECT_EQ(library->devices().first()->deviceIdentifier(), VLLibraryDevice::currentDeviceIdentifier());
    EXPECT_EQ(library->deviceForScheduledFeeds(), library->devices().first());
    // A library that was never read has version 0. The layout number 300 shows up in the file when
    // it is written, not in the new object.
    EXPECT_EQ(library->libraryVersion(), 0);
    EXPECT_TRUE(library->servers().isEmpty() && library->weblogs().isEmpty() &&
                library->scheduledJobs().isEmpty());
    EXPECT_TRUE(VLString::isUUIDString(library->libraryObjectIdentifier()));
    // Making a library is nothing the user could undo.
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(VLLibraryTest, DataFileHoldsExactlyTheLibraryKeys)
{
    const auto library = installNewLibrary(false);
    // Gives the server list an entry, so that the check further down can see a record inside the
    // list and not just the key.
    library->addServer(makeServer(QStringLiteral("Files")));
    ASSERT_TRUE(library->writeToURL(QUrl::fromLocalFile(dataFilePath()), nullptr));

    QJsonObject stored = VLTest::readPropertyListWithPython(dataFilePath());
    QStringList keys = stored.keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"buildVersion", "defaultTemplate", "deviceForScheduledFeeds",
                                 "libraryObjectAppVersion", "libraryObjectIdentifier", "libraryVersion",
                                 "pingServices", "rootFolder", "scheduledJobs", "servers", "templates",
                                 "weblogs"}));
    EXPECT_EQ(stored["libraryObjectIdentifier"].toString(), library->libraryObjectIdentifier());
    EXPECT_EQ(stored["libraryObjectAppVersion"].toInt(), 372);
    EXPECT_EQ(stored["libraryVersion"].toInt(), 300);
    EXPECT_EQ(stored["buildVersion"].toInteger(), QStringLiteral(VELMOR_BUILD_NUMBER).toLongLong());
    EXPECT_EQ(stored["defaultTemplate"].toString(), library->defaultTemplate()->libraryObjectIdentifier());
    EXPECT_EQ(stored["deviceForScheduledFeeds"].toString(), VLLibraryDevice::currentDeviceIdentifier());
    EXPECT_EQ(stored["servers"].toArray().at(0).toObject()["name"].toString(), QStringLiteral("Files"));
    EXPECT_EQ(stored["templates"].toArray().size(), library->templates().size());
    EXPECT_EQ(stored["rootFolder"].toObject()["name"].toString(), QStringLiteral("Feeds"));
    EXPECT_TRUE(stored["scheduledJobs"].toArray().isEmpty());

    // Missing references are stored as the null marker.
    writeWithPlistlib(dataFilePath(), {{"libraryObjectIdentifier", library->libraryObjectIdentifier()}});
    const auto reread = readLibrary();
    ASSERT_TRUE(m_readResult);
    // The file just read has neither reference. The default template stays empty, but a missing
    // device falls back to the current computer, so it has to be cleared by hand before the null
    // marker can be expected for it.
    reread->setDeviceForScheduledFeeds(nullptr);
    ASSERT_TRUE(reread->writeToURL(QUrl::fromLocalFile(dataFilePath()), nullptr));
    stored = VLTest::readPropertyListWithPython(dataFilePath());
    EXPECT_EQ(stored["defaultTemplate"].toString(), QStringLiteral("$VLNULL$"));
    EXPECT_EQ(stored["deviceForScheduledFeeds"].toString(), QStringLiteral("$VLNULL$"));
}

TEST_F(VLLibraryTest, LibraryVersionDecidesWhetherTheFileIsRead)
{
    // The same identifier is used in each case, which shows that it is taken even from a file
    // whose version is refused.
    const QString identifier = QStringLiteral("11111111-2222-4333-8444-555555555555");
    const struct
    {
        const char *name;
        QJsonValue version;
        bool acceptNewer;
        bool read;
        qint64 libraryVersion;
    } cases[] = {
        {"absent", QJsonValue(QJsonValue::Undefined), false, true, 0},
        {"300", 300, false, true, 300},
        {"301", 301, false, false, 301},
        {"301 when newer versions are accepted", 301, true, true, 301},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject file{
            {"libraryObjectIdentifier", identifier},
            {"servers", QJsonArray{server(VLString::UUIDString(), VLServerProtocolFTP, "Files")}}};
        if (!c.version.isUndefined())
            file.insert("libraryVersion", c.version);
        writeWithPlistlib(dataFilePath(), file);
        // Counted on a separate new library, since a refused file must leave the templates a
        // library starts with.
        const int templatesOfANewLibrary = VLLibraryObject::create<VLLibrary>()->templates().size();

        VLError error;
        const auto library = readLibrary(&error, c.acceptNewer);
        EXPECT_EQ(m_readResult, c.read);
        // Identifier and version are taken over before the version decides about the rest. For 301
        // without consent the library answers 301 and the file's identifier, yet has no servers
        // and its initial templates.
        EXPECT_EQ(library->libraryObjectIdentifier(), identifier);
        EXPECT_EQ(library->libraryVersion(), c.libraryVersion);
        if (c.read) {
            EXPECT_TRUE(error.isNull());
            EXPECT_EQ(serverNames(*library), QStringList{"Files"});
            // Whatever version was read, the file is written as this version's layout.
            ASSERT_TRUE(library->writeToURL(QUrl::fromLocalFile(dataFilePath()), nullptr));
            EXPECT_EQ(VLTest::readPropertyListWithPython(dataFilePath())["libraryVersion"].toInt(), 300);
        } else {
            EXPECT_EQ(error, VLError(VLLibraryErrorDomain, VLLibrary::NewerLibraryVersionError));
            EXPECT_TRUE(library->servers().isEmpty());
            EXPECT_EQ(library->templates().size(), templatesOfANewLibrary);
        }
    }
}

// Feeds the reader one file in which good and unusable entries stand side by side. A bad entry
// must cost only itself: the read succeeds, and the entries after it are still taken.
TEST_F(VLLibraryTest, ReadingTakesWhatFitsAndSkipsTheRest)
{
    const QString devices = packagePath() + QStringLiteral("/Devices/");
    writeWithPlistlib(deviceFilePath(ForeignDevice), deviceRecord(ForeignDevice, "Studio"));
    // Listed after the first: the same computer under another file name.
    writeWithPlistlib(devices + QStringLiteral("Z-repeat.vldevice"), deviceRecord(ForeignDevice, "Repeat"));
    // The identifier is not a UUID and would lead out of the Devices folder if a path were built
    // from it, so no device may come of this record.
    writeWithPlistlib(devices + QStringLiteral("escape.vldevice"), deviceRecord("../x", "Intruder"));
    // A well-formed record under another extension. Only .vldevice files count, so UnsyncedDevice
    // must not appear among the devices.
    writeWithPlistlib(devices + QStringLiteral("notes.plist"),
                      deviceRecord(UnsyncedDevice, "Not a device file"));

    const QString mine = VLString::UUIDString();
    const QString shared = VLString::UUIDString();
    writeWithPlistlib(
        dataFilePath(),
        {{"libraryObjectIdentifier", VLString::UUIDString()},
         {"libraryVersion", 300},
         {"servers",
          QJsonArray{server(VLString::UUIDString(), VLServerProtocolFTP, "Files"),
                     server(VLString::UUIDString(), VLServerProtocolMobileMe, "Old"), "not a dictionary",
                     server(VLString::UUIDString(), VLServerProtocolFileExport, "Export")}},
         {"weblogs", "not an array"},
         {"pingServices", QJsonArray{QJsonObject{{"libraryObjectIdentifier", "P1"}, {"name", "Ping"}}}},
         {"templates", QJsonArray{QJsonObject{{"libraryObjectIdentifier", mine}, {"name", "Mine"}},
                                  QJsonObject{{"libraryObjectIdentifier", shared}, {"name", "Shared"}}}},
         {"defaultTemplate", shared},
         {"deviceForScheduledFeeds", ForeignDevice},
         {"rootFolder",
          QJsonObject{{"folderItemType", "VLFolder"},
                      {"name", "Feeds"},
                      {"items", QJsonArray{QJsonObject{{"folderItemType", "VLFeed"},
                                                       {"libraryObjectIdentifier", FeedIdentifier},
                                                       {"identifier", VLString::UUIDString()}}}}}},
         {"scheduledJobs",
          QJsonArray{
              QJsonObject{{"feed", FeedIdentifier}, {"itemGUID", "kept"}},
              // A job without a date or a GUID is a job still, one that never fires.
              QJsonObject{{"feed", FeedIdentifier},
                          {"itemGUID", "$VLNULL$"},
                          {"fireDate", "$VLNULL$"},
                          {"libraryObjectIdentifier", "$VLNULL$"}},
              QJsonObject{{"feed", "$VLNULL$"}, {"itemGUID", "no feed"}},
              QJsonObject{{"feed", VLString::UUIDString()}, {"itemGUID", "deleted feed"}},
              QJsonObject{{"feed", FeedIdentifier}, {"itemGUID", 12}},
              QJsonObject{{"feed", FeedIdentifier}, {"itemGUID", "date as text"}, {"fireDate", "tomorrow"}},
              QJsonObject{{"feed", FeedIdentifier},
                          {"itemGUID", "identifier as list"},
                          {"libraryObjectIdentifier", QJsonArray{}}},
              "not a dictionary"}}});

    VLLogCapture log;
    const auto library = readLibrary();
    ASSERT_TRUE(m_readResult);

    EXPECT_EQ(serverNames(*library), (QStringList{"Files", "Export"}));
    EXPECT_TRUE(library->weblogs().isEmpty());
    // The stored lists replace those a new library starts with: one ping service and two templates
    // remain, with no built-in ones beside them.
    ASSERT_EQ(library->pingServices().size(), 1);
    EXPECT_EQ(library->pingServices().first()->name(), QStringLiteral("Ping"));
    ASSERT_EQ(library->templates().size(), 2);
    // The default is the second template on purpose, so that simply picking the first would fail.
    EXPECT_EQ(library->defaultTemplate(), library->templates().at(1));
    EXPECT_EQ(library->defaultTemplate()->libraryObjectIdentifier(), shared);

    ASSERT_EQ(library->devices().size(), 2);
    // The current computer comes first although the test writes no record for it. Of the four
    // records written, only "Studio" joins it.
    EXPECT_EQ(library->devices().at(0)->deviceIdentifier(), VLLibraryDevice::currentDeviceIdentifier());
    EXPECT_EQ(library->devices().at(1)->deviceIdentifier(), ForeignDevice);
    EXPECT_EQ(library->devices().at(1)->deviceName(), QStringLiteral("Studio"));
    EXPECT_EQ(library->deviceForScheduledFeeds(), library->devices().at(1));
    const QStringList lines = log.lines();
    // Three records are left out, but just one line of this kind is logged. The repeated record's
    // file must also stay on disk, as the check after this one shows.
    EXPECT_EQ(lines.filter(QStringLiteral("Cannot create device: ")).size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(devices + QStringLiteral("Z-repeat.vldevice")));

    ASSERT_EQ(library->rootFolder()->allFeeds().size(), 1);
    // Two of the eight entries survive. A null GUID, date or identifier is accepted, while a value
    // of the wrong type, such as the number 12 as GUID or the text "tomorrow" as date, drops the
    // job. So does a feed that is null or not in the tree.
    ASSERT_EQ(library->scheduledJobs().size(), 2);
    EXPECT_EQ(library->scheduledJobs().first()->itemGUID(), QStringLiteral("kept"));
    // The job holds the very feed object of the tree, found through the libraryObjectIdentifier
    // stored in both places.
    EXPECT_EQ(library->scheduledJobs().first()->feed(), library->rootFolder()->allFeeds().first());
    EXPECT_TRUE(library->scheduledJobs().last()->itemGUID().isEmpty());
    EXPECT_FALSE(library->scheduledJobs().last()->fireDate().isValid());
    EXPECT_TRUE(library->dateLibraryFileLastChanged().isValid());
    EXPECT_FALSE(library->isBeingUpdated());
}

TEST_F(VLLibraryTest, DeviceForScheduledFeedsIsTheComputerTheFileNames)
{
    writeWithPlistlib(deviceFilePath(ForeignDevice), deviceRecord(ForeignDevice, "Studio"));
    const QString current = VLLibraryDevice::currentDeviceIdentifier();
    const struct
    {
        const char *name;
        QJsonValue stored;
        QString expected;
    } cases[] = {
        {"absent", QJsonValue(QJsonValue::Undefined), current},
        {"null", "$VLNULL$", current},
        {"a listed computer", ForeignDevice, ForeignDevice},
        {"a malformed identifier", "../x", current},
        // Its record has not been synchronised yet: the role stays with it, this computer does not take over.
        {"a computer without a record yet", UnsyncedDevice, UnsyncedDevice},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject file{{"libraryObjectIdentifier", VLString::UUIDString()}, {"libraryVersion", 300}};
        if (!c.stored.isUndefined())
            file.insert("deviceForScheduledFeeds", c.stored);
        writeWithPlistlib(dataFilePath(), file);
        const auto library = readLibrary();
        ASSERT_TRUE(m_readResult);
        const auto device = library->deviceForScheduledFeeds();
        ASSERT_TRUE(device);
        EXPECT_EQ(device->deviceIdentifier(), c.expected);
        // Looking up the identifier finds a computer that is in the device list. For the one
        // without a record it finds nothing, although deviceForScheduledFeeds answers a device for
        // it: that object is kept outside the list.
        EXPECT_EQ(library->deviceWithIdentifier(c.expected), c.expected == UnsyncedDevice ? nullptr : device);
    }

    // The stand-in of the last case is stored by its identifier, is never written as a record of its own,
    // and gives way to the computer's record once that arrives.
    const auto library = manager().library();
    // The manager still holds the library of the loop's last case, so this is the device made for
    // UnsyncedDevice.
    const auto standIn = library->deviceForScheduledFeeds();
    EXPECT_FALSE(standIn->isCurrentDevice());
    EXPECT_FALSE(standIn->shouldSaveInLibrary());
    ASSERT_TRUE(library->writeToURL(QUrl::fromLocalFile(dataFilePath()), nullptr));
    EXPECT_EQ(VLTest::readPropertyListWithPython(dataFilePath())["deviceForScheduledFeeds"].toString(),
              UnsyncedDevice);
    EXPECT_FALSE(QFile::exists(deviceFilePath(UnsyncedDevice)));

    auto arrived = VLLibraryObject::create<VLLibraryDevice>();
    arrived->setDeviceIdentifier(UnsyncedDevice);
    library->addDevice(arrived);
    EXPECT_EQ(library->deviceForScheduledFeeds(), arrived);
}

// Starts each test with a loaded library that is already on disk and has two servers, "Kept" and
// "Gone", and a feed that uses "Gone" in all three server roles. Removing "Gone" from outside thus
// touches both the list and the references to it.
class VLLibraryMergeTest : public VLLibraryTest
{
protected:
    void SetUp() override
    {
        VLLibraryTest::SetUp();
        m_library = installNewLibrary(true);
        m_kept = makeServer(QStringLiteral("Kept"));
        m_gone = makeServer(QStringLiteral("Gone"));
        m_library->addServer(m_kept);
        m_library->addServer(m_gone);
        m_feed = addFeed(*m_library->rootFolder());
        VLFeedAttributes &attributes = *m_feed->feedAttributes();
        attributes.setServer(m_gone);
        attributes.setImagesServer(m_gone);
        attributes.setEnclosuresServer(m_gone);
        // The child process edits the file that this writes. Waiting for the queue afterwards
        // ensures that no save from the set-up lands on top of the child's change.
        ASSERT_TRUE(m_library->saveInLibrary(nullptr));
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        undoManager().removeAllActions();
        // Counted only from here, so that the set-up cannot add to the number the tests compare.
        m_updates = countNotifications(VLLibraryDidUpdateNotification);
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLServer> m_kept;
    std::shared_ptr<VLServer> m_gone;
    std::shared_ptr<VLFeed> m_feed;
    std::shared_ptr<int> m_updates;
};

TEST_F(VLLibraryMergeTest, AnotherProcessesChangeIsMergedInOneStep)
{
    QStringList events;
    // Records whether the server is still listed when the removal is announced, since observers
    // are to be told while they can still find it there.
    observe(VLLibraryWillRemoveServerNotification, [&](const VLNotification &notification) {
        const bool listed = m_library->servers().contains(m_gone);
        events.append(notification.objectAs<VLServer>()->name() + (listed ? " leaves" : " already gone"));
    });
    observe(VLLibraryDidUpdateNotification, [&](const VLNotification &notification) {
        EXPECT_EQ(notification.object, m_library.get());
        EXPECT_FALSE(m_library->isBeingUpdated());
        events.append(QStringLiteral("updated"));
    });

    QStringList listChanges;
    // Insertions are reported before removals, with the index valid at that moment. From Kept,
    // Gone the new server goes in at 2, then Gone leaves from 1, which results in Kept, Added.
    const qint64 observer = m_library->addRecordListObserver(
        VLLibrary::RecordList::Servers, [&](VLLibrary::RecordListChange change, qsizetype index) {
            listChanges.append((change == VLLibrary::RecordListChange::Insertion ? "insert " : "remove ") +
                               QString::number(index));
        });

    const QString sharedTemplate = VLString::UUIDString();
    // All three changes go into one run of the child, hence one replacement of the file and one
    // expected update.
    changeInAnotherProcess({dataFilePath(), "removeServer=" + m_gone->libraryObjectIdentifier(),
                            "addServer=Added", "addDefaultTemplate=" + sharedTemplate});
    // Taken before the wait in which the merge is expected, so that the later comparison reveals a
    // merge that writes the file back.
    const QByteArray changed = fileBytes(dataFilePath());
    ASSERT_TRUE(VLTest::waitUntil([&] { return *m_updates > 0; }));

    EXPECT_EQ(events, (QStringList{"Gone leaves", "updated"}));
    EXPECT_EQ(serverNames(*m_library), (QStringList{"Kept", "Added"}));
    // The windows that list servers hear of the merge as of any other change.
    EXPECT_EQ(listChanges, (QStringList{"insert 2", "remove 1"}));
    // The callback refers to a local list of this test, while the library lives on in the fixture
    // until after the test body. It has to be removed before the body ends.
    m_library->removeRecordListObserver(observer);
    const VLFeedAttributes &attributes = *m_feed->feedAttributes();
    EXPECT_FALSE(attributes.server() || attributes.imagesServer() || attributes.enclosuresServer());
    // A default template that is new in the file is found.
    EXPECT_EQ(m_library->defaultTemplate()->libraryObjectIdentifier(), sharedTemplate);
    // Another computer's edit is nothing to undo here, and nothing is written back.
    EXPECT_FALSE(undoManager().canUndo());
    // Lets any save that the merge might have queued finish first; otherwise the file could look
    // unchanged merely because the write was still to come.
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    EXPECT_EQ(fileBytes(dataFilePath()), changed);
    EXPECT_FALSE(manager().suspendLibraryDataChange());
    EXPECT_EQ(*m_updates, 1);

    // Saving resumes afterwards.
    m_library->addServer(makeServer(QStringLiteral("Later")));
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    EXPECT_NE(fileBytes(dataFilePath()), changed);
}

TEST_F(VLLibraryMergeTest, OwnSavesAreNotMerged)
{
    // The manager writes the data file without coordination, the save queue with it. Each is given time
    // enough to be reported on its own, had the file watcher taken it for an outside change.
    ASSERT_TRUE(manager().saveLibrary(nullptr));
    VLTest::spinEventLoop(std::chrono::milliseconds(500));
    // Has to be on disk before the child starts. The child edits the file's content, so a server
    // missing there would be missing from the merged list as well.
    m_library->addServer(makeServer(QStringLiteral("Queued")));
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    VLTest::spinEventLoop(std::chrono::milliseconds(500));

    changeInAnotherProcess({dataFilePath(), "addServer=Outside"});
    ASSERT_TRUE(VLTest::waitUntil([&] { return *m_updates > 0; }));
    // The wait above ends with the first update. This extra time lets a second one arrive, which
    // would show that an own save had been reported late.
    VLTest::spinEventLoop(std::chrono::milliseconds(300));
    EXPECT_EQ(*m_updates, 1);
    EXPECT_EQ(serverNames(*m_library), (QStringList{"Kept", "Gone", "Queued", "Outside"}));
}

TEST_F(VLLibraryMergeTest, NewerOrUnreadableChangesAreNotMerged)
{
    VLLogCapture log;
    changeInAnotherProcess({dataFilePath(), "corrupt"});
    // No update is announced for an unreadable file, so the log line is the only sign that the
    // change was noticed. The session must stay writable afterwards.
    ASSERT_TRUE(VLTest::waitUntil([&] {
        return !log.lines().filter(QStringLiteral("Couldn't get plist for library data file")).isEmpty();
    }));
    EXPECT_FALSE(manager().isReadOnly());

    // Puts a readable file back over the corrupt one. The child reads the file before changing it
    // and would exit with 1 otherwise.
    ASSERT_TRUE(m_library->saveInLibrary(nullptr));
    // The removal travels with the newer version so that a wrongly performed merge would be
    // visible: "Gone" would vanish from the list and from the feed.
    changeInAnotherProcess(
        {dataFilePath(), "libraryVersion=301", "removeServer=" + m_gone->libraryObjectIdentifier()});
    // A newer layout turns the session read-only instead, so that it is never written back in the older form.
    ASSERT_TRUE(VLTest::waitUntil([] { return manager().isReadOnly(); }));
    EXPECT_EQ(serverNames(*m_library), (QStringList{"Kept", "Gone"}));
    EXPECT_EQ(m_feed->feedAttributes()->server(), m_gone);
    // Covers both changes of this test, the corrupt file and the newer one.
    EXPECT_EQ(*m_updates, 0);
}
