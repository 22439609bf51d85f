/*
 * Checks how a library object becomes a property list file and comes back from it, and how a live
 * object responds when another process changes that file. Each test gets a new temporary folder,
 * and most of them first save a VLTestRecord into it through the fixture. Outside changes come
 * from real child processes: the test program is started again with --child and a routine's name,
 * and that routine rewrites the file at the path it is given. The parent then spins its event loop
 * so that notices can arrive, and compares the record with the file. Tests that count re-reads
 * call readFromURL first and clear readCount afterwards, so that only later reads show.
 */
#include "VLTestRecord.h"

#include "VLTestChild.h"
#include "VLTestSupport.h"

#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <future>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// The query holds an ampersand and a percent-encoded UTF-8 letter, so a round trip that decoded
// the URL, or encoded it twice, would no longer compare equal.
const QUrl SiteURL(QStringLiteral("https://example.com/feeds/podcast.xml?a=1&b=%C3%A9"));

// A file that cannot be opened gives the same empty array as an empty file, so a caller that must
// tell the two apart has to check for the file itself.
QByteArray objectFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct timespec modificationTimeOf(const QString &path)
{
    // Zeroed first, so a failed stat gives time zero instead of indeterminate values. st_mtim
    // keeps the nanoseconds, which whole seconds would lose.
    struct stat status
    {
    };
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mtim;
}

// Rewrites a record file as another installation would: the given title, written atomically.
int rewriteRecord(const QStringList &arguments)
{
    const QString path = arguments.value(0);
    // A file that cannot be read counts as an empty dictionary, and the file written below then
    // holds nothing but the title.
    QVariantMap dictionary =
        VLLibraryObject::dictionaryFromPropertyListFileAtURL(QUrl::fromLocalFile(path), nullptr)
            .value_or(QVariantMap());
    // Each title causes a complete write of its own, so three titles replace the file three times
    // in a row and the last one stays.
    for (const QString &title : arguments.mid(1)) {
        dictionary.insert(QStringLiteral("title"), title);
        // Nulls and URLs have no form of their own in this file format, so the dictionary is
        // converted to marked strings before it is encoded.
        const QByteArray data = VLPropertyList::binaryData(
            VLLibraryObject::dictionaryForPropertyListSerialization(dictionary), nullptr);
        if (!VLPropertyList::writeDataAtomically(data, path, nullptr))
            return 1;
    }
    return 0;
}
// The registered name must match the string that runChild passes after --child.
VL_TEST_CHILD(rewriteRecord, rewriteRecord);

// Replaces a record file with one of another title that carries the old file's modification time, as a
// copy restored from elsewhere would.
int rewriteRecordKeepingItsTime(const QStringList &arguments)
{
    const QString path = arguments.value(0);
    const QString replacement = path + QStringLiteral(".new");
    // utimensat takes the access time first and the modification time second; both get the old
    // file's modification time, read before anything is replaced.
    const struct timespec times[2] = {modificationTimeOf(path), modificationTimeOf(path)};
    // The order matters: rewriting the copy gives it a new modification time, so the old one is
    // stamped on last. QFile::copy does not overwrite, so a leftover ".new" file ends the routine
    // with 1.
    if (!QFile::copy(path, replacement) || rewriteRecord({replacement, arguments.value(1)}) != 0 ||
        ::utimensat(AT_FDCWD, QFile::encodeName(replacement).constData(), times, 0) != 0)
        return 1;
    // The rename puts the replacement in place in one step and leaves its modification time alone,
    // so the path changes content but not time.
    return ::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()) == 0 ? 0
                                                                                                          : 1;
}
VL_TEST_CHILD(rewriteRecordKeepingItsTime, rewriteRecordKeepingItsTime);

// Returns once the child has ended, so its writes are complete by then. The wait does not run the
// caller's event loop; callers spin it themselves afterwards. A failed ASSERT leaves only this
// helper: the calling test is marked as failed but carries on.
void runChild(const char *routine, const QString &path, const QStringList &titles)
{
    QProcess child;
    child.start(VLTest::testProgramPath(),
                QStringList{QStringLiteral("--child"), QString::fromLatin1(routine), path} + titles);
    ASSERT_TRUE(child.waitForFinished(30000));
    ASSERT_EQ(child.exitCode(), 0);
}

void rewriteInAnotherProcess(const QString &path, const QStringList &titles)
{
    runChild("rewriteRecord", path, titles);
}

