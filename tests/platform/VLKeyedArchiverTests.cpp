/*
 * Checks keyed archiving from both ends: what the archiver writes, what the unarchiver makes of
 * it, and what both refuse. A small note class with matching encode and decode methods carries the
 * data, and the fixture registers it before a test body runs, since decoding finds the factory by
 * class name. Round trips compare decoded notes with freshly built ones, while Python's plistlib
 * serves as an independent reader and writer of the format. The failure tests build object tables
 * by hand, where an entry's position is its number, so the order of entries matters.
 */
#include "platform/VLCodingRegistry.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLPropertyList.h"

#include "VLTestSupport.h"

#include <QFile>
#include <QSize>

#include <gtest/gtest.h>

namespace {

// Must stay above NoteClasses, which copies it: globals in one file are initialized in the order
// they are defined.
const QString NoteClass = QStringLiteral("VLTestNote");
// The allowed set handed to decode calls. A class outside the set given to a call is refused even
// when a factory for it exists.
const QSet<QString> NoteClasses{NoteClass};

// An archivable class that uses every kind of key a model class does.
class TestNote : public VLCoding
{
public:
    QString title;
    // The scalars start at zero or false, the same values an absent key decodes to, so an
    // untouched note survives a round trip unchanged.
    qint64 count = 0;
    bool flag = false;
    double ratio = 0.0;
    QDateTime date;
    QUrl url;
    QByteArray data;
    QVariantList tags;
    QVariantMap info;
    std::shared_ptr<TestNote> child;
    // Notes go in here wrapped as VLCodingPointer variants, not as shared_ptr<TestNote>; readers
    // have to ask the variant for that exact type and then cast down.
    QVariantList related;

    QString className() const override { return NoteClass; }

    // The keys and their types must agree with decode(), or a value is lost or rejected on
    // reading. Numbers and the flag end up inline in the note's own dictionary, while strings,
    // dates, URLs, data and containers become references into the object table.
    void encodeWithCoder(VLKeyedArchiver &coder) const override
    {
        coder.encodeString(QStringLiteral("title"), title);
        coder.encodeInt64(QStringLiteral("count"), count);
        coder.encodeBool(QStringLiteral("flag"), flag);
        coder.encodeDouble(QStringLiteral("ratio"), ratio);
        coder.encodeDate(QStringLiteral("date"), date);
        coder.encodeURL(QStringLiteral("url"), url);
        coder.encodeData(QStringLiteral("data"), data);
        coder.encodeArray(QStringLiteral("tags"), tags);
        coder.encodeDictionary(QStringLiteral("info"), info);
        // A null child is fine here: it is written as a reference to "$null" and comes back as a
        // null pointer.
        coder.encodeObject(QStringLiteral("child"), child);
        coder.encodeArray(QStringLiteral("related"), related);
    }

    // Static, because it serves as the factory and runs before any note exists. It does not look
    // at errors: the coder remembers a failed read, and the caller learns of it from the coder or
    // from a null result, not from this return value.
    static VLCodingPointer decode(VLKeyedUnarchiver &coder)
    {
        auto note = std::make_shared<TestNote>();
        note->title = coder.decodeStringForKey(QStringLiteral("title"));
        note->count = coder.decodeInt64ForKey(QStringLiteral("count"));
        note->flag = coder.decodeBoolForKey(QStringLiteral("flag"));
        note->ratio = coder.decodeDoubleForKey(QStringLiteral("ratio"));
        note->date = coder.decodeDateForKey(QStringLiteral("date"));
        note->url = coder.decodeURLForKey(QStringLiteral("url"));
        note->data = coder.decodeDataForKey(QStringLiteral("data"));
        note->tags = coder.decodeArrayForKey(QStringLiteral("tags"));
        note->info = coder.decodeDictionaryForKey(QStringLiteral("info"));
        // Decoding a child runs the factory again for the nested note, so a chain of children
        // recurses through here. The allowed classes are named for this key separately from those
        // of the root.
        note->child = coder.decodeObjectOfClassForKey<TestNote>(QStringLiteral("child"), NoteClasses);
        // Unlike "tags", this array holds notes, so the call has to name their class.
        note->related = coder.decodeArrayForKey(QStringLiteral("related"), NoteClasses);
        return note;
    }
};

class VLKeyedArchiverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is the class followed by its ancestor, and it is what the archive stores as
        // "$classes"; the Python test compares it literally. Registering again for the next test
        // uses the same name and factory, so the order of tests makes no difference.
        VLCodingRegistry::registerClass(NoteClass, {NoteClass, QStringLiteral("NSObject")},
                                        &TestNote::decode);
    }
};

