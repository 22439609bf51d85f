/*
 * Checks how a feed item is written to a draft file, a binary property list in keyed-archive form,
 * and read back into a feed. The fixture gives a test a new feed and a scratch folder, and
 * fullItem() builds an item with values in many of its nested objects. Python scripts stand on the
 * other side of the format: one inspects what writeDraftToURL() produced, the others make archives
 * for draftItemFromURL() to accept or refuse. The remaining tests pin down how a GUID becomes a
 * file name, that a write replaces the file by a new one, and which failures set an error and
 * which are just logged.
 */
#include "VLLibraryTestFixture.h"

#include "feedxml/VLContentItemAttributes.h"
#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLCategory.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLStringText.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"
#include "weblogs/VLWeblogItemAttributes.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSize>

#include <sys/stat.h>

namespace {

// This is 2024-02-29 23:59:58.250 UTC. The fraction is a quarter second, which a floating-point
// count of seconds holds exactly, so a date that passes through the archive can be compared for
// equality.
const QDateTime DraftSomeDate = QDateTime::fromMSecsSinceEpoch(1709251198250, Qt::UTC);

// A keyed archive as another program would write it: the root object of the class, with a GUID, a title
// and, when a class is named, an enclosure object of that class.
const QString HostileArchiveScript = QStringLiteral(R"(
import plistlib, sys
path, root_class, guid, enclosure_class = sys.argv[1:5]
UID = plistlib.UID
objects = ['$null', None]
def add(value):
    objects.append(value)
    return UID(len(objects) - 1)
def cls(name):
    return add({'$classname': name, '$classes': [name, 'NSObject']})
item = {'$class': cls(root_class), 'guid': add(guid), 'title': add('Hostile')}
if enclosure_class:
    item['enclosure'] = add({'$class': cls(enclosure_class), 'type': add('audio/mpeg')})
objects[1] = item
archive = {'$archiver': 'NSKeyedArchiver', '$version': 100000, '$top': {'root': UID(1)}, '$objects': objects}
plistlib.dump(archive, open(path, 'wb'), fmt=plistlib.FMT_BINARY)
)");

// What plistlib finds at the archive's root object.
const QString ArchiveReaderScript = QStringLiteral(R"(
import json, plistlib, sys
archive = plistlib.load(open(sys.argv[1], 'rb'))
objects = archive['$objects']
def resolve(value):
    return objects[value.data] if isinstance(value, plistlib.UID) else value
root = resolve(archive['$top']['root'])
def class_of(value):
    return resolve(value['$class'])['$classname']
print(json.dumps({
    'archiver': archive['$archiver'],
    'classname': class_of(root),
    'classes': resolve(root['$class'])['$classes'],
    'keys': sorted(key for key in root if key != '$class'),
    'title': resolve(root['title']),
    'guid': resolve(root['guid']),
    'enclosure': class_of(resolve(root['enclosure'])),
    'record': class_of(resolve(root['itemAttributes'])),
    'categories': [resolve(resolve(c)['name']) for c in resolve(root['categories'])['NS.objects']],
    'categoryClasses': [class_of(resolve(c)) for c in resolve(root['categories'])['NS.objects']],
}))
)");

// A draft as another installation of Velmor writes it: mutable strings ("NS.string"), dates ("NS.time", seconds
// from 2001), URLs ("NS.base"/"NS.relative", one of them relative to a base), arrays and dictionaries
// ("NS.objects", "NS.keys"), inline numbers, booleans and data, and "$classes" chains up to NSObject.
const QString ForeignDraftScript = QStringLiteral(R"(
import plistlib, sys
path, guid, record_id, upload_id, server_id = sys.argv[1:6]
UID = plistlib.UID
objects = ['$null']
classes = {}
def add(value):
    objects.append(value)
    return UID(len(objects) - 1)
def cls(*chain):
    if chain[0] not in classes:
        classes[chain[0]] = add({'$classname': chain[0], '$classes': list(chain) + ['NSObject']})
    return classes[chain[0]]
def obj(chain, **values):
    values['$class'] = cls(*chain)
    return add(values)
def mstring(text):
    return obj(['NSMutableString', 'NSString'], **{'NS.string': text})
def url(relative, base=None):
    return obj(['NSURL'], **{'NS.base': base or UID(0), 'NS.relative': add(relative)})
def date(seconds):
    return obj(['NSDate'], **{'NS.time': seconds})
def array(*items):
    return obj(['NSMutableArray', 'NSArray'], **{'NS.objects': list(items)})
def dictionary(**entries):
    return obj(['NSMutableDictionary', 'NSDictionary'], **{'NS.keys': [add(k) for k in entries],
                                                           'NS.objects': list(entries.values())})
library = ['VLLibraryObject']
server = obj(['VLFTPServer', 'VLServer'] + library, libraryObjectIdentifier=add(server_id),
             libraryObjectAppVersion=372, name=add('Elsewhere'), protocol=0, savePassword=True)
upload = obj(['VLEnclosureUpload', 'VLFileUpload'] + library, libraryObjectIdentifier=add(upload_id),
             libraryObjectAppVersion=372, aliasData=add(b'\x00alias'), lastKnownFilename=mstring('/Users/a/ep1.mp3'),
             server=server, serverFilename=add('ep1.mp3'), serverPath=add('media'),
             dateLastUploaded=date(700000000.5), uploadNextTime=True, itemGUID=add(guid))
record = obj(['VLFeedItemAttributes'] + library, libraryObjectIdentifier=add(record_id),
             libraryObjectAppVersion=372, itemGUID=add(guid), enclosureUpload=upload,
             lastEdited=date(730000000.25), itemStatus=3, editorTextFormat=2,
             originalMarkdownText=mstring('*Notes*'))
base = url('https://example.com/show/')
item = obj(['VLFeedItem'],
    title=mstring('Épisode 1 🎧'), link=url('ep1.html', base), descriptionText=add('<p><em>Notes</em></p>\n'),
    author=add('anna@example.com (Anna)'), comments=url('https://example.com/show/ep1.html#comments'),
    categories=array(obj(['VLCategory'], name=add('News'), domain=add('dmoz')),
                     obj(['VLCategory'], name=mstring('Sport'))),
    enclosure=obj(['VLItemEnclosure'], url=url('https://cdn.example.com/ep1.mp3'), type=add('audio/mpeg'),
                  length=5000000000),
    guid=add(guid), isPermaLink=False, source=add('Elsewhere'), sourceURL=url('https://elsewhere.example.com/'),
    pubDate=date(730000000.25), itemAttributes=record,
    iTunesAttributes=obj(['VLiTunesItemAttributes', 'VLiTunesAttributes'], season=3, episode=8,
                         title=add('Pilot'), subtitle=add('First'), isCloseCaptioned=True),
    dublinCoreAttributes=obj(['VLDublinCoreItemAttributes', 'VLFeedExtensionItemAttributes'], creator=add('Bob')),
    weblogAttributes=obj(['VLWeblogItemAttributes'], tags=array(add('a'), mstring('b'))),
    contentAttributes=obj(['VLContentItemAttributes', 'VLFeedExtensionItemAttributes'], encoded=add('Notes')),
    otherValues=dictionary(**{'media:rating': add('nonadult'), 'count': add(3)}))
archive = {'$archiver': 'NSKeyedArchiver', '$version': 100000, '$top': {'root': item}, '$objects': objects}
plistlib.dump(archive, open(path, 'wb'), fmt=plistlib.FMT_BINARY)
)");

// Gives the file's inode number, or 0 when stat() fails, so a missing file and a failed call look
// alike to the caller.
qulonglong inodeOf(const QString &path)
{
    struct stat status = {};
    // stat() takes the file system's byte encoding, so the QString goes through encodeName()
    // first.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? qulonglong(status.st_ino) : 0;
}

class VLFeedItemDraftTest : public VLLibraryTestFixture
{
protected:
    // The base set-up runs first because the feed and the folder below build on what the base
    // fixture provides, m_folder among it.
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_feed = VLLibraryObject::create<VLFeed>();
        // This folder is picked by the fixture and not asked of the feed. Tests about the feed's
        // own location go through draftsFolderURL() or draftsFileURL() instead.
        m_drafts = m_folder + QStringLiteral("/drafts");
        QDir().mkpath(m_drafts);
    }