class VLLibraryObjectTest : public ::testing::Test
{
protected:
    // The folder is a static member shared by all records, so it has to be set before a test saves
    // its first one. A new folder per test keeps one test's files out of the next.
    void SetUp() override { VLTestRecord::folder = VLTest::makeTemporaryFolder(); }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; the record is
    // returned even if the save failed.
    std::shared_ptr<VLTestRecord> savedRecord(const QString &title)
    {
        auto record = VLLibraryObject::create<VLTestRecord>();
        record->setTitle(title);
        EXPECT_TRUE(record->saveInLibrary(nullptr));
        return record;
    }
};

} // namespace

TEST_F(VLLibraryObjectTest, NewObjectsHaveDistinctUpperCaseUUIDs)
{
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    const auto a = VLLibraryObject::create<VLTestRecord>();
    const auto b = VLLibraryObject::create<VLTestRecord>();
    EXPECT_TRUE(uuid.match(a->libraryObjectIdentifier()).hasMatch())
        << a->libraryObjectIdentifier().toStdString();
    EXPECT_NE(a->libraryObjectIdentifier(), b->libraryObjectIdentifier());

    // An identifier in the list is kept as it stands, while an empty list leads to a newly made
    // one.
    const auto fromList = VLLibraryObject::initWithPropertyListRepresentation<VLTestRecord>(
        {{VLLibraryObject::LibraryObjectIdentifierKey,
          QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000F")}});
    EXPECT_EQ(fromList->libraryObjectIdentifier(), QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000F"));
    const auto fresh = VLLibraryObject::initWithPropertyListRepresentation<VLTestRecord>({});
    EXPECT_TRUE(uuid.match(fresh->libraryObjectIdentifier()).hasMatch());
}

TEST_F(VLLibraryObjectTest, PropertyListAppliesKnownKeysOfTheRightKindOnly)
{
    // Numbers convert between real, integer and flag, but a plain string is not taken for a URL,
    // nor a list for a dictionary: those two properties stay empty.
    const auto record = VLLibraryObject::initWithPropertyListRepresentation<VLTestRecord>({
        {QStringLiteral("title"), QStringLiteral("Show")},
        {QStringLiteral("count"), 12.0},     // a real where an integer belongs still counts
        {QStringLiteral("flag"), qint64(1)}, // a flag reads from an integer
        {QStringLiteral("link"), QStringLiteral("not a URL value")},
        {QStringLiteral("info"), QVariantList{1, 2}},
        {QStringLiteral("futureKey"), QStringLiteral("dropped")},
        {VLLibraryObject::LibraryObjectAppVersionKey, qint64(412)},
    });
    EXPECT_EQ(record->title(), QStringLiteral("Show"));
    EXPECT_EQ(record->count(), 12);
    EXPECT_TRUE(record->flag());
    EXPECT_TRUE(record->link().isEmpty());
    EXPECT_TRUE(record->info().isEmpty());
    EXPECT_EQ(record->libraryObjectAppVersion(), 412);

    // The version that was read is not passed on: the object reports 412, while the list it
    // produces carries 372.
    const QVariantMap written = record->propertyListRepresentation();
    EXPECT_FALSE(written.contains(QStringLiteral("futureKey")));
    EXPECT_EQ(written.value(VLLibraryObject::LibraryObjectAppVersionKey).toLongLong(), 372);
    // An empty link is written as an explicit null; the key is not left out.
    EXPECT_TRUE(VLPropertyList::isNull(written.value(QStringLiteral("link"))));
    // The value came in as an integer, so its type is checked here; converting it to a truth value
    // would hide the difference.
    EXPECT_EQ(written.value(QStringLiteral("flag")).typeId(), QMetaType::Bool);
}

TEST_F(VLLibraryObjectTest, MarkersSurviveAWriteAndARead)
{
    // Covers nulls and URLs at the top level, in a nested dictionary and in a list, and also text
    // that only looks like a marker: "$VLNULL$" inside a list and a URL marker with an unclosed
    // bracket must both come back as the strings they were.
    const QVariantMap info{
        {QStringLiteral("null"), VLPropertyList::null()},
        {QStringLiteral("url"), SiteURL},
        {QStringLiteral("nested"), QVariantMap{{QStringLiteral("url"), SiteURL}}},
        {QStringLiteral("urls"), QVariantList{SiteURL, QUrl(QStringLiteral("ftp://host/path"))}},
        {QStringLiteral("strings"), QVariantList{QStringLiteral("$VLNULL$"), QStringLiteral("plain")}},
        {QStringLiteral("empty"), QVariantMap()},
        {QStringLiteral("badURL"), QStringLiteral("$VLURL$ = http://[::1")},
    };
    auto record = VLLibraryObject::create<VLTestRecord>();
    record->setInfo(info);
    record->setLink(SiteURL);
    ASSERT_TRUE(record->saveInLibrary(nullptr));
    const QString path = record->libraryFileURL().toLocalFile();
    EXPECT_TRUE(objectFileBytes(path).startsWith("bplist00"));

    VLError error;
    const auto read = VLLibraryObject::initWithFileAtURL<VLTestRecord>(record->libraryFileURL(), &error);
    ASSERT_TRUE(read) << error.toString().toStdString();
    EXPECT_EQ(read->libraryObjectIdentifier(), record->libraryObjectIdentifier());
    EXPECT_EQ(read->link(), SiteURL);
    EXPECT_EQ(read->info(), info);
    EXPECT_EQ(read->info().value(QStringLiteral("null")).typeId(), QMetaType::Nullptr);

    // Another reader sees exactly the marked strings.
    const QByteArray dump =
        VLTest::runPython(QStringLiteral("import json,plistlib,sys\n"
                                         "print(json.dumps(plistlib.load(open(sys.argv[1],'rb'))))"),
                          {path});
    const QJsonObject stored = QJsonDocument::fromJson(dump).object();
    const QJsonObject storedInfo = stored.value(QStringLiteral("info")).toObject();
    // The marker is followed by the fully encoded URL, so the accented letter stays %C3%A9 in the
    // file. The same form is expected at the top level, in the nested dictionary and in the list.
    const QString marked = QStringLiteral("$VLURL$ = ") + SiteURL.toString(QUrl::FullyEncoded);
    EXPECT_EQ(stored.value(QStringLiteral("link")).toString(), marked);
    EXPECT_EQ(stored.value(QStringLiteral("libraryObjectAppVersion")).toInt(), 372);
    EXPECT_EQ(storedInfo.value(QStringLiteral("null")).toString(), QStringLiteral("$VLNULL$"));
    EXPECT_EQ(storedInfo.value(QStringLiteral("nested")).toObject().value(QStringLiteral("url")).toString(),
              marked);
    EXPECT_EQ(storedInfo.value(QStringLiteral("urls")).toArray().at(0).toString(), marked);
    // The title was never set, so it is stored as the null marker.
    EXPECT_EQ(stored.value(QStringLiteral("title")).toString(), QStringLiteral("$VLNULL$"));

    // The same content written by the other reader as XML reads the same.
    const QString xmlPath = path + QStringLiteral(".xml");
    VLTest::runPython(QStringLiteral("import plistlib,sys\n"
                                     "plistlib.dump(plistlib.load(open(sys.argv[1],'rb')), "
                                     "open(sys.argv[2],'wb'), fmt=plistlib.FMT_XML)"),
                      {path, xmlPath});
    // Makes sure the conversion really gave XML; otherwise the read below would not exercise that
    // format.
    ASSERT_TRUE(objectFileBytes(xmlPath).startsWith("<?xml"));
    const auto fromXML =
        VLLibraryObject::initWithFileAtURL<VLTestRecord>(QUrl::fromLocalFile(xmlPath), nullptr);
    ASSERT_TRUE(fromXML);
    EXPECT_EQ(fromXML->info(), info);
    EXPECT_EQ(fromXML->link(), SiteURL);
}

TEST_F(VLLibraryObjectTest, FailedWriteKeepsTheOldFileWhole)
{
    auto record = savedRecord(QStringLiteral("Old"));
    const QString path = record->libraryFileURL().toLocalFile();
    const QByteArray before = objectFileBytes(path);

    // A null as a dictionary value is stored as a marker, but a null inside a list makes the save
    // fail, which is the failure wanted here.
    record->setInfo({{QStringLiteral("list"), QVariantList{QStringLiteral("a"), VLPropertyList::null()}}});
    VLError error;
    EXPECT_FALSE(record->saveInLibrary(&error));
    EXPECT_FALSE(error.isNull());
    EXPECT_EQ(objectFileBytes(path), before);

    // A folder that cannot hold the file: its place is taken by a regular file.
    record->setInfo({});
    const QString blocked = VLTest::makeTemporaryFolder() + QStringLiteral("/blocked");
    QFile(blocked).open(QIODevice::WriteOnly);
    // Cleared so that the check below cannot pass on the error left by the first failure.
    error = VLError();
    EXPECT_FALSE(record->writeToURL(QUrl::fromLocalFile(blocked + QStringLiteral("/x.vltest")), &error));
    EXPECT_FALSE(error.isNull());
}

TEST_F(VLLibraryObjectTest, FailedReadsLogAndKeepTheValues)
{
    auto record = savedRecord(QStringLiteral("Kept"));
    const QUrl url = record->libraryFileURL();
    const QString path = url.toLocalFile();

    struct Case
    {
        const char *name;
        QByteArray content; // empty: the file is missing
        // True just for the missing file: content that can be opened but not used logs the first
        // message without the second.
        bool logsReadFailure;
    } cases[] = {
        {"missing", QByteArray(), true},
        {"garbage", QByteArray("not a property list at all"), false},
        {"root is an array", QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removed in each round, so the missing case finds no file and the others do not build on
        // the content of the case before.
        QFile::remove(path);
        if (!c.content.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        VLLogCapture log;
        VLError error;
        EXPECT_FALSE(record->readFromURL(url, &error));
        EXPECT_FALSE(error.isNull());
        // The flag must be cleared on failure too: a record still marked as being updated reports
        // that it should not be saved.
        EXPECT_FALSE(record->isBeingUpdated());
        EXPECT_EQ(record->title(), QStringLiteral("Kept"));
        const QStringList lines = log.lines();
        EXPECT_TRUE(lines.contains(
            QStringLiteral("Couldn't get plist for library data file %1: %2").arg(path, error.toString())))
            << lines.join('\n').toStdString();
        EXPECT_EQ(
            lines.contains(
                QStringLiteral("Couldn't read changed library data file %1: %2").arg(path, error.toString())),
            c.logsReadFailure);
        EXPECT_EQ(VLLibraryObject::initWithFileAtURL<VLTestRecord>(url, nullptr), nullptr);
    }
}

TEST_F(VLLibraryObjectTest, SavingAndRemovingFollowTheObjectsState)
{
    auto record = VLLibraryObject::create<VLTestRecord>();
    EXPECT_TRUE(record->shouldSaveInLibrary());
    record->setIsBeingUpdated(true);
    EXPECT_FALSE(record->shouldSaveInLibrary());
    record->setIsBeingUpdated(false);

    EXPECT_TRUE(record->removeFromLibrary(nullptr)); // no file yet
    ASSERT_TRUE(record->saveInLibrary(nullptr));
    const QString path = record->libraryFileURL().toLocalFile();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(record->removeFromLibrary(nullptr));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(record->title(), QString()); // the object itself stays
}

TEST_F(VLLibraryObjectTest, AnotherProcessesRewriteIsReadOnceOnTheMainThread)
{
    auto record = savedRecord(QStringLiteral("Mine"));
    const QString path = record->libraryFileURL().toLocalFile();
    ASSERT_TRUE(record->readFromURL(record->libraryFileURL(), nullptr));
    record->readCount = 0;

    rewriteInAnotherProcess(path, {QStringLiteral("Theirs")});
    ASSERT_TRUE(VLTest::waitUntil([&] { return record->title() == QStringLiteral("Theirs"); }));
    // The title has already arrived; the extra half second gives a second, redundant read time to
    // show up in the count.
    VLTest::spinEventLoop(std::chrono::milliseconds(500));
    EXPECT_EQ(record->readCount.load(), 1);
    EXPECT_EQ(record->lastReadThread.load(), QThread::currentThread());
    EXPECT_TRUE(record->dateLibraryFileLastChanged().isValid());
}

TEST_F(VLLibraryObjectTest, RewriteWithTheRecordedTimeAndOwnSavesAreNotReRead)
{
    auto record = savedRecord(QStringLiteral("Mine"));
    const QString path = record->libraryFileURL().toLocalFile();
    ASSERT_TRUE(record->readFromURL(record->libraryFileURL(), nullptr));
    record->readCount = 0;

    // Our own saves are not reported back to us.
    record->setTitle(QStringLiteral("Saved again"));
    ASSERT_TRUE(record->saveInLibrary(nullptr));

    // Rewritten elsewhere, but stamped with the time we read: not newer, so not read again.
    record->setTitle(QStringLiteral("Mine"));
    ASSERT_TRUE(record->saveInLibrary(nullptr));
    // Reading after the save makes the recorded time that of the file as it now stands, which is
    // the time the child copies onto its replacement.
    ASSERT_TRUE(record->readFromURL(record->libraryFileURL(), nullptr));
    record->readCount = 0;
    runChild("rewriteRecordKeepingItsTime", path, {QStringLiteral("Same time")});
    // Proves that the new content is on disk, since a count of zero would mean nothing if the
    // child had changed nothing.
    ASSERT_EQ(VLLibraryObject::dictionaryFromPropertyListFileAtURL(record->libraryFileURL(), nullptr)
                  ->value(QStringLiteral("title")),
              QStringLiteral("Same time"));

    VLTest::spinEventLoop(std::chrono::milliseconds(800));
    EXPECT_EQ(record->readCount.load(), 0);
    EXPECT_EQ(record->title(), QStringLiteral("Mine"));
}

TEST_F(VLLibraryObjectTest, AnOutsideRewriteNeverReplacesChangesStillOnTheirWayToTheFile)
{
    auto record = savedRecord(QStringLiteral("Mine"));
    ASSERT_TRUE(record->readFromURL(record->libraryFileURL(), nullptr));
    VLLibraryManager &manager = VLLibraryManager::sharedManager();
    // The manager is shared by the whole process, so its state is remembered here and put back at
    // the end.
    const bool wasLoaded = manager.isLibraryLoaded();
    manager.setLibraryLoaded(true);

    // The save queue is held up, so the change below stays unwritten while the other side's file lands.
    std::promise<void> release;
    // Queued before the change is announced, or the save could run before the other file lands.
    // The shared future is a copyable handle that the waiting operation can hold.
    manager.operationQueue().addOperation([held = release.get_future().share()] { held.wait(); });
    record->setTitle(QStringLiteral("Mine, changed"));
    manager.libraryDataDidChange(record.get());
    rewriteInAnotherProcess(record->libraryFileURL().toLocalFile(), {QStringLiteral("Theirs")});
    VLTest::spinEventLoop(std::chrono::milliseconds(800));
    EXPECT_EQ(record->title(), QStringLiteral("Mine, changed"));

    // Must come before the wait below, which would otherwise never return because the held
    // operation could not finish.
    release.set_value();
    manager.operationQueue().waitUntilAllOperationsAreFinished();
    // The delayed save has now replaced "Theirs", so memory and file agree on the local change.
    EXPECT_EQ(VLLibraryObject::dictionaryFromPropertyListFileAtURL(record->libraryFileURL(), nullptr)
                  ->value(QStringLiteral("title")),
              QStringLiteral("Mine, changed"));
    // Leaves time for a late notice of either write, which must not bring the other title back.
    VLTest::spinEventLoop(std::chrono::milliseconds(300));
    EXPECT_EQ(record->title(), QStringLiteral("Mine, changed"));
    manager.setLibraryLoaded(wasLoaded);
}

TEST_F(VLLibraryObjectTest, BurstOfRewritesEndsWithTheLastContent)
{
    auto record = savedRecord(QStringLiteral("Start"));
    ASSERT_TRUE(record->readFromURL(record->libraryFileURL(), nullptr));
    QStringList titles;
    for (int i = 1; i <= 30; ++i)
        titles << QStringLiteral("Version %1").arg(i);
    // One child writes all thirty versions in quick succession. Notices may be merged and versions
    // in between skipped, so the test waits for the last title and does not count reads.
    rewriteInAnotherProcess(record->libraryFileURL().toLocalFile(), titles);
    EXPECT_TRUE(VLTest::waitUntil([&] { return record->title() == QStringLiteral("Version 30"); }));
}

TEST_F(VLLibraryObjectTest, ClosingTheLibraryEndsPresenting)
{
    auto record = savedRecord(QStringLiteral("Open"));
    ASSERT_TRUE(record->readFromURL(record->libraryFileURL(), nullptr));
    record->readCount = 0;
    // Posted by hand, so the record reacts as it would to a closing library although no library is
    // closed here.
    VLNotificationCenter::defaultCenter().postNotification(VLLibraryManagerWillCloseLibraryNotification,
                                                           nullptr);
    EXPECT_TRUE(record->libraryIsClosing());

    rewriteInAnotherProcess(record->libraryFileURL().toLocalFile(), {QStringLiteral("After close")});
    VLTest::spinEventLoop(std::chrono::milliseconds(500));
    EXPECT_EQ(record->readCount.load(), 0);
    record.reset(); // not unregistered a second time
}

TEST_F(VLLibraryObjectTest, DestroyedObjectGetsNoCallback)
{
    auto record = savedRecord(QStringLiteral("Short-lived"));
    const QString path = record->libraryFileURL().toLocalFile();
    // The path was copied beforehand because the record can no longer be asked for it.
    record.reset();
    rewriteInAnotherProcess(path, {QStringLiteral("Nobody listens")});
    // No expectation follows: a callback into the destroyed record would have to show itself as a
    // crash while the loop spins.
    VLTest::spinEventLoop(std::chrono::milliseconds(400));
}