// Wraps an object number so that the property-list writer stores it as a UID and not as a plain
// integer. uid(0) refers to "$null".
QVariant uid(quint64 value)
{
    return QVariant::fromValue(VLPropertyListUID{value});
}

// Counts from 1970, whereas archived dates count seconds from 2001; the two differ by 978307200
// seconds.
QDateTime utc(qint64 msecsSince1970)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSince1970, Qt::UTC);
}

// Returns a new note on each call with child and related left empty, so a test can add its own
// links to one copy and compare the result with another.
std::shared_ptr<TestNote> fullNote()
{
    auto note = std::make_shared<TestNote>();
    // Mixes accents, typographic quotes and an emoji outside the 16-bit range, which takes a
    // surrogate pair in a QString.
    note->title = QStringLiteral("Épisode 1 — “quotes” 🎧");
    // Too large for 32 bits, so a narrowed integer anywhere on the way would show.
    note->count = -9000000000LL;
    note->flag = true;
    // A power of two is exact in binary, which lets the tests compare with plain equality.
    note->ratio = 0.125;
    note->date = utc(-1234567890123LL); // before 2001 and before 1970, to the millisecond
    // The spaces and the accented letter have to be percent-encoded in the archive; the Python
    // test checks the encoded text.
    note->url = QUrl(QStringLiteral("https://example.com/pod cast/é?q=a b#frag"));
    // The explicit length is needed because the data starts with a zero byte, where a C string
    // would end.
    note->data = QByteArray("\x00\x01\xFF", 3);
    // The Python test reads the first three entries by position, so new kinds of value belong
    // after them.
    note->tags = {QStringLiteral("a"),
                  qint64(7),
                  2.5,
                  false,
                  utc(1000),
                  QUrl(QStringLiteral("http://x.org/")),
                  QByteArray("d"),
                  QVariantList{QStringLiteral("nested")}};
    // "$dollar" looks like one of the archive's own keys but must come back as an ordinary key;
    // dictionary keys are stored as values under "NS.keys", which keeps them apart.
    note->info = {{QStringLiteral("key"), QStringLiteral("value")},
                  {QStringLiteral("$dollar"), qint64(1)},
                  {QStringLiteral("list"), QVariantList{qint64(1), qint64(2)}}};
    return note;
}

// The variant must hold a TestNote, as a failed cast would dereference null. The reference lasts
// only while the decoded tree still owns the note.
const TestNote &asNote(const QVariant &value)
{
    return *std::dynamic_pointer_cast<TestNote>(value.value<VLCodingPointer>());
}

} // namespace