    // The name is appended as it stands, with no check or hashing, so callers pass draftFilename()
    // or a plain literal.
    QUrl draftURL(const QString &name) const { return QUrl::fromLocalFile(m_drafts + u'/' + name); }

    // Builds an item with values in its own fields and in several nested objects, some of them
    // picked to break a careless encoder. A field added to the draft format should get a value
    // here and a matching check in the round-trip test.
    std::shared_ptr<VLFeedItem> fullItem() const
    {
        auto item = VLFeedItem::initWithFeed(m_feed);
        // Accented letters, typographic quotes and an emoji that takes two UTF-16 units show up an
        // encoding that copes with ASCII or single units alone.
        item->setTitle(QStringLiteral("Épisode 1 — “quotes” 🎧"));
        item->setLink(QUrl(QStringLiteral("https://example.com/1")));
        // The sequence "]]>" would end a CDATA section in XML, and the draft has to carry it
        // through unchanged.
        item->setDescriptionText(QStringLiteral("<p>Text ]]> more</p>"));
        item->setAuthor(QStringLiteral("anna@example.com (Anna)"));
        item->setComments(QUrl(QStringLiteral("https://example.com/1#comments")));
        // The first category has a domain and the second a null one, so both forms go through the
        // archive.
        item->setCategories({VLCategory::categoryWithName(QStringLiteral("News"), QStringLiteral("dmoz")),
                             VLCategory::categoryWithName(QStringLiteral("Sport"), QString())});
        item->enclosure()->setURL(QUrl(QStringLiteral("https://example.com/1.mp3")));
        item->enclosure()->setType(QStringLiteral("audio/mpeg"));
        // The length is above 2^32 (4294967296). Cut to 32 bits it would come back as 705032704,
        // so the check on it catches a narrow integer anywhere on the way.
        item->enclosure()->setLength(5000000000ULL);
        // The GUID is generated, so tests compare with item->guid() and take the file name from
        // draftFilename() rather than expecting a literal.
        item->generateGUID();
        item->setIsPermaLink(true);
        item->setSource(QStringLiteral("Elsewhere"));
        item->setSourceURL(QUrl(QStringLiteral("https://elsewhere.example.com/feed")));
        item->setPubDate(DraftSomeDate);
        item->itemAttributes()->setLastEdited(DraftSomeDate);
        item->iTunesAttributes()->setTitle(QStringLiteral("Pilot"));
        item->iTunesAttributes()->setSeason(2);
        item->dublinCoreAttributes()->setCreator(QStringLiteral("Bob"));
        item->contentAttributes()->setEncoded(QStringLiteral("Notes"));
        item->weblogAttributes()->setTags({QStringLiteral("a"), QStringLiteral("b")});
        // A key that is no property of the item lands in otherValues, which the round-trip test
        // compares as a whole map.
        item->setValueForUndefinedKey(QStringLiteral("media:rating"), QStringLiteral("nonadult"));
        return item;
    }

