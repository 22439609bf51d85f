/*
 * Checks how a feed keeps its item records and drafts in its library folder, and how it takes in
 * changes made there by others. A typical test places a feed, writes the folder, alters it from
 * outside, reads it again and compares memory with disk. Python's plistlib reads the files
 * independently of the C++ code, and child processes play other installations, so their changes
 * reach the feed through the disk alone. Saves run on the manager's operation queue and outside
 * changes arrive with a delay, so tests that depend on either drain the queue or poll for the
 * result.
 */
#include "VLLibraryTestFixture.h"

#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLStringText.h"
#include "platform/VLLog.h"

#include "VLTestChild.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>

#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Used as a plain file name in "Drafts" this would climb two levels, "Drafts/../../x", and land
// beside the feed's library folder.
const QString HostileGUID = QStringLiteral("../../x");

// Child: PATH GUID TITLE. Writes a draft of an item with the GUID and title, as another installation would.
int writeDraft(const QStringList &arguments)
{
    // The child is a process of its own, so the registration done in the fixture's SetUp does not
    // reach it.
    VLFeedItem::registerArchivedClasses();
    QDir().mkpath(QFileInfo(arguments.value(0)).path());
    // The item belongs to no feed here. The feed that picks the draft up has to make itself the
    // owner.
    const auto item = VLFeedItem::initWithFeed(nullptr);
    item->setGuid(arguments.value(1));
    item->setTitle(arguments.value(2));
    return item->writeDraftToURL(QUrl::fromLocalFile(arguments.value(0)), nullptr) ? 0 : 1;
}
VL_TEST_CHILD(writeDraft, writeDraft);

// Child: PATH BYTES. Writes the bytes in place.
int writeFolderBytes(const QStringList &arguments)
{
    QFile file(arguments.value(0));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                   file.write(arguments.value(1).toUtf8()) >= 0
               ? 0
               : 1;
}
VL_TEST_CHILD(writeBytes, writeFolderBytes);

// Child: PATH. Deletes the file.
int deleteFile(const QStringList &arguments)
{
    return QFile::remove(arguments.value(0)) ? 0 : 1;
}
VL_TEST_CHILD(deleteFile, deleteFile);

// Runs the test program again as a named child and waits up to 30 seconds for it. The first
// argument is the name given to VL_TEST_CHILD, the rest go to its function: {"deleteFile", path}
// becomes "--child deleteFile path". A child that returns 1 fails the test with its error output.
// The ASSERT leaves this helper only, so the calling test goes on after a timeout.
void runFolderChild(const QStringList &arguments)
{
    QProcess child;
    child.start(VLTest::testProgramPath(), QStringList{QStringLiteral("--child")} + arguments);
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
}

// The folder's files as plistlib reads them: each record's identifier and GUID by file name, the drafts'
// root class, GUID and title by file name, and the other files' names.
const QString FolderReaderScript = QStringLiteral(R"(
import json, os, plistlib, sys
folder = sys.argv[1]
def load(path):
    with open(path, 'rb') as f:
        return plistlib.load(f)
result = {'records': {}, 'drafts': {}, 'files': sorted(os.listdir(folder))}
result['feedAttributes'] = load(os.path.join(folder, 'Feed Attributes'))['libraryObjectIdentifier']
result['iTunesAttributes'] = load(os.path.join(folder, 'iTunes Attributes'))['libraryObjectIdentifier']
for name in os.listdir(os.path.join(folder, 'Item Attributes')):
    record = load(os.path.join(folder, 'Item Attributes', name))
    result['records'][name] = [record['libraryObjectIdentifier'], record['itemGUID']]
for name in os.listdir(os.path.join(folder, 'Drafts')):
    archive = load(os.path.join(folder, 'Drafts', name))
    objects = archive['$objects']
    def resolve(value):
        return objects[value.data] if isinstance(value, plistlib.UID) else value
    root = resolve(archive['$top']['root'])
    result['drafts'][name] = [resolve(root['$class'])['$classname'], resolve(root['guid']), resolve(root['title'])]
print(json.dumps(result))
)");

// The test's own working of the name a draft gets when its GUID cannot be a file name: the SHA-256
// of the GUID's UTF-8 bytes as 64 lowercase hex digits.
QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Every path below the folder.
QStringList filesBelow(const QString &folder)
{
    QStringList paths;
    // Hidden entries are included so that a leftover dot file shows up too.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(it.next());
    // The iterator promises no order, and callers compare whole lists.
    paths.sort();
    return paths;
}