// Encodes a root whose child and first related entry are one object, then reads it back and
// compares both contents and identity.
TEST_F(VLKeyedArchiverTest, RoundTripKeepsEveryFormAndSharesObjects)
{
    auto root = fullNote();
    auto shared = std::make_shared<TestNote>();
    shared->title = QStringLiteral("shared");
    root->child = shared;
    // The second entry is a full note of its own, so the same values are also checked one level
    // down, inside an array.
    root->related = {QVariant::fromValue(VLCodingPointer(shared)),
                     QVariant::fromValue(VLCodingPointer(fullNote()))};

    VLError error;
    const QByteArray data = VLKeyedArchiver::archivedDataWithRootObject(root, &error);
    ASSERT_FALSE(data.isEmpty()) << error.toString().toStdString();
    const auto decoded =
        std::dynamic_pointer_cast<TestNote>(VLKeyedUnarchiver::unarchivedObject(data, NoteClasses, &error));
    ASSERT_TRUE(decoded) << error.toString().toStdString();

    // Runs the same comparison on the root and on the nested full note. Child and related are left
    // out because fullNote() does not set them.
    for (const TestNote *note :
         {static_cast<const TestNote *>(decoded.get()), &asNote(decoded->related.at(1))}) {
        const auto expected = fullNote();
        EXPECT_EQ(note->title, expected->title);
        EXPECT_EQ(note->count, expected->count);
        EXPECT_EQ(note->flag, expected->flag);
        EXPECT_EQ(note->ratio, expected->ratio);
        EXPECT_EQ(note->date, expected->date);
        EXPECT_EQ(note->url, expected->url);
        EXPECT_EQ(note->data, expected->data);
        EXPECT_EQ(note->tags, expected->tags);
        EXPECT_EQ(note->info, expected->info);
    }
    // One object encoded twice is one object again.
    ASSERT_TRUE(decoded->child);
    EXPECT_EQ(decoded->child->title, QStringLiteral("shared"));
    // Compares pointers, not contents: two equal copies would fail here.
    EXPECT_EQ(decoded->related.at(0).value<VLCodingPointer>(), decoded->child);

    // Empty values are "$null" and read back as absent; absent scalars read as zero.
    const auto empty = std::dynamic_pointer_cast<TestNote>(VLKeyedUnarchiver::unarchivedObject(
        VLKeyedArchiver::archivedDataWithRootObject(std::make_shared<TestNote>(), nullptr), NoteClasses,
        &error));
    ASSERT_TRUE(empty) << error.toString().toStdString();
    EXPECT_TRUE(empty->title.isNull());
    EXPECT_FALSE(empty->date.isValid());
    EXPECT_TRUE(empty->url.isEmpty());
    EXPECT_FALSE(empty->child);

    // Plain property-list readers still refuse the archive's UIDs.
    EXPECT_FALSE(VLPropertyList::propertyListFromData(data, &error).isValid());
    // The same bytes are readable once UIDs are allowed, so the refusal above is due to the UIDs
    // and not to damaged data.
    EXPECT_TRUE(
        VLPropertyList::propertyListFromData(data, &error, VLPropertyList::ReadOption::AllowUIDs).isValid());
}

// A round trip would miss a mistake made the same way in writing and reading, so here a separate
// implementation inspects the raw structure.
TEST_F(VLKeyedArchiverTest, PythonReadsTheArchiveStructure)
{
    auto root = fullNote();
    // The child is also the only related entry, so the script can check sharing by comparing two
    // UIDs.
    root->child = std::make_shared<TestNote>();
    root->related = {QVariant::fromValue(VLCodingPointer(root->child))};
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/note.archive");
    ASSERT_TRUE(VLPropertyList::writeDataAtomically(
        VLKeyedArchiver::archivedDataWithRootObject(root, nullptr), path, nullptr));

    // A failed assert ends the script before it prints "ok". UIDs are resolved by indexing
    // "$objects". The date is expected as -1234567890.123 - 978307200 = -2212875090.123 seconds
    // from 2001, with a small tolerance because a double cannot hold it exactly. The raw string
    // literal passes Python's backslash escapes through untouched.
    const QByteArray output = VLTest::runPython(QStringLiteral(R"(
import plistlib, sys
a = plistlib.load(open(sys.argv[1], 'rb'))
o = a['$objects']
assert a['$archiver'] == 'NSKeyedArchiver' and a['$version'] == 100000, a
assert o[0] == '$null'
top = a['$top']['root']
assert isinstance(top, plistlib.UID)
note = o[top.data]
def cls(obj):
    return o[obj['$class'].data]
assert cls(note) == {'$classname': 'VLTestNote', '$classes': ['VLTestNote', 'NSObject']}, cls(note)
assert o[note['title'].data] == 'Épisode 1 — “quotes” 🎧'
assert note['count'] == -9000000000 and note['flag'] is True and note['ratio'] == 0.125
date = o[note['date'].data]
assert cls(date)['$classname'] == 'NSDate' and abs(date['NS.time'] - (-1234567890.123 - 978307200)) < 1e-6
url = o[note['url'].data]
assert cls(url)['$classes'] == ['NSURL', 'NSObject'] and url['NS.base'].data == 0
assert o[url['NS.relative'].data] == 'https://example.com/pod%20cast/%C3%A9?q=a%20b#frag'
assert o[note['data'].data] == b'\x00\x01\xff'
tags = o[note['tags'].data]
assert cls(tags)['$classname'] == 'NSArray'
assert [o[u.data] for u in tags['NS.objects'][:3]] == ['a', 7, 2.5]
info = o[note['info'].data]
assert cls(info)['$classname'] == 'NSDictionary'
assert {o[k.data]: v for k, v in zip(info['NS.keys'], info['NS.objects'])}['key'].data == o.index('value')
assert o[note['related'].data]['NS.objects'][0] == note['child']
print('ok')
)"),
                                                {path});
    EXPECT_EQ(output.trimmed(), "ok");
}