    // Runs the script that makes an archive by hand. With no enclosureClass the fourth argument is
    // an empty string, which Python treats as false, so no enclosure object is added. It still has
    // to be passed, because the script unpacks exactly four values from argv[1:5].
    void writeHostileArchive(const QString &path, const QString &rootClass, const QString &guid,
                             const QString &enclosureClass = {}) const
    {
        VLTest::runPython(HostileArchiveScript, {path, rootClass, guid, enclosureClass});
    }

    std::shared_ptr<VLFeed> m_feed;
    QString m_drafts;
};

} // namespace

// Writes a full item, reads it back through the program's own reader, then looks at the same file
// with plistlib. The second look matters because a mistake shared by writer and reader would
// cancel out in the first.
TEST_F(VLFeedItemDraftTest, DraftRoundTripKeepsEveryValueAndOtherProgramsReadTheArchive)
{
    const auto item = fullItem();
    const QUrl url = draftURL(item->draftFilename());
    VLError error;
    ASSERT_TRUE(item->writeDraftToURL(url, &error)) << error.toString().toStdString();

    const auto read = VLFeedItem::draftItemFromURL(url, m_feed, &error);
    ASSERT_TRUE(read) << error.toString().toStdString();
    EXPECT_EQ(read->feed(), m_feed);
    EXPECT_TRUE(VLString::isUUIDString(read->identifier()));
    // The item that is read gets an identifier of its own, so it can exist beside the one it was
    // written from. Its itemAttributes record behaves differently and keeps the archived
    // identifier, as checked further down.
    EXPECT_NE(read->identifier(), item->identifier());
    EXPECT_EQ(read->title(), item->title());
    EXPECT_EQ(read->link(), item->link());
    EXPECT_EQ(read->descriptionText(), item->descriptionText());
    EXPECT_EQ(read->author(), item->author());
    EXPECT_EQ(read->comments(), item->comments());
    EXPECT_EQ(read->categoryNames(), QStringLiteral("News, Sport"));
    EXPECT_EQ(read->categories().first()->domain(), QStringLiteral("dmoz"));
    EXPECT_EQ(read->enclosure()->url(), item->enclosure()->url());
    EXPECT_EQ(read->enclosure()->type(), QStringLiteral("audio/mpeg"));
    EXPECT_EQ(read->enclosure()->length(), 5000000000ULL);
    EXPECT_EQ(read->guid(), item->guid());
    EXPECT_TRUE(read->isPermaLink());
    EXPECT_EQ(read->source(), item->source());
    EXPECT_EQ(read->sourceURL(), item->sourceURL());
    EXPECT_EQ(read->pubDate(), DraftSomeDate);
    EXPECT_EQ(read->itemAttributes()->libraryObjectIdentifier(),
              item->itemAttributes()->libraryObjectIdentifier());
    EXPECT_EQ(read->itemAttributes()->itemGUID(), item->guid());
    EXPECT_EQ(read->itemAttributes()->lastEdited(), DraftSomeDate);
    EXPECT_EQ(read->iTunesAttributes()->title(), QStringLiteral("Pilot"));
    EXPECT_EQ(read->iTunesAttributes()->season(), 2);
    EXPECT_EQ(read->dublinCoreAttributes()->creator(), QStringLiteral("Bob"));
    EXPECT_EQ(read->contentAttributes()->encoded(), QStringLiteral("Notes"));
    EXPECT_EQ(read->weblogAttributes()->tags(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(read->otherValues(), item->otherValues());
    // The nested objects' links to their owner must lead to the newly read item, not to the one
    // that was written.
    EXPECT_EQ(read->enclosure()->feedItem(), read);
    EXPECT_EQ(read->itemAttributes()->item(), read);
    EXPECT_EQ(read->iTunesAttributes()->feedItem(), read);

    const QJsonObject archive =
        QJsonDocument::fromJson(VLTest::runPython(ArchiveReaderScript, {url.toLocalFile()})).object();
    EXPECT_EQ(archive.value(QStringLiteral("archiver")).toString(), QStringLiteral("NSKeyedArchiver"));
    EXPECT_EQ(archive.value(QStringLiteral("classname")).toString(), QStringLiteral("VLFeedItem"));
    // The chain runs from the class itself up to NSObject, the form a keyed archive uses to name
    // an object's superclasses.
    EXPECT_EQ(archive.value(QStringLiteral("classes")).toArray(),
              (QJsonArray{QStringLiteral("VLFeedItem"), QStringLiteral("NSObject")}));
    // The whole key list is compared, so adding, renaming or dropping an archived property fails
    // here. Python sorts by code point, which puts "iTunesAttributes" before "isPermaLink" because
    // a capital T sorts before a small s. mediaAttributes and sparkleAttributes appear although
    // fullItem() never sets them. The feed is absent, since the reader is handed one as an
    // argument.
    EXPECT_EQ(archive.value(QStringLiteral("keys")).toArray(),
              (QJsonArray{"author",           "categories",           "comments",       "contentAttributes",
                          "descriptionText",  "dublinCoreAttributes", "enclosure",      "guid",
                          "iTunesAttributes", "isPermaLink",          "itemAttributes", "link",
                          "mediaAttributes",  "otherValues",          "pubDate",        "source",
                          "sourceURL",        "sparkleAttributes",    "title",          "weblogAttributes"}));
    EXPECT_EQ(archive.value(QStringLiteral("title")).toString(), item->title());
    EXPECT_EQ(archive.value(QStringLiteral("guid")).toString(), item->guid());
    EXPECT_EQ(archive.value(QStringLiteral("enclosure")).toString(), QStringLiteral("VLItemEnclosure"));
    EXPECT_EQ(archive.value(QStringLiteral("record")).toString(), QStringLiteral("VLFeedItemAttributes"));
    EXPECT_EQ(archive.value(QStringLiteral("categories")).toArray(), (QJsonArray{"News", "Sport"}));
    EXPECT_EQ(archive.value(QStringLiteral("categoryClasses")).toArray(), (QJsonArray{"VLCategory", "VLCategory"}));
}

// A GUID that can serve as a file name is used unchanged with ".vldraft" added, and one that
// cannot is replaced by a hash.
TEST_F(VLFeedItemDraftTest, DraftFileNamesKeepSafeGUIDsAndHashTheRest)
{
    const auto item = VLFeedItem::initWithFeed(m_feed);
    VLUndoManager undoManager;
    // The undo manager has to be in place before draftFilename() is called, or the GUID it assigns
    // could not be recorded as a step.
    item->setUndoManager(&undoManager);
    // An item without a GUID is given one, as an undoable step.
    const QString generated = item->draftFilename();
    // draftFilename() is more than a getter: it stores the new GUID on the item, and the name it
    // returns is built from that stored value.
    EXPECT_TRUE(VLString::isUUIDString(item->guid()));
    EXPECT_EQ(generated, item->guid() + QStringLiteral(".vldraft"));
    EXPECT_TRUE(undoManager.canUndo());

    // Colons, commas, spaces and non-ASCII letters do not trigger hashing, so these names stay
    // readable.
    for (const QString &guid :
         {QStringLiteral("tag:example.com,2024:post-1"), QStringLiteral("Épisode 12")}) {
        item->setGuid(guid);
        EXPECT_EQ(item->draftFilename(), guid + QStringLiteral(".vldraft"));
    }
    // A hashed name is 64 lowercase hexadecimal digits, which is 256 bits, followed by the usual
    // extension.
    const QRegularExpression hashed(QStringLiteral("^[0-9a-f]{64}\\.vldraft$"));
    // These cover path separators, the parent folder, a leading dot, a control character and a
    // name of 300 characters, longer than the 255 that common file systems allow.
    for (const QString &guid :
         {QStringLiteral("../../x"), QStringLiteral("https://example.com/?p=1"), QStringLiteral(".."),
          QStringLiteral(".hidden"), QStringLiteral("line\nbreak"), QString(300, QLatin1Char('a'))}) {
        item->setGuid(guid);
        EXPECT_TRUE(hashed.match(item->draftFilename()).hasMatch()) << guid.toStdString();
    }
    // GUIDs that differ in one character must give different names. A fixed fallback name would
    // pass the pattern above, yet let one item's draft overwrite another's.
    item->setGuid(QStringLiteral("../../x"));
    const QString first = item->draftFilename();
    item->setGuid(QStringLiteral("../../y"));
    EXPECT_NE(item->draftFilename(), first);
}

TEST_F(VLFeedItemDraftTest, DraftsFileURLLiesInTheFeedsDraftsFolder)
{
    const auto item = VLFeedItem::initWithFeed(m_feed);
    item->setGuid(QStringLiteral("../../x"));
    const QString folder = m_feed->draftsFolderURL().toLocalFile();
    // An empty path has to stop the test here, because QDir reads it as the current directory and
    // the comparisons below would then be about the wrong folder.
    ASSERT_FALSE(folder.isEmpty());
    // The test makes no folder itself, so it must exist by the time draftsFolderURL() has
    // returned.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    const QFileInfo file(item->draftsFileURL().toLocalFile());
    EXPECT_EQ(file.absolutePath(), QDir(folder).absolutePath());
    EXPECT_EQ(file.fileName(), item->draftFilename());
    // An item without a feed has no drafts folder to lie in, and the result is an invalid URL
    // rather than a guess at a location.
    EXPECT_FALSE(VLFeedItem::initWithFeed(nullptr)->draftsFileURL().isValid());
}

TEST_F(VLFeedItemDraftTest, WritingReplacesTheFileWholeAndLeavesNothingElse)
{
    const auto item = fullItem();
    const QUrl url = draftURL(item->draftFilename());
    ASSERT_TRUE(item->writeDraftToURL(url, nullptr));
    // The number is taken between the two writes. When the new file is made while the old one
    // still exists, the two cannot share an inode, whereas rewriting in place would keep it.
    const qulonglong firstInode = inodeOf(url.toLocalFile());
    item->setTitle(QStringLiteral("Second"));
    ASSERT_TRUE(item->writeDraftToURL(url, nullptr));

    // A new file renamed into place, never the old one rewritten, so a crash leaves one whole draft.
    EXPECT_NE(inodeOf(url.toLocalFile()), firstInode);
    // Hidden files are listed too, so a temporary file left behind under a dotted name would also
    // be noticed.
    EXPECT_EQ(QDir(m_drafts).entryList(QDir::Files | QDir::Hidden), QStringList{item->draftFilename()});
    EXPECT_EQ(VLFeedItem::draftItemFromURL(url, m_feed, nullptr)->title(), QStringLiteral("Second"));

    VLError error;
    // The writer does not create missing parent folders: it returns false and fills in the error.
    EXPECT_FALSE(
        item->writeDraftToURL(QUrl::fromLocalFile(m_drafts + QStringLiteral("/missing/x.vldraft")), &error));
    EXPECT_FALSE(error.isNull());
}

TEST_F(VLFeedItemDraftTest, AnItemThatCannotBeArchivedGives10002AndNoFile)
{
    const auto item = fullItem();
    // A QSize can sit in otherValues as a variant but has no form in the archive, so one such
    // value makes the whole write fail.
    item->setValueForUndefinedKey(QStringLiteral("size"), QSize(1, 2));
    const QUrl url = draftURL(QStringLiteral("unarchivable.vldraft"));
    VLError error;
    EXPECT_FALSE(item->writeDraftToURL(url, &error));
    EXPECT_EQ(error.domain(), VLFeedItemDraftsErrorDomain);
    EXPECT_EQ(error.code(), 10002);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("Cannot archive data."));
    EXPECT_EQ(error.userInfo().size(), 1);
    // Archiving fails before anything appears at the destination, so no partial or empty draft is
    // left.
    EXPECT_FALSE(QFileInfo::exists(url.toLocalFile()));
    // The failure path must also work when the caller passes no error object.
    EXPECT_FALSE(item->writeDraftToURL(url, nullptr));
}

// A missing file and a path that is a folder both return null and write a log line, but do not set
// the error. Callers therefore cannot take an unset error to mean success and have to test the
// returned item.
TEST_F(VLFeedItemDraftTest, UnreadableDraftFileIsLoggedAndLeavesTheErrorAlone)
{
    VLLogCapture log;
    // The error starts with a recognisable value, because with an empty one a reader that cleared
    // it could not be told from one that left it alone.
    const VLError untouched(QStringLiteral("Untouched"), 1);
    for (const QString &path : {m_drafts + QStringLiteral("/missing.vldraft"), m_drafts}) {
        VLError error = untouched;
        EXPECT_FALSE(VLFeedItem::draftItemFromURL(QUrl::fromLocalFile(path), m_feed, &error));
        EXPECT_EQ(error, untouched);
    }
    ASSERT_EQ(log.lines().size(), 2);
    for (const QString &line : log.lines())
        EXPECT_TRUE(line.startsWith(QStringLiteral("Cannot read draft data: "))) << line.toStdString();
}

// Content that can be opened but is not a valid draft returns null, sets error 10001 and logs one
// line. This is the counterpart to the unreadable file, where the error stays as it was.
TEST_F(VLFeedItemDraftTest, HostileDraftsAreRefusedWith10001)
{
    struct Case
    {
        const char *name;
        // The writers return void, which lets them use ASSERT_TRUE. A failed assertion leaves just
        // the writer, and the loop below carries on with the case.
        std::function<void(const QString &)> write;
    };
    // The cases run from damaged bytes, through well-formed archives with a wrong class, to a file
    // over the size limit. The garbage begins with the binary property list header, so it gets
    // past a check of the first bytes.
    const std::vector<Case> cases{
        {"garbage", [](const QString &path) { writeFile(path, QByteArray("bplist00 not an archive")); }},
        {"truncated",
         [this](const QString &path) {
             ASSERT_TRUE(fullItem()->writeDraftToURL(QUrl::fromLocalFile(path), nullptr));
             // A binary property list keeps its offset table and trailer at the end, so the half
             // that remains has lost what is needed to find its objects.
             QFile(path).resize(QFileInfo(path).size() / 2);
         }},
        {"unlisted root class",
         [this](const QString &path) {
             // VLServer is a class of the program, but the root of a draft has to be a VLFeedItem.
             writeHostileArchive(path, QStringLiteral("VLServer"), QStringLiteral("g"));
         }},
        {"unlisted nested class",
         [this](const QString &path) {
             writeHostileArchive(path, QStringLiteral("VLFeedItem"), QStringLiteral("g"),
                                 QStringLiteral("NSTask"));
         }},
        {"listed class in the wrong place",
         [this](const QString &path) {
             // VLCategory is accepted inside categories but not as the enclosure, so whether a
             // class is allowed depends on the key it stands under.
             writeHostileArchive(path, QStringLiteral("VLFeedItem"), QStringLiteral("g"),
                                 QStringLiteral("VLCategory"));
         }},
        {"too large",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // One byte over the limit is the smallest size that must be refused. Resizing gives
             // the file that length without building the data in memory.
             file.resize(VLPropertyList::MaximumFileSize + 1);
         }},
    };
    for (const Case &hostile : cases) {
        SCOPED_TRACE(hostile.name);
        const QString path = m_drafts + QStringLiteral("/hostile.vldraft");
        // The cases share one path, so the previous file is removed first and cannot be read in
        // place of the next.
        QFile::remove(path);
        hostile.write(path);
        // Capturing starts after the file is written, so lines logged while preparing it do not
        // count towards the single line expected below.
        VLLogCapture log;
        VLError error;
        EXPECT_FALSE(VLFeedItem::draftItemFromURL(QUrl::fromLocalFile(path), m_feed, &error));
        EXPECT_EQ(error.domain(), VLFeedItemDraftsErrorDomain);
        EXPECT_EQ(error.code(), 10001);
        EXPECT_FALSE(error.localizedDescription().isEmpty());
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_EQ(log.lines().first(),
                  QStringLiteral("Exception reading draft item: ") + error.localizedDescription());
    }
}