// Stamps the folder as changed the given number of seconds from now, as another computer's sync does.
void stampFolderAhead(const QString &folder, int seconds)
{
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time. With seconds at 10 the folder looks changed ten seconds from now, and so
    // newer than what this process has just written.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) + seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
}

// Gives a test a newly installed library with one folder, "Shows", to place feeds in, and makers
// for items and for records that no item holds.
class VLFeedLibraryFolderTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        // A draft is an archive that names its class, so the classes are registered before a test
        // writes or reads one.
        VLFeedItem::registerArchivedClasses();
        m_library = installNewLibrary(true);
        m_shows = makeFolder(*m_library, QStringLiteral("Shows"));
    }

    // Makes an item that knows its feed but is in neither its items nor its drafts until the
    // caller adds it.
    static std::shared_ptr<VLFeedItem> makeItem(const std::shared_ptr<VLFeed> &feed, const QString &guid,
                                                const QString &title)
    {
        auto item = VLFeedItem::initWithFeed(feed);
        item->setGuid(guid);
        item->setTitle(title);
        return item;
    }

    // A record of the feed's library folder that no item holds, as an unloaded feed has them.
    static std::shared_ptr<VLFeedItemAttributes> makeRecord(const QString &itemGUID)
    {
        // The record's library object identifier, not this GUID, names its file: identifier +
        // ".vlitem".
        auto record = VLLibraryObject::create<VLFeedItemAttributes>();
        record->setItemGUID(itemGUID);
        return record;
    }

    static QString folderOf(const VLFeed &feed) { return feed.libraryFileURL().toLocalFile(); }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_shows;
};