TEST_F(VLKeyedArchiverTest, DecodesAnArchiveMadeByPython)
{
    // The mutable and wrapped forms other writers use, a URL with a base, a class read under an old name,
    // numbers stored as referenced objects, and more than 256 objects so that references take two bytes.
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/python.archive");
    // The numbers in U(...) are positions in the list, so inserting an entry shifts all later
    // ones. The literal part fills 0 to 15, the 300 tags take 16 to 315, then 3.5 is object 316
    // and 42 is object 317.
    VLTest::runPython(QStringLiteral(R"(
import plistlib, sys
U = plistlib.UID
o = ['$null',
     {'$class': U(2), 'title': U(3), 'count': U(317), 'flag': True, 'ratio': U(316), 'date': U(4), 'url': U(6),
      'tags': U(9), 'info': U(11), 'child': U(0)},
     {'$classname': 'VLOldNote', '$classes': ['VLOldNote', 'NSObject']},
     {'$class': U(13), 'NS.string': 'mutable title'},
     {'$class': U(5), 'NS.time': 0.5},
     {'$classname': 'NSDate', '$classes': ['NSDate', 'NSObject']},
     {'$class': U(7), 'NS.base': U(8), 'NS.relative': U(14)},
     {'$classname': 'NSURL', '$classes': ['NSURL', 'NSObject']},
     {'$class': U(7), 'NS.base': U(0), 'NS.relative': U(15)},
     {'$class': U(10), 'NS.objects': [U(i) for i in range(16, 316)]},
     {'$classname': 'NSMutableArray', '$classes': ['NSMutableArray', 'NSArray', 'NSObject']},
     {'$class': U(12), 'NS.keys': [U(14)], 'NS.objects': [U(316)]},
     {'$classname': 'NSMutableDictionary', '$classes': ['NSMutableDictionary', 'NSDictionary', 'NSObject']},
     {'$classname': 'NSMutableString', '$classes': ['NSMutableString', 'NSString', 'NSObject']},
     'feed.xml', 'https://example.com/dir/']
o += ['tag%d' % i for i in range(300)] + [3.5, 42]
plistlib.dump({'$archiver': 'NSKeyedArchiver', '$version': 100000, '$top': {'root': U(1)}, '$objects': o},
              open(sys.argv[1], 'wb'), fmt=plistlib.FMT_BINARY)
)"),
                      {path});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    VLKeyedUnarchiver unarchiver(file.readAll());
    // The current name comes first, the archived one second. The mapping has to be set before
    // decoding, and the allowed set then names only the current class, not "VLOldNote".
    unarchiver.setClassNameForArchivedName(NoteClass, QStringLiteral("VLOldNote"));
    const auto note = unarchiver.decodeObjectOfClassForKey<TestNote>(QStringLiteral("root"), NoteClasses);
    ASSERT_TRUE(note) << unarchiver.error().toString().toStdString();
    EXPECT_FALSE(unarchiver.hasFailed());
    EXPECT_EQ(note->title, QStringLiteral("mutable title"));
    // Stored as a reference to object 317, not inline as this archiver writes it; both forms must
    // decode.
    EXPECT_EQ(note->count, 42);
    EXPECT_TRUE(note->flag);
    EXPECT_EQ(note->ratio, 3.5);
    // The archive holds 0.5 seconds after 2001, so 978307200 * 1000 + 500 milliseconds after 1970.
    EXPECT_EQ(note->date, utc(978307200500LL));
    // The relative part "feed.xml" is resolved against the base, which is itself a URL object with
    // a null base.
    EXPECT_EQ(note->url, QUrl(QStringLiteral("https://example.com/dir/feed.xml")));
    ASSERT_EQ(note->tags.size(), 300);
    // The last tag is object 315, past the range of a one-byte reference.
    EXPECT_EQ(note->tags.at(299), QStringLiteral("tag299"));
    // The key is the same string object the URL uses as its relative part, and the value is the
    // object that also supplies the ratio.
    EXPECT_EQ(note->info, (QVariantMap{{QStringLiteral("feed.xml"), 3.5}}));
    EXPECT_FALSE(note->child);
}