// A GUID shaped like a path is legal data and is kept as it is. The protection lies in the step
// from GUID to file name, which this test follows through to the disk.
TEST_F(VLFeedItemDraftTest, AHostileGUIDReadsButItsDraftStaysInsideTheDraftsFolder)
{
    const QString path = m_drafts + QStringLiteral("/hostile.vldraft");
    // With VLItemEnclosure under the enclosure key, the same script that fails with other classes
    // yields a readable draft.
    writeHostileArchive(path, QStringLiteral("VLFeedItem"), QStringLiteral("../../x"),
                        QStringLiteral("VLItemEnclosure"));
    VLError error;
    const auto draft = VLFeedItem::draftItemFromURL(QUrl::fromLocalFile(path), m_feed, &error);
    ASSERT_TRUE(draft) << error.toString().toStdString();
    EXPECT_EQ(draft->guid(), QStringLiteral("../../x"));
    EXPECT_EQ(draft->title(), QStringLiteral("Hostile"));
    EXPECT_EQ(draft->enclosure()->type(), QStringLiteral("audio/mpeg"));
    // The script writes neither itemAttributes nor iTunesAttributes, so the reader has to supply
    // these objects itself and link the record to the item.
    EXPECT_EQ(draft->itemAttributes()->item(), draft);
    EXPECT_TRUE(draft->iTunesAttributes());

    const QUrl url = draft->draftsFileURL();
    ASSERT_TRUE(draft->writeDraftToURL(url, &error)) << error.toString().toStdString();
    // Canonical paths resolve ".." and symbolic links, so the comparison is about the real
    // location. It has to follow the write, because canonicalPath() is empty for a file that does
    // not exist.
    const QString folder = QDir(m_feed->draftsFolderURL().toLocalFile()).canonicalPath();
    EXPECT_EQ(QFileInfo(url.toLocalFile()).canonicalPath(), folder);
    // These are the two places the raw GUID would lead to if it were joined to the folder, with
    // and without the extension.
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("../../x.vldraft"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("../../x"))));
}