TEST_F(VLFeedLibraryFolderTest, TheWrittenFolderReadsInPythonAndBackWithNothingOutsideIt)
{
    const auto feed = placedFeed(*m_shows, QStringLiteral("show.xml"), MinimalChannelFile);
    // A UUID can serve as a file name, so the draft with this GUID is stored under it directly.
    // The second item's GUID holds a colon and a comma, which does not matter for its record, as
    // records are named by identifier.
    const QString uuidGUID = VLString::UUIDString();
    const auto first = makeItem(feed, uuidGUID, QStringLiteral("First"));
    const auto second = makeItem(feed, QStringLiteral("tag:example.com,2024:2"), QStringLiteral("Second"));
    feed->addItem(second);
    feed->addItem(first);
    // Shares its GUID with the first item, as a draft of an edit does. The differing title shows
    // which of the two was stored.
    feed->addDraft(makeItem(feed, uuidGUID, QStringLiteral("First, edited")));
    feed->addDraft(makeItem(feed, HostileGUID, QStringLiteral("Hostile")));
    // Saves still queued could add files between the two listings of the folder tree and spoil the
    // comparison.
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    const QString folder = folderOf(*feed);
    // A file the feed knows nothing about. Writing the folder must leave it where it is.
    writeFile(folder + QStringLiteral("/notes.txt"), "kept");
    const QStringList outsideBefore = filesBelow(m_folder);

    ASSERT_TRUE(feed->writeToURL(feed->libraryFileURL(), nullptr));

    const QJsonObject stored =
        QJsonDocument::fromJson(VLTest::runPython(FolderReaderScript, {folder})).object();
    // Python sorts by code point, capitals before small letters, hence "Item Attributes" ahead of
    // "iTunes Attributes". Comparing the whole list also rules out leftover temporary files.
    EXPECT_EQ(stored[QStringLiteral("files")].toArray(),
              QJsonArray({QStringLiteral("Drafts"), QStringLiteral("Feed Attributes"),
                          QStringLiteral("Item Attributes"), QStringLiteral("iTunes Attributes"),
                          QStringLiteral("notes.txt")}));
    EXPECT_EQ(stored[QStringLiteral("feedAttributes")].toString(),
              feed->feedAttributes()->libraryObjectIdentifier());
    EXPECT_EQ(stored[QStringLiteral("iTunesAttributes")].toString(),
              feed->iTunesAttributes()->libraryObjectIdentifier());
    // Built as the script reports it: file name to [identifier, GUID]. As the whole object is
    // compared, an extra record file, for instance one made for a draft, fails the test as well.
    QJsonObject records;
    for (const auto &item : {first, second}) {
        const QString identifier = item->itemAttributes()->libraryObjectIdentifier();
        records[identifier + QStringLiteral(".vlitem")] = QJsonArray({identifier, item->guid()});
    }
    EXPECT_EQ(stored[QStringLiteral("records")].toObject(), records);
    // A GUID that is no safe file name is hashed into its draft's name; nothing lands outside "Drafts".
    EXPECT_EQ(
        stored[QStringLiteral("drafts")].toObject(),
        QJsonObject({{uuidGUID + QStringLiteral(".vldraft"),
                      QJsonArray({QStringLiteral("VLFeedItem"), uuidGUID, QStringLiteral("First, edited")})},
                     {sha256Hex(HostileGUID) + QStringLiteral(".vldraft"),
                      QJsonArray({QStringLiteral("VLFeedItem"), HostileGUID, QStringLiteral("Hostile")})}}));
    QStringList outsideAfter = filesBelow(m_folder);
    // The slash at the end of the prefix matters. Without it, a sibling whose name merely starts
    // with the folder's name would be dropped from the comparison too, and a file that escaped
    // there would go unnoticed.
    outsideAfter.removeIf([&](const QString &path) { return path.startsWith(folder + u'/'); });
    QStringList outsideExpected = outsideBefore;
    outsideExpected.removeIf([&](const QString &path) { return path.startsWith(folder + u'/'); });
    EXPECT_EQ(outsideAfter, outsideExpected);

    // Read into a new feed: the same records in a list of their own, the drafts, the record's values.
    feed->feedAttributes()->setName(QStringLiteral("Kept Name"));
    ASSERT_TRUE(feed->writeToURL(feed->libraryFileURL(), nullptr));
    // Emptied so that canUndo() at the end can be true only through a step added from here on, by
    // the read.
    undoManager().removeAllActions();
    VLError error;
    const auto read = VLFeed::initWithFileAtURL(feed->libraryFileURL(), &error);
    EXPECT_TRUE(error.isNull()) << error.toString().toStdString();
    EXPECT_EQ(read->feedAttributes()->name(), QStringLiteral("Kept Name"));
    // Identifier and GUID are joined into one string, so a GUID attached to the wrong record
    // shows. Both lists are sorted because the order of the records is not what is checked here.
    QStringList readRecords;
    for (const auto &record : read->feedAttributes()->itemAttributes())
        readRecords.append(record->libraryObjectIdentifier() + u' ' + record->itemGUID());
    readRecords.sort();
    QStringList writtenRecords;
    for (const auto &item : {first, second})
        writtenRecords.append(item->itemAttributes()->libraryObjectIdentifier() + u' ' + item->guid());
    writtenRecords.sort();
    EXPECT_EQ(readRecords, writtenRecords);
    QStringList draftTitles;
    for (const auto &draft : read->drafts())
        draftTitles.append(draft->guid() + u' ' + draft->title());
    draftTitles.sort();
    // The order is fixed whatever UUID was drawn: '.' sorts before the digits and letters a UUID
    // starts with.
    EXPECT_EQ(draftTitles, QStringList({HostileGUID + QStringLiteral(" Hostile"),
                                        uuidGUID + QStringLiteral(" First, edited")}));
    // Reading drafts from disk is no step of the user's to undo.
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(VLFeedLibraryFolderTest, EachIdentifierGivesOneRecordTheInMemoryOneWinsAndHostileOnesAreSkipped)
{
    const auto feed = placedFeed(*m_shows, QStringLiteral("show.xml"), MinimalChannelFile, false);
    const auto kept = makeRecord(QStringLiteral("kept"));
    // A fixed time, so that the check after the read can tell whether the record in memory was
    // left untouched.
    const QDateTime keptEdited(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    kept->setLastEdited(keptEdited);
    const auto gone = makeRecord(QStringLiteral("gone"));
    feed->feedAttributes()->setItemAttributes({kept, gone});
    ASSERT_TRUE(feed->writeToURL(feed->libraryFileURL(), nullptr));
    const QString records = folderOf(*feed) + QStringLiteral("/Item Attributes/");
    // This record is now in memory without a file. The read has to drop it, as one deleted on
    // another computer.
    ASSERT_TRUE(QFile::remove(records + gone->libraryObjectIdentifier() + QStringLiteral(".vlitem")));

    // The kept record's file changed elsewhere, and a copy of it; a new identifier in two files.
    const QString keptIdentifier = kept->libraryObjectIdentifier();
    const QString newIdentifier = VLString::UUIDString();
    const auto recordFile = [](const QString &identifier, const QString &guid) {
        return QJsonObject{{QStringLiteral("libraryObjectIdentifier"), identifier},
                           {QStringLiteral("libraryObjectAppVersion"), 372},
                           {QStringLiteral("itemGUID"), guid}};
    };
    // The file and the record in memory now disagree about the GUID, while the identifier is the
    // same. The one in memory wins, so the GUID stays "kept".
    writeWithPlistlib(records + keptIdentifier + QStringLiteral(".vlitem"),
                      recordFile(keptIdentifier, QStringLiteral("changed elsewhere")));
    writeWithPlistlib(records + QStringLiteral("copy of kept.vlitem"),
                      recordFile(keptIdentifier, QStringLiteral("copy")));
    // Neither file is named after the identifier it holds, and both hold the same one. The first
    // in name order supplies the record, so its GUID becomes "new 1".
    writeWithPlistlib(records + QStringLiteral("a.vlitem"),
                      recordFile(newIdentifier, QStringLiteral("new 1")));
    writeWithPlistlib(records + QStringLiteral("b.vlitem"),
                      recordFile(newIdentifier, QStringLiteral("new 2")));
    // Hostile and broken files: none becomes a record, none names a file.
    writeWithPlistlib(records + QStringLiteral("escape.vlitem"),
                      recordFile(QStringLiteral("../../../escaped"), QStringLiteral("hostile")));
    // Further identifiers that are no UUID string: one too short, one that is a number, and one
    // that is absent.
    writeWithPlistlib(records + QStringLiteral("short.vlitem"),
                      recordFile(QStringLiteral("ABC"), QStringLiteral("short")));
    writeWithPlistlib(records + QStringLiteral("number.vlitem"),
                      QJsonObject{{QStringLiteral("libraryObjectIdentifier"), 42}});
    writeWithPlistlib(records + QStringLiteral("none.vlitem"),
                      QJsonObject{{QStringLiteral("itemGUID"), QStringLiteral("x")}});
    // A valid property list whose root is an array, not a dictionary. It needs its own script
    // because the helper used above is given JSON objects.
    VLTest::runPython(QStringLiteral("import plistlib,sys\nplistlib.dump([1, 2], open(sys.argv[1], 'wb'))"),
                      {records + QStringLiteral("array.vlitem")});
    // Half of a real record file: it begins like a good one and then breaks off.
    const QByteArray whole = fileBytes(records + QStringLiteral("a.vlitem"));
    writeFile(records + QStringLiteral("truncated.vlitem"), whole.left(whole.size() / 2));
    writeFile(records + QStringLiteral("garbage.vlitem"), "not a property list");

    VLLogCapture log;
    VLError error;
    // Bad record files do not fail the read as a whole. It returns true and leaves them out.
    ASSERT_TRUE(feed->readFromURL(feed->libraryFileURL(), &error));

    // Files are read in name order: "a.vlitem" before "b.vlitem".
    const auto &list = feed->feedAttributes()->itemAttributes();
    // Eleven files are in the folder by now, and two records come of them: the kept one and the
    // new one.
    ASSERT_EQ(list.size(), 2);
    // Compares pointers: the very object that was in memory must stay in the list, not an equal
    // one read from disk.
    EXPECT_TRUE(list.contains(kept));
    // The order of the two is left open, so this takes whichever is not the kept record.
    const auto added = list.at(list.at(0) == kept ? 1 : 0);
    EXPECT_EQ(added->libraryObjectIdentifier(), newIdentifier);
    EXPECT_EQ(added->itemGUID(), QStringLiteral("new 1"));
    EXPECT_EQ(kept->itemGUID(), QStringLiteral("kept"));
    EXPECT_EQ(kept->lastEdited(), keptEdited);
    // The array, truncated and garbage files are not listed, as they give no dictionary to look
    // for an identifier in.
    for (const char *name : {"escape", "short", "number", "none"}) {
        EXPECT_TRUE(
            log.contains(QStringLiteral("Ignoring item record whose identifier is not a UUID string: ") +
                         records + QLatin1String(name) + QStringLiteral(".vlitem")))
            << name;
    }

    // Written back: one file per record, under its identifier, and no file outside the folder.
    ASSERT_TRUE(feed->writeToURL(feed->libraryFileURL(), nullptr));
    // The record was read from "a.vlitem" but is written under its identifier.
    EXPECT_TRUE(QFileInfo::exists(records + newIdentifier + QStringLiteral(".vlitem")));
    EXPECT_FALSE(QFileInfo::exists(m_folder + QStringLiteral("/escaped.vlitem")));
    EXPECT_FALSE(QFileInfo::exists(packagePath() + QStringLiteral("/escaped.vlitem")));
}

TEST_F(VLFeedLibraryFolderTest, AFolderWithoutItemRecordsOrDraftsReadsAsEmpty)
{
    const auto feed = placedFeed(*m_shows, QStringLiteral("show.xml"), MinimalChannelFile, false);
    // Without a file this record must not survive the read: a missing folder counts as one with no
    // records, not as a reason to keep what is in memory.
    feed->feedAttributes()->setItemAttributes({makeRecord(QStringLiteral("in memory"))});
    const QString folder = folderOf(*feed);
    // removeRecursively() also returns true when the folder does not exist, so this holds whether
    // or not the feed has made it yet.
    ASSERT_TRUE(QDir(folder + QStringLiteral("/Item Attributes")).removeRecursively());
    ASSERT_TRUE(QDir(folder + QStringLiteral("/Drafts")).removeRecursively());

    VLError error;
    EXPECT_TRUE(feed->readFromURL(feed->libraryFileURL(), &error));
    EXPECT_TRUE(feed->feedAttributes()->itemAttributes().isEmpty());
    EXPECT_TRUE(feed->drafts().isEmpty());
    // The read must not leave the feed marked as being updated, nor without its XML file manager,
    // just because the two folders are missing.
    EXPECT_FALSE(feed->isBeingUpdated());
    EXPECT_TRUE(feed->feedXMLFileManager());

    // An empty feed writes both folders, empty.
    ASSERT_TRUE(feed->writeToURL(feed->libraryFileURL(), nullptr));
    EXPECT_TRUE(QDir(folder + QStringLiteral("/Item Attributes")).isEmpty());
    EXPECT_TRUE(QDir(folder + QStringLiteral("/Drafts")).isEmpty());
}

TEST_F(VLFeedLibraryFolderTest, TheDraftsFolderIsMadeWithItsParentsOrItsFailureLogged)
{
    // Created on its own and placed in no library folder. It still has a library folder path, but
    // nothing on disk there yet.
    const auto feed = VLLibraryObject::create<VLFeed>();
    const QString folder = folderOf(*feed);
    ASSERT_FALSE(QFileInfo::exists(folder));
    // Asking for the URL creates the folder as a side effect. Here the library folder above it is
    // missing too and is made along with it.
    EXPECT_EQ(feed->draftsFolderURL(), QUrl::fromLocalFile(folder + QStringLiteral("/Drafts")));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/Drafts")).isDir());

    // A file where the library folder should be.
    const auto blocked = VLLibraryObject::create<VLFeed>();
    writeFile(folderOf(*blocked), "in the way");
    VLLogCapture log;
    // The URL comes back even though the folder could not be made. The log line is the sign of the
    // failure.
    EXPECT_EQ(blocked->draftsFolderURL(),
              QUrl::fromLocalFile(folderOf(*blocked) + QStringLiteral("/Drafts")));
    EXPECT_EQ(log.lines().filter(QStringLiteral("Couldn't create drafts folder: ")).size(), 1);

    // No folder at all for an identifier that is no UUID.
    blocked->setLibraryObjectIdentifier(QStringLiteral("../x"));
    // An identifier such as "../x" would lead out of the library if it were built into a path, so
    // the result is an empty URL.
    EXPECT_TRUE(blocked->draftsFolderURL().isEmpty());
}

TEST_F(VLFeedLibraryFolderTest, DraftsAnotherProcessWritesReplacesOrDeletesArriveWithoutUndoSteps)
{
    const auto feed = placedFeed(*m_shows, QStringLiteral("show.xml"), MinimalChannelFile);
    const QString drafts = folderOf(*feed) + QStringLiteral("/Drafts/");
    const QString guid = VLString::UUIDString();
    const QString path = drafts + guid + QStringLiteral(".vldraft");
    const QString hostilePath = drafts + sha256Hex(HostileGUID) + QStringLiteral(".vldraft");
    // Gives the titles in the order of the feed's list, so the steps below check the place of a
    // draft as well as its content.
    const auto titles = [&] {
        QStringList titles;
        for (const auto &draft : feed->drafts())
            titles.append(draft->title());
        return titles;
    };

    // A child's command line and the titles the feed should show afterwards. The steps build on
    // each other: the second rewrites the file the first one made, and the later ones start from
    // what was left on disk.
    const struct
    {
        QStringList child;
        QStringList titles;
    } steps[] = {
        {{QStringLiteral("writeDraft"), path, guid, QStringLiteral("One")}, {QStringLiteral("One")}},
        {{QStringLiteral("writeDraft"), path, guid, QStringLiteral("Two")}, {QStringLiteral("Two")}},
        // A new draft goes to the front.
        {{QStringLiteral("writeDraft"), hostilePath, HostileGUID, QStringLiteral("Hostile")},
         {QStringLiteral("Hostile"), QStringLiteral("Two")}},
        {{QStringLiteral("deleteFile"), path}, {QStringLiteral("Hostile")}},
        // Found by its file name, which is not its GUID.
        {{QStringLiteral("deleteFile"), hostilePath}, {}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.child.join(u' ').toStdString());
        runFolderChild(step.child);
        // The child has ended by now, but the feed hears of the change some time later, so the
        // titles are polled.
        EXPECT_TRUE(VLTest::waitUntil([&] { return titles() == step.titles; }))
            << titles().join(u',').toStdString();
        EXPECT_FALSE(undoManager().canUndo());
    }
    for (const auto &draft : feed->drafts())
        EXPECT_EQ(draft->feed(), feed);

    // A draft that does not read is logged and changes nothing.
    VLLogCapture log;
    runFolderChild(
        {QStringLiteral("writeBytes"), drafts + QStringLiteral("broken.vldraft"), QStringLiteral("garbage")});
    // Waiting for the message first makes the check after it meaningful: the drafts are looked at
    // once the feed has tried the file, not before it noticed it.
    EXPECT_TRUE(VLTest::waitUntil(
        [&] { return !log.lines().filter(QStringLiteral("Cannot read updated draft: ")).isEmpty(); }));
    EXPECT_TRUE(feed->drafts().isEmpty());
}

TEST_F(VLFeedLibraryFolderTest, AnOutsideChangeOfTheFolderNeverReplacesRecordChangesStillOnTheirWay)
{
    const auto feed = placedFeed(*m_shows, QStringLiteral("show.xml"), MinimalChannelFile);
    // The feed's own saves from being placed have to be finished, or the first change from outside
    // would meet one of them and not be taken in.
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    const QString folder = folderOf(*feed);
    const QUrl recordURL = QUrl::fromLocalFile(folder + QStringLiteral("/Feed Attributes"));
    // Plays another computer's edit. The new URL goes into a copy of the attributes, so the feed's
    // own record is not touched, and the copy is written over the record's file. The folder is
    // then stamped ahead so that it looks newer, and the feed is told of the change directly
    // instead of waiting for a file notification.
    const auto rewriteElsewhere = [&](const QString &sourceURL, int secondsAhead) {
        const auto theirs = feed->feedAttributes()->copy();
        theirs->setSourceURL(QUrl(sourceURL));
        ASSERT_TRUE(theirs->writeToURL(recordURL, nullptr));
        stampFolderAhead(folder, secondsAhead);
        feed->presentedItemDidChange();
    };

    // With nothing of its own on the way, the feed takes the other side's record in.
    rewriteElsewhere(QStringLiteral("https://example.com/theirs.xml"), 10);
    // The new record is not expected to be there as soon as the notification returns, so this
    // polls for it.
    EXPECT_TRUE(VLTest::waitUntil([&] {
        return feed->feedAttributes()->sourceURL() == QUrl(QStringLiteral("https://example.com/theirs.xml"));
    }));

    // While its record's change waits for the save queue, the older file is not read over it.
    std::promise<void> release;
    // Holds up the queue until the promise is set, so that the save caused by the next line is
    // still waiting when the outside change comes in. share() turns the future into one that can
    // be copied, which lets the lambda be copied too.
    manager().operationQueue().addOperation([held = release.get_future().share()] { held.wait(); });
    feed->feedAttributes()->setSourceURL(QUrl(QStringLiteral("https://example.com/mine.xml")));
    // Twenty seconds ahead this time, so the folder is again newer than the time it was given by
    // the first rewrite.
    rewriteElsewhere(QStringLiteral("https://example.com/theirs-again.xml"), 20);
    // The right outcome is that nothing changes, so there is no condition to poll for. Half a
    // second gives a mistaken read the chance to happen before the check.
    VLTest::spinEventLoop(std::chrono::milliseconds(500));
    EXPECT_EQ(feed->feedAttributes()->sourceURL(), QUrl(QStringLiteral("https://example.com/mine.xml")));

    // Has to come before the wait below, which would otherwise hang on the operation that is held
    // up.
    release.set_value();
    manager().operationQueue().waitUntilAllOperationsAreFinished();
    // The held save has run at last and replaced "theirs-again" in the file, so memory and disk
    // agree on the feed's own URL.
    EXPECT_EQ(VLLibraryObject::dictionaryFromPropertyListFileAtURL(recordURL, nullptr)
                  ->value(QStringLiteral("sourceURL"))
                  .toUrl(),
              QUrl(QStringLiteral("https://example.com/mine.xml")));
}

} // namespace

TEST_F(VLFeedLibraryFolderTest, SyncToolConflictCopiesOfRecordsAndDraftsStayOnDiskUnread)
{
    const auto feed = placedFeed(*m_shows, QStringLiteral("show.xml"), MinimalChannelFile);
    const QString records = folderOf(*feed) + QStringLiteral("/Item Attributes/");
    const QString drafts = folderOf(*feed) + QStringLiteral("/Drafts/");
    const QString guid = VLString::UUIDString();

    // The real draft, then a copy of it arriving from the sync tool: the open feed keeps the real one.
    runFolderChild({QStringLiteral("writeDraft"), drafts + guid + QStringLiteral(".vldraft"), guid,
                    QStringLiteral("Real")});
    // The real draft must be in the feed before the copy appears, since the test is about a copy
    // arriving for a draft already open. With both files new at once, their order would be left to
    // chance.
    ASSERT_TRUE(VLTest::waitUntil([&] { return feed->drafts().size() == 1; }));
    // The name still ends in ".vldraft" and the archive inside holds the same GUID, so neither the
    // suffix nor the content gives the copy away. What differs is that the name is not the one
    // this GUID leads to.
    const QString draftCopy = drafts + guid + QStringLiteral(".sync-conflict-20261218-101112-ABCDEF7.vldraft");
    VLLogCapture log;
    runFolderChild({QStringLiteral("writeDraft"), draftCopy, guid, QStringLiteral("Copy")});
    // A log line with the copy's path shows that the feed has come across the file. Checking the
    // drafts earlier would prove nothing.
    EXPECT_TRUE(VLTest::waitUntil([&] { return !log.lines().filter(draftCopy).isEmpty(); }));
    // Stops the test on a wrong count, because constFirst() below must not be called on an empty
    // list.
    ASSERT_EQ(feed->drafts().size(), 1);
    EXPECT_EQ(feed->drafts().constFirst()->title(), QStringLiteral("Real"));
    // Keeps the open feed's own saves from running while record files are put into its folder by
    // hand.
    manager().operationQueue().waitUntilAllOperationsAreFinished();

    // A record and its copies; both copy names sort before the real file's, so a reader in name order
    // would meet them first.
    const QString identifier = VLString::UUIDString();
    // The real record and its copies share one identifier. The GUID is what tells later which file
    // was read.
    const auto recordWithGUID = [&](const QString &itemGUID) {
        return QJsonObject{{QStringLiteral("libraryObjectIdentifier"), identifier},
                           {QStringLiteral("libraryObjectAppVersion"), 372},
                           {QStringLiteral("itemGUID"), itemGUID}};
    };
    // After the shared identifier the real name goes on with ".vlitem". The first copy has ".s",
    // and 's' comes before 'v'; the second has a space, which comes before '.'.
    const QStringList recordCopies = {identifier + QStringLiteral(".sync-conflict-20261218-101112-ABCDEF7.vlitem"),
                                      identifier + QStringLiteral(" (conflicted copy 2026-12-18 101112).vlitem")};
    for (const QString &name : recordCopies)
        writeWithPlistlib(records + name, recordWithGUID(QStringLiteral("copy")));
    writeWithPlistlib(records + identifier + QStringLiteral(".vlitem"), recordWithGUID(QStringLiteral("real")));
    // What an interrupted save could leave behind: the record's name with a dot in front and
    // ".tmp" at the end. It must not become a record either.
    writeFile(records + QStringLiteral(".") + identifier + QStringLiteral(".vlitem.tmp"), "partial");

    // Read anew, as at the next launch: the real files win, and the copies stay for the user.
    VLError error;
    // A second feed object starts with no records or drafts in memory that could win over the
    // files, so the choice rests on the files alone.
    const auto read = VLFeed::initWithFileAtURL(feed->libraryFileURL(), &error);
    ASSERT_TRUE(read) << error.toString().toStdString();
    // One real file, two copies and a partial one give a single record.
    ASSERT_EQ(read->feedAttributes()->itemAttributes().size(), 1);
    EXPECT_EQ(read->feedAttributes()->itemAttributes().constFirst()->itemGUID(), QStringLiteral("real"));
    ASSERT_EQ(read->drafts().size(), 1);
    EXPECT_EQ(read->drafts().constFirst()->title(), QStringLiteral("Real"));
    for (const QString &name : recordCopies)
        EXPECT_TRUE(QFileInfo::exists(records + name));
    EXPECT_TRUE(QFileInfo::exists(draftCopy));
    EXPECT_FALSE(undoManager().canUndo());
}

// Reading the library data reads every new feed's item records ahead, on workers: each feed must end with
// the records, the errors and the log lines, in order, that reading its folder on its own gives.
TEST_F(VLFeedLibraryFolderTest, ALibraryReadGivesEachFeedTheRecordsAndMessagesOfItsOwnFolderRead)
{
    // Nine feeds give three for each remainder of index % 3, which picks the odd entry put into a
    // feed's folder below.
    constexpr int FeedCount = 9;
    for (int index = 0; index < FeedCount; ++index) {
        const auto feed =
            placedFeed(*m_shows, QStringLiteral("show %1.xml").arg(index), MinimalChannelFile, false);
        QList<std::shared_ptr<VLFeedItemAttributes>> records;
        // Gives one to four records: feed 0 gets one, feed 3 gets four and feed 4 one again. No
        // feed is without records, which the check for a non-empty list further down relies on.
        for (int record = 0; record <= index % 4; ++record)
            records.append(makeRecord(QStringLiteral("feed %1 item %2").arg(index).arg(record)));
        feed->feedAttributes()->setItemAttributes(records);
        // Written before the odd entries are added, so that the folder exists and this write
        // cannot clear them away.
        ASSERT_TRUE(feed->writeToURL(feed->libraryFileURL(), nullptr));
        // Entries that are passed over, each with its message, or that fail to read.
        const QString folder = folderOf(*feed) + QStringLiteral("/Item Attributes/");
        if (index % 3 == 0)
            writeFile(folder + QStringLiteral(".hidden %1.vlitem").arg(index), "hidden");
        // A directory with a record's suffix, to be passed over and not opened as a file.
        if (index % 3 == 1) {
            ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("folder %1.vlitem").arg(index)));
        }
        if (index % 3 == 2)
            writeFile(folder + QStringLiteral("garbage %1.vlitem").arg(index), "not a property list");
    }
    // The data file has to list the new feeds, because the read below builds its tree from it.
    ASSERT_TRUE(m_library->writeToURL(m_library->libraryFileURL(), nullptr));

    // Every feed is new to the tree read from the data file, so all their folders are read ahead.
    // The read failures' messages: the hidden files' ones may also come from the folder presenters,
    // which heard those files written.
    const auto recordMessages = [](const VLLogCapture &log) {
        // Keeps lines that hold both texts and leaves them in logged order, so two results can be
        // compared as lists.
        return log.lines()
            .filter(QStringLiteral("/Item Attributes/"))
            .filter(QStringLiteral("Couldn't read changed library data file"));
    };
    VLLogCapture libraryLog;
    ASSERT_TRUE(m_library->readFromURL(m_library->libraryFileURL(), nullptr));
    const QList<std::shared_ptr<VLFeed>> feeds = m_library->rootFolder()->allFeeds();
    ASSERT_EQ(feeds.size(), FeedCount);
    // Taken before the feeds are read one by one, so it holds the messages of the library read
    // alone.
    const QStringList readAheadMessages = recordMessages(libraryLog);
    // Feeds 2, 5 and 8 have a garbage file, so 9 / 3 = 3 messages are expected.
    EXPECT_EQ(readAheadMessages.size(), FeedCount / 3);

    VLLogCapture feedLog;
    for (const auto &feed : feeds) {
        QStringList readAhead;
        for (const auto &record : feed->feedAttributes()->itemAttributes())
            readAhead.append(record->itemGUID());
        // Records in memory win over their files. Left in place, the ones read ahead would come
        // back from the next read and the comparison would show nothing about the files.
        feed->feedAttributes()->setItemAttributes({});
        VLError error;
        ASSERT_TRUE(feed->readFromURL(feed->libraryFileURL(), &error));
        QStringList own;
        for (const auto &record : feed->feedAttributes()->itemAttributes())
            own.append(record->itemGUID());
        EXPECT_FALSE(readAhead.isEmpty());
        // Compared unsorted: reading ahead must also give the records in the order of a feed's own
        // read.
        EXPECT_EQ(readAhead, own) << feed->filename().toStdString();
    }
    // The feeds were read here in the order of allFeeds(). For the lists to match, the library
    // read must log its messages in that same order, whichever worker finishes first.
    EXPECT_EQ(readAheadMessages, recordMessages(feedLog));
}