TEST_F(VLKeyedArchiverTest, AFactoryOverrideHoldsForOneUnarchiverOnly)
{
    // The same archive read twice: once through the registered factory, once with an override that builds
    // its own objects, shared objects still decoded once.
    auto root = fullNote();
    auto shared = std::make_shared<TestNote>();
    root->child = shared;
    root->related = {QVariant::fromValue(VLCodingPointer(shared))};
    VLError error;
    const QByteArray data = VLKeyedArchiver::archivedDataWithRootObject(root, &error);
    ASSERT_FALSE(data.isEmpty()) << error.toString().toStdString();

    int overrideCalls = 0;
    VLKeyedUnarchiver overridden(data);
    // Wraps the ordinary decode and changes the title, so a note built by the override can be told
    // from one built by the registered factory. The static cast holds because decode() makes a
    // TestNote. The counter is captured by reference and is declared first so that it outlives the
    // unarchiver.
    overridden.setFactoryForClassName(NoteClass, [&overrideCalls](VLKeyedUnarchiver &coder) {
        ++overrideCalls;
        auto note = std::static_pointer_cast<TestNote>(TestNote::decode(coder));
        note->title = QStringLiteral("override");
        return VLCodingPointer(note);
    });
    const auto decoded = overridden.decodeObjectOfClassForKey<TestNote>(QStringLiteral("root"), NoteClasses);
    ASSERT_TRUE(decoded) << overridden.error().toString().toStdString();
    // One call for the root and one for the shared note, although that note is referenced twice,
    // as child and as related entry.
    EXPECT_EQ(overrideCalls, 2);
    EXPECT_EQ(decoded->title, QStringLiteral("override"));
    ASSERT_TRUE(decoded->child);
    // The override also applies to nested objects, not just to the root.
    EXPECT_EQ(decoded->child->title, QStringLiteral("override"));
    EXPECT_EQ(decoded->related.at(0).value<VLCodingPointer>(), VLCodingPointer(decoded->child));

    const auto plain =
        std::dynamic_pointer_cast<TestNote>(VLKeyedUnarchiver::unarchivedObject(data, NoteClasses, &error));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->title, root->title);
    // Still two: reading through a new unarchiver went to the registered factory and left the
    // override alone.
    EXPECT_EQ(overrideCalls, 2);

    // A class known only to the override decodes only there, and only where the decode call names it.
    const QByteArray single = VLKeyedArchiver::archivedDataWithRootObject(fullNote(), &error);
    VLKeyedUnarchiver renamed(single);
    const QString privateClass = QStringLiteral("VLPrivateNote");
    // The archived name is first mapped to the private one, and the factory is then looked up
    // under the private name, so both settings are needed.
    renamed.setClassNameForArchivedName(privateClass, NoteClass);
    renamed.setFactoryForClassName(privateClass, &TestNote::decode);
    EXPECT_TRUE(renamed.decodeObjectForKey(QStringLiteral("root"), {privateClass}));
    // Set up exactly like the previous unarchiver, so the allowed set in the decode call is the
    // only difference.
    VLKeyedUnarchiver refused(single);
    refused.setClassNameForArchivedName(privateClass, NoteClass);
    refused.setFactoryForClassName(privateClass, &TestNote::decode);
    // The allowed set contains the name in the archive but not the one it is mapped to, and the
    // mapped name decides.
    EXPECT_FALSE(refused.decodeObjectForKey(QStringLiteral("root"), NoteClasses));
    EXPECT_TRUE(refused.hasFailed());
}