// Having a GUID does not make an item a draft; isDraft() changes once the feed has been given the
// item through addDraft().
TEST_F(VLFeedItemDraftTest, AnItemIsADraftWhileItsFeedHoldsOne)
{
    const auto item = VLFeedItem::initWithFeed(m_feed);
    item->generateGUID();
    EXPECT_FALSE(item->isDraft());
    m_feed->addDraft(item);
    EXPECT_TRUE(item->isDraft());
}

// Reads an archive built with other encodings of the same values than this program need produce,
// then writes the result and reads it again.
TEST_F(VLFeedItemDraftTest, ADraftFromAnotherInstallationReadsAsTheItemItWasMadeFrom)
{
    const auto library = installNewLibrary(false);
    const auto server = makeServer(QStringLiteral("Studio"));
    // The server goes into the library before the draft is read, so that the identifier stored in
    // the archive has a local object to match.
    library->insertObjectInServersAtIndex(server, 0);
    const QString guid = VLString::UUIDString();
    const QString recordIdentifier = VLString::UUIDString();
    const QString uploadIdentifier = VLString::UUIDString();
    const QString path = m_drafts + u'/' + guid + QStringLiteral(".vldraft");
    // The order of the arguments must match the script's unpacking: path, GUID, record, upload,
    // server.
    VLTest::runPython(ForeignDraftScript,
                      {path, guid, recordIdentifier, uploadIdentifier, server->libraryObjectIdentifier()});

    VLError error;
    const auto draft = VLFeedItem::draftItemFromURL(QUrl::fromLocalFile(path), m_feed, &error);
    ASSERT_TRUE(draft) << error.toString().toStdString();
    // NSDate counts seconds from the start of 2001 in UTC. The archived 730000000.25 therefore
    // becomes this reference plus 730000000250 milliseconds, and 700000000.5 becomes plus
    // 700000000500.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(draft->title(), QStringLiteral("Épisode 1 🎧"));
    EXPECT_EQ(draft->link(), QUrl(QStringLiteral("https://example.com/show/ep1.html")));
    EXPECT_EQ(draft->descriptionText(), QStringLiteral("<p><em>Notes</em></p>\n"));
    EXPECT_EQ(draft->author(), QStringLiteral("anna@example.com (Anna)"));
    EXPECT_EQ(draft->comments(), QUrl(QStringLiteral("https://example.com/show/ep1.html#comments")));
    EXPECT_EQ(draft->categoryNames(), QStringLiteral("News, Sport"));
    EXPECT_EQ(draft->categories().first()->domain(), QStringLiteral("dmoz"));
    EXPECT_EQ(draft->enclosure()->url(), QUrl(QStringLiteral("https://cdn.example.com/ep1.mp3")));
    EXPECT_EQ(draft->enclosure()->type(), QStringLiteral("audio/mpeg"));
    EXPECT_EQ(draft->enclosure()->length(), 5000000000ULL);
    EXPECT_EQ(draft->guid(), guid);
    EXPECT_FALSE(draft->isPermaLink());
    EXPECT_EQ(draft->sourceURL(), QUrl(QStringLiteral("https://elsewhere.example.com/")));
    EXPECT_EQ(draft->pubDate(), reference.addMSecs(730000000250));

    const VLFeedItemAttributes &record = *draft->itemAttributes();
    EXPECT_EQ(record.libraryObjectIdentifier(), recordIdentifier);
    EXPECT_EQ(record.itemGUID(), guid);
    EXPECT_EQ(record.lastEdited(), reference.addMSecs(730000000250));
    EXPECT_EQ(record.storedItemStatus(), 3u);
    EXPECT_EQ(record.editorTextFormat(), 2u);
    EXPECT_EQ(record.originalMarkdownText(), QStringLiteral("*Notes*"));
    ASSERT_TRUE(record.enclosureUpload());
    const VLEnclosureUpload &upload = *record.enclosureUpload();
    EXPECT_EQ(upload.libraryObjectIdentifier(), uploadIdentifier);
    // The upload must refer to the library's own server, matched by identifier, and not to a copy
    // built from the archived one, which is named "Elsewhere".
    EXPECT_EQ(upload.server(), server);
    EXPECT_EQ(upload.serverPath(), QStringLiteral("media"));
    EXPECT_EQ(upload.dateLastUploaded(), reference.addMSecs(700000000500));
    EXPECT_TRUE(upload.uploadNextTime());

    EXPECT_EQ(draft->iTunesAttributes()->season(), 3);
    EXPECT_EQ(draft->iTunesAttributes()->episode(), 8);
    EXPECT_EQ(draft->iTunesAttributes()->title(), QStringLiteral("Pilot"));
    EXPECT_EQ(draft->iTunesAttributes()->subtitle(), QStringLiteral("First"));
    EXPECT_EQ(draft->dublinCoreAttributes()->creator(), QStringLiteral("Bob"));
    EXPECT_EQ(draft->weblogAttributes()->tags(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(draft->contentAttributes()->encoded(), QStringLiteral("Notes"));
    // The count was archived as an integer and is expected as a number, not as text.
    EXPECT_EQ(draft->otherValues(),
              (QVariantMap{{QStringLiteral("media:rating"), QStringLiteral("nonadult")},
                           {QStringLiteral("count"), qint64(3)}}));

    // Written again here, it reads back the same, so the draft can go back and forth.
    const QUrl again = draftURL(QStringLiteral("again.vldraft"));
    ASSERT_TRUE(draft->writeDraftToURL(again, &error)) << error.toString().toStdString();
    const auto reread = VLFeedItem::draftItemFromURL(again, m_feed, &error);
    ASSERT_TRUE(reread) << error.toString().toStdString();
    EXPECT_EQ(reread->link(), draft->link());
    // The second read has to arrive at the library's server again, so the draft written here must
    // preserve that reference.
    EXPECT_EQ(reread->itemAttributes()->enclosureUpload()->server(), server);
    EXPECT_EQ(reread->otherValues(), draft->otherValues());
}