// Feeds broken archives to the unarchiver and expects a null result with a fitting reason. The
// tables are mostly valid apart from the one fault under test, so that an earlier check does not
// hide it.
TEST_F(VLKeyedArchiverTest, HostileArchivesFailWithAnError)
{
    const QVariant noteClass = QVariantMap{{QStringLiteral("$classname"), NoteClass},
                                           {QStringLiteral("$classes"), QVariantList{NoteClass}}};
    // Leaving out top gives an invalid variant and so an archive without "$top", while an empty
    // map gives a "$top" that has no root.
    const auto archive = [](const QVariantList &objects, const QVariant &top = {}) {
        QVariantMap root{{QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver")},
                         {QStringLiteral("$version"), qint64(100000)},
                         {QStringLiteral("$objects"), objects}};
        if (top.isValid())
            root.insert(QStringLiteral("$top"), top);
        VLError error;
        const QByteArray data = VLPropertyList::binaryData(root, &error);
        EXPECT_FALSE(data.isEmpty()) << error.toString().toStdString();
        return data;
    };
    // Makes entry 1 the root; entry 0 is where "$null" belongs.
    const auto rootedAt = [&](const QVariantList &objects) {
        return archive(objects, QVariantMap{{QStringLiteral("root"), uid(1)}});
    };
    // Builds a note with a single field. It takes its class from entry 2, so a list using it must
    // put noteClass there unless a bad class is the point.
    const auto noteWith = [&](const QString &key, const QVariant &value) {
        return QVariantMap{{QStringLiteral("$class"), uid(2)}, {key, value}};
    };
    QVariantList deepChain{QStringLiteral("$null")};
    deepChain.append(noteWith(QStringLiteral("child"), uid(3)));
    deepChain.append(noteClass);
    // Entry 1 points to 3, and entries 3 to 299 each point to the next, skipping the class at 2.
    // Entry 300 ends the chain without a child, which makes 299 nested notes: well past the limit
    // of 128, but no cycle.
    for (int i = 3; i < 300; ++i)
        deepChain.append(noteWith(QStringLiteral("child"), uid(quint64(i + 1))));
    deepChain.append(noteWith(QStringLiteral("title"), uid(0)));

    const struct
    {
        const char *name;
        QByteArray data;
        // Usually the note class. An empty set tests refusal of a known class, and a set naming
        // "Evil" shows that allowing a class does not help when no factory exists for it.
        QSet<QString> classes;
        // A part of the expected failure reason, in UTF-8. In "points to object 1 of 1" the first
        // number is the index and the second the table size, so index 1 is already out of range.
        const char *reason;
    } cases[] = {
        {"garbage", QByteArray("not an archive at all"), NoteClasses, "no property list"},
        {"empty", QByteArray(), NoteClasses, "no property list"},
        {"plain property list", VLPropertyList::binaryData(QVariantList{qint64(1)}, nullptr), NoteClasses,
         "no dictionary"},
        {"missing $top", archive({QStringLiteral("$null"), QStringLiteral("x")}), NoteClasses, "no “$top”"},
        {"missing root", archive({QStringLiteral("$null")}, QVariantMap{}), NoteClasses, "no root object"},
        {"$objects without $null",
         rootedAt({QStringLiteral("x"), noteWith(QStringLiteral("a"), uid(0)), noteClass}), NoteClasses,
         "start with “$null”"},
        {"class not allowed here",
         rootedAt({QStringLiteral("$null"), noteWith(QStringLiteral("count"), qint64(1)), noteClass}),
         {},
         "class VLTestNote stands where it is not allowed"},
        {"unknown class",
         rootedAt({QStringLiteral("$null"), noteWith(QStringLiteral("count"), qint64(1)),
                   QVariantMap{{QStringLiteral("$classname"), QStringLiteral("Evil")}}}),
         {QStringLiteral("Evil")},
         "class Evil, which cannot be read"},
        {"root UID out of range", rootedAt({QStringLiteral("$null")}), NoteClasses,
         "points to object 1 of 1"},
        {"field UID out of range",
         rootedAt({QStringLiteral("$null"), noteWith(QStringLiteral("title"), uid(99)), noteClass}),
         NoteClasses, "points to object 99 of 3"},
        {"class UID out of range",
         rootedAt({QStringLiteral("$null"), QVariantMap{{QStringLiteral("$class"), uid(77)}}}), NoteClasses,
         "class reference points to object 77"},
        {"object without class", rootedAt({QStringLiteral("$null"), QVariantMap{}}), NoteClasses,
         "has no class"},
        {"object contains itself",
         rootedAt({QStringLiteral("$null"), noteWith(QStringLiteral("child"), uid(1)), noteClass}),
         NoteClasses, "contains itself"},
        {"array contains itself",
         rootedAt({QStringLiteral("$null"), noteWith(QStringLiteral("tags"), uid(3)), noteClass,
                   QVariantMap{{QStringLiteral("$class"), uid(4)},
                               {QStringLiteral("NS.objects"), QVariantList{uid(3)}}},
                   QVariantMap{{QStringLiteral("$classname"), QStringLiteral("NSArray")}}}),
         NoteClasses, "contains itself"},
        {"nesting too deep", rootedAt(deepChain), NoteClasses, "more than 128 levels deep"},
        {"string where an integer belongs",
         rootedAt(
             {QStringLiteral("$null"), noteWith(QStringLiteral("count"), QStringLiteral("7")), noteClass}),
         NoteClasses, "not an integer"},
        {"integer where a string belongs",
         rootedAt({QStringLiteral("$null"), noteWith(QStringLiteral("title"), uid(3)), noteClass, qint64(7)}),
         NoteClasses, "not a string"},
        {"inline value where a reference belongs",
         rootedAt({QStringLiteral("$null"), noteWith(QStringLiteral("title"), QStringLiteral("inline")),
                   noteClass}),
         NoteClasses, "stands where a reference belongs"},
        {"root is a string", rootedAt({QStringLiteral("$null"), QStringLiteral("x")}), NoteClasses,
         "not an object"},
        {"dictionary with unequal keys and values",
         rootedAt({QStringLiteral("$null"), noteWith(QStringLiteral("info"), uid(3)), noteClass,
                   QVariantMap{{QStringLiteral("$class"), uid(4)},
                               {QStringLiteral("NS.keys"), QVariantList{uid(5)}},
                               {QStringLiteral("NS.objects"), QVariantList{}}},
                   QVariantMap{{QStringLiteral("$classname"), QStringLiteral("NSDictionary")}},
                   QStringLiteral("k")}),
         NoteClasses, "keys and values do not match"},
        {"date out of range",
         rootedAt({QStringLiteral("$null"), noteWith(QStringLiteral("date"), uid(3)), noteClass,
                   QVariantMap{{QStringLiteral("$class"), uid(4)}, {QStringLiteral("NS.time"), 1e300}},
                   QVariantMap{{QStringLiteral("$classname"), QStringLiteral("NSDate")}}}),
         NoteClasses, "no valid time"},
    };
    for (const auto &c : cases) {
        VLError error;
        EXPECT_FALSE(VLKeyedUnarchiver::unarchivedObject(c.data, c.classes, &error)) << c.name;
        EXPECT_EQ(error.domain(), VLErrorDomain::Cocoa) << c.name;
        // The code is the same for all cases, so only the reason text below shows that the
        // intended check rejected the archive.
        EXPECT_EQ(error.code(), VLKeyedUnarchiver::ReadCorruptError) << c.name;
        EXPECT_TRUE(error.localizedFailureReason().contains(QString::fromUtf8(c.reason)))
            << c.name << ": " << error.localizedFailureReason().toStdString();
    }
}

// An archive that could not be decoded later must fail on writing, with empty data and an error,
// rather than be saved.
TEST_F(VLKeyedArchiverTest, EncodingRefusesWhatCouldNotBeRead)
{
    // Inherits the encoding but reports a class name that the registry does not know.
    class Unregistered : public TestNote
    {
        QString className() const override { return QStringLiteral("VLUnregisteredNote"); }
    };
    auto cyclic = std::make_shared<TestNote>();
    cyclic->related = {QVariant::fromValue(VLCodingPointer(cyclic))};
    auto unregistered = std::make_shared<TestNote>();
    // The root's class is registered and only the child's is not, so one bad nested object has to
    // fail the whole archive.
    unregistered->child = std::make_shared<Unregistered>();
    auto unsupported = std::make_shared<TestNote>();
    // A QSize has no counterpart among the archived value types.
    unsupported->tags = {QVariant(QSize(1, 2))};

    for (const auto &note : {cyclic, unregistered, unsupported}) {
        VLError error;
        EXPECT_TRUE(VLKeyedArchiver::archivedDataWithRootObject(note, &error).isEmpty());
        EXPECT_EQ(error.code(), VLKeyedArchiver::InvalidValueError) << error.toString().toStdString();
    }
    cyclic->related.clear(); // frees the cycle
}
