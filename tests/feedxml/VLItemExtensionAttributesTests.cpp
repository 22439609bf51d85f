/*
 * Checks the item-level extension objects of a feed (enclosures, categories, Sparkle, Dublin Core,
 * content, media, iTunes and weblog attributes) through their archives, copies, undo steps,
 * template defaults and XML. For archives, a table of cases is encoded and decoded here while
 * Python reads or makes the same property list format, so both sides are held to it and not just
 * to each other. Most undo checks run changes through the fixture's own undo manager, one explicit
 * group per step, and then look at its stack. The later tests build an item inside a feed, write
 * it into a document and compare the resulting bytes, or parse a small element and hand it to the
 * object that reads it. Archive classes are registered once before the first test, since decoding
 * finds them by name.
 */
#include "VLItemDocument.h"
#include "VLTestSupport.h"

#include "feedxml/VLContentItemAttributes.h"
#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLFeedNamespaces.h"
#include "feedxml/VLMediaItemAttributes.h"
#include "feedxml/VLSparkleItemAttributes.h"
#include "feedxml/VLSparkleItemEnclosure.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesDuration.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "platform/VLKeyedArchiver.h"
#include "platform/VLKeyedUnarchiver.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUndoManager.h"
#include "platform/VLXML.h"
#include "publishing/VLMediaThumbnailImageUpload.h"
#include "publishing/VLiTunesImageUpload.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/VLWeblogItemAttributes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The percent-encoded space is deliberate data: the URL has to come back equal after archiving,
// copying and conversion, so code that decodes or encodes it twice shows up in the comparison.
const QUrl AudioURL(QStringLiteral("https://example.com/audio/episode%201.mp3"));
// An identifier made elsewhere.
const QString ForeignIdentifier = QStringLiteral("6B1F4E8A-2C3D-4E5F-8A9B-0C1D2E3F4A5B");

// GoogleTest makes a new fixture object for each test, so the undo stack starts out empty every
// time, while the class registration is done once for the whole suite.
class VLItemExtensionAttributesTest : public ::testing::Test
{
protected:
    // Must run before anything is decoded: an archive that names an unregistered class is refused,
    // as the NSTask case further down expects.
    static void SetUpTestSuite()
    {
        VLFeedItem::registerArchivedClasses();
        // Registered, yet not allowed in item archives.
        VLiTunesChannelAttributes::registerCodingClass();
    }

    // The tests mark the bounds of an undo step themselves through asUndoStep(), so that one call
    // of undo() takes back exactly the change under test.
    void SetUp() override { m_undoManager.setGroupsByEvent(false); }

    // Runs the change as one undo step of the test's undo manager.
    void asUndoStep(const std::function<void()> &change)
    {
        // Several registrations made by one change land in the same group and are undone together.
        // The tests also rely on the reverse: a group in which nothing registers leaves canUndo()
        // false.
        m_undoManager.beginUndoGrouping();
        change();
        m_undoManager.endUndoGrouping();
    }

    // Objects under test are handed this by plain pointer. It belongs to the fixture, so it
    // outlives the objects that a test body holds in local variables.
    VLUndoManager m_undoManager;
};

// Encodes the object, saves the bytes at the path and decodes the same bytes again from memory.
// The file is there for rootAsPythonSeesIt(), which has to be called afterwards. Failures are
// reported with EXPECT because GoogleTest's ASSERT macros need a function returning void; the
// caller must therefore check the result for null.
VLCodingPointer roundTrip(const VLCodingPointer &object, const QString &path)
{
    VLError error;
    const QByteArray data = VLKeyedArchiver::archivedDataWithRootObject(object, &error);
    EXPECT_FALSE(data.isEmpty()) << error.toString().toStdString();
    EXPECT_TRUE(VLPropertyList::writeDataAtomically(data, path, nullptr));
    // Decoding gets the list of classes allowed in item archives, so a class missing from that
    // list would fail here even though it was encoded without complaint.
    const VLCodingPointer decoded =
        VLKeyedUnarchiver::unarchivedObject(data, VLFeedItem::archivedClasses(), &error);
    EXPECT_TRUE(decoded) << error.toString().toStdString();
    return decoded;
}

// The archive's root object as Python's plistlib reads it: its "$classes" and its own keys, sorted.
QJsonObject rootAsPythonSeesIt(const QString &path)
{
    // A keyed archive is a flat "$objects" table whose entries refer to each other by UID, which
    // is an index into the table. The script follows "$top" to the root, and the root's "$class"
    // to the record with the class chain. It leaves "$class" out of the keys because every
    // archived object has it.
    const QByteArray output = VLTest::runPython(QStringLiteral(R"(
import json, plistlib, sys
a = plistlib.load(open(sys.argv[1], 'rb'))
o = a['$objects']
root = o[a['$top']['root'].data]
print(json.dumps({'classes': o[root['$class'].data]['$classes'],
                  'keys': sorted(k for k in root if k != '$class')}))
)"),
                                                {path});
    // If the script prints nothing usable, the parsed document is null and its object is empty.
    // The comparisons of classes and keys then fail with a readable difference.
    return QJsonDocument::fromJson(output).object();
}

// An archive made by Python as another writer would, whose root is built by the expression; obj(name,
// fields) adds an object of the class (chain: name, "NSObject"), s(text) a string, n(number) a number object.
QByteArray archiveMadeByPython(const QString &rootExpression)
{
    // The expression is evaluated inside out, so nested values enter the table before the object
    // that holds them. For obj('VLCategory', {'name': s('News'), 'identifier': s('x')}) the texts
    // get the UIDs 1 and 2, the class record 3 and the category 4, which becomes the root. Index 0
    // is "$null", so U(0) in an expression means no object.
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/made.archive");
    VLTest::runPython(QStringLiteral(R"(
import plistlib, sys
U = plistlib.UID
o = ['$null']
def add(v):
    o.append(v)
    return U(len(o) - 1)
def s(text): return add(text)
def n(number): return add(number)
def obj(name, fields):
    fields = dict(fields)
    fields['$class'] = add({'$classname': name, '$classes': [name, 'NSObject']})
    return add(fields)
root = eval(sys.argv[2])
plistlib.dump({'$archiver': 'NSKeyedArchiver', '$version': 100000, '$top': {'root': root}, '$objects': o},
              open(sys.argv[1], 'wb'), fmt=plistlib.FMT_BINARY)
)"),
                      {path, rootExpression});
    QFile file(path);
    // If the file could not be opened, the function carries on and returns empty bytes, so the
    // caller's decoding fails as well and reports its own error.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Makes a new record on each call. A record points back to the attributes holding it, which
// setImageUpload() arranges, so two objects should not be given the same one.
std::shared_ptr<VLiTunesImageUpload> artworkUpload()
{
    return VLFileUpload::uploadWithPath<VLiTunesImageUpload>(
        QStringLiteral("/home/someone/Pictures/art.png"));
}

// One row of the archive test: how to make an object, what its archive must look like from
// outside, and how to compare the decoded object with the original.
struct ArchiveCase
{
    // Serves as trace text for failures and as the name of the archive file, so it must be unique
    // and usable as a file name.
    const char *name;
    std::function<VLCodingPointer()> make;
    // The class chain as stored in the archive, from the object's own class up to NSObject. Order
    // counts in the comparison.
    QStringList classes;
    // In the order of Python's sorted(), which compares code points, so capitals come first:
    // "DSASignature" stands before "deltaFrom", and "imageURL" before "imageUpload" because R
    // precedes p.
    QStringList keys; // sorted
    // Gets the original too, for values that are generated and cannot be written down beforehand,
    // such as identifiers.
    std::function<void(const VLCodingPointer &original, const VLCodingPointer &decoded)> check;
};

// Gives a typed view of an object without taking ownership, so the reference is good only while
// the pointer passed in keeps the object alive. The cast also accepts subclasses: an appcast
// enclosure passes as a VLItemEnclosure, and it is the stored class chain that tells the two
// apart.
template <typename T> const T &as(const VLCodingPointer &object)
{
    const auto *typed = dynamic_cast<const T *>(object.get());
    EXPECT_TRUE(typed) << "decoded as " << object->className().toStdString();
    return *typed;
}

// The objects are made inside the lambdas and not while the table is built, so each row's object
// comes into being only when the test reaches it. A new archived property needs its setter, its
// key in sorted order and its check in the same row.
std::vector<ArchiveCase> archiveCases()
{
    return {
        {"plain enclosure",
         [] {
             auto enclosure = std::make_shared<VLItemEnclosure>();
             enclosure->setURL(AudioURL);
             enclosure->setType(QStringLiteral("audio/mpeg"));
             enclosure->setLength(5'000'000'000ULL); // beyond 32 bits
             return enclosure;
         },
         {QStringLiteral("VLItemEnclosure"), QStringLiteral("NSObject")},
         {QStringLiteral("length"), QStringLiteral("type"), QStringLiteral("url")},
         [](const VLCodingPointer &, const VLCodingPointer &decoded) {
             const auto &enclosure = as<VLItemEnclosure>(decoded);
             EXPECT_EQ(enclosure.url(), AudioURL);
             EXPECT_EQ(enclosure.type(), QStringLiteral("audio/mpeg"));
             EXPECT_EQ(enclosure.length(), 5'000'000'000ULL);
         }},
        {"appcast enclosure",
         [] {
             auto enclosure = std::make_shared<VLSparkleItemEnclosure>();
             enclosure->setURL(QUrl(QStringLiteral("https://example.com/App-2.1.zip")));
             // The largest length, 18446744073709551615, lies above the signed 64-bit range, so it
             // is lost if either encoding or decoding passes it through a signed integer.
             enclosure->setLength(std::numeric_limits<quint64>::max());
             enclosure->setVersion(QStringLiteral("210"));
             enclosure->setShortVersionString(QStringLiteral("2.1"));
             enclosure->setDSASignature(QStringLiteral("MC0CFQ=="));
             enclosure->setEdDSASignature(QStringLiteral(
                 "7cLALFUHSwvEJWSkV8aMreoBe4fhRa4FncC5NoThKxwThL6FDR7hTiPJh1fo2uagnPogisnQsgFgq6mGkt2RBw=="));
             enclosure->setDeltaFrom(QStringLiteral("200"));
             enclosure->setOperatingSystem(QStringLiteral("linux"));
             return enclosure;
         },
         {QStringLiteral("VLSparkleItemEnclosure"), QStringLiteral("VLItemEnclosure"),
          QStringLiteral("NSObject")},
         {QStringLiteral("DSASignature"), QStringLiteral("deltaFrom"), QStringLiteral("edDSASignature"),
          QStringLiteral("length"), QStringLiteral("operatingSystem"), QStringLiteral("shortVersionString"),
          QStringLiteral("type"), QStringLiteral("url"), QStringLiteral("version")},
         [](const VLCodingPointer &original, const VLCodingPointer &decoded) {
             const auto &source = as<VLSparkleItemEnclosure>(original);
             const auto &enclosure = as<VLSparkleItemEnclosure>(decoded);
             EXPECT_EQ(enclosure.url(), source.url());
             // The type was never set, yet "type" is among the expected keys: an unset text still
             // gets its key in the archive, and it has to come back as null.
             EXPECT_TRUE(enclosure.type().isNull());
             EXPECT_EQ(enclosure.length(), std::numeric_limits<quint64>::max());
             EXPECT_EQ(enclosure.version(), source.version());
             EXPECT_EQ(enclosure.shortVersionString(), source.shortVersionString());
             EXPECT_EQ(enclosure.DSASignature(), source.DSASignature());
             EXPECT_EQ(enclosure.edDSASignature(), source.edDSASignature());
             EXPECT_EQ(enclosure.deltaFrom(), source.deltaFrom());
             EXPECT_EQ(enclosure.operatingSystem(), source.operatingSystem());
         }},
        {"category",
         [] { return VLCategory::categoryWithName(QStringLiteral("Technology"), QStringLiteral("dmoz")); },
         {QStringLiteral("VLCategory"), QStringLiteral("NSObject")},
         {QStringLiteral("domain"), QStringLiteral("identifier"), QStringLiteral("name")},
         [](const VLCodingPointer &original, const VLCodingPointer &decoded) {
             const auto &category = as<VLCategory>(decoded);
             EXPECT_EQ(category.name(), QStringLiteral("Technology"));
             EXPECT_EQ(category.domain(), QStringLiteral("dmoz"));
             // The identifier is not an argument of categoryWithName(), so it can only be compared
             // with the one the original carries.
             EXPECT_EQ(category.identifier(), as<VLCategory>(original).identifier());
         }},
        {"appcast item attributes",
         [] {
             auto attributes = std::make_shared<VLSparkleItemAttributes>();
             attributes->setReleaseNotesLink(QUrl(QStringLiteral("https://example.com/notes/2.1.html")));
             attributes->setMinimumSystemVersion(QStringLiteral("10.13"));
             attributes->setIsCriticalUpdate(true);
             return attributes;
         },
         {QStringLiteral("VLSparkleItemAttributes"), QStringLiteral("VLFeedExtensionItemAttributes"),
          QStringLiteral("NSObject")},
         {QStringLiteral("criticalUpdate"), QStringLiteral("minimumSystemVersion"),
          QStringLiteral("releaseNotesLink")},
         [](const VLCodingPointer &, const VLCodingPointer &decoded) {
             const auto &attributes = as<VLSparkleItemAttributes>(decoded);
             EXPECT_EQ(attributes.releaseNotesLink(),
                       QUrl(QStringLiteral("https://example.com/notes/2.1.html")));
             EXPECT_EQ(attributes.minimumSystemVersion(), QStringLiteral("10.13"));
             EXPECT_TRUE(attributes.isCriticalUpdate());
         }},
        {"Dublin Core item attributes",
         [] {
             auto attributes = std::make_shared<VLDublinCoreItemAttributes>();
             // Letters outside ASCII show that text survives both the property list and its
             // decoding unharmed.
             attributes->setCreator(QStringLiteral("Zoë Écrivain"));
             return attributes;
         },
         {QStringLiteral("VLDublinCoreItemAttributes"), QStringLiteral("VLFeedExtensionItemAttributes"),
          QStringLiteral("NSObject")},
         {QStringLiteral("creator")},
         [](const VLCodingPointer &, const VLCodingPointer &decoded) {
             EXPECT_EQ(as<VLDublinCoreItemAttributes>(decoded).creator(), QStringLiteral("Zoë Écrivain"));
         }},
        {"content item attributes",
         [] {
             auto attributes = std::make_shared<VLContentItemAttributes>();
             // The sequence "]]>" ends a CDATA section in XML. In an archive it is ordinary text
             // and has to come back without being split or escaped.
             attributes->setEncoded(QStringLiteral("<p>Notes with ]]> inside</p>"));
             return attributes;
         },
         {QStringLiteral("VLContentItemAttributes"), QStringLiteral("VLFeedExtensionItemAttributes"),
          QStringLiteral("NSObject")},
         {QStringLiteral("encoded")},
         [](const VLCodingPointer &, const VLCodingPointer &decoded) {
             EXPECT_EQ(as<VLContentItemAttributes>(decoded).encoded(),
                       QStringLiteral("<p>Notes with ]]> inside</p>"));
         }},
        {"media item attributes",
         [] {
             auto attributes = std::make_shared<VLMediaItemAttributes>();
             // Only the address is set, yet the expected keys also name "imageUpload": the key is
             // written even when there is no upload record.
             attributes->setThumbnailURL(QUrl(QStringLiteral("https://example.com/thumbs/1.jpg")));
             return attributes;
         },
         {QStringLiteral("VLMediaItemAttributes"), QStringLiteral("VLFeedExtensionItemAttributes"),
          QStringLiteral("NSObject")},
         {QStringLiteral("imageUpload"), QStringLiteral("thumbnailURL")},
         [](const VLCodingPointer &, const VLCodingPointer &decoded) {
             EXPECT_EQ(as<VLMediaItemAttributes>(decoded).thumbnailURL(),
                       QUrl(QStringLiteral("https://example.com/thumbs/1.jpg")));
         }},
        {"weblog item attributes",
         [] {
             auto attributes = std::make_shared<VLWeblogItemAttributes>();
             // The repeated "linux" is intended: tags are an ordered list, and neither the order
             // nor the duplicate may be lost.
             attributes->setTags({QStringLiteral("linux"), QStringLiteral("audio"), QStringLiteral("linux")});
             return attributes;
         },
         {QStringLiteral("VLWeblogItemAttributes"), QStringLiteral("NSObject")},
         {QStringLiteral("tags")},
         [](const VLCodingPointer &, const VLCodingPointer &decoded) {
             EXPECT_EQ(
                 as<VLWeblogItemAttributes>(decoded).tags(),
                 QStringList({QStringLiteral("linux"), QStringLiteral("audio"), QStringLiteral("linux")}));
         }},
        {"iTunes item attributes",
         [] {
             auto attributes = VLLibraryObject::create<VLiTunesItemAttributes>();
             // New library objects start with the application-wide undo manager. Taking it away
             // first keeps the setters below from leaving steps on that shared stack.
             attributes->setUndoManager(nullptr);
             attributes->setAuthor(QStringLiteral("Host"));
             attributes->setSubtitle(QStringLiteral("Sub"));
             attributes->setSummary(QStringLiteral("Summary"));
             attributes->setKeywords(QStringLiteral("a, b"));
             attributes->setImageURL(QUrl(QStringLiteral("https://example.com/art.jpg")));
             attributes->setExplicitFlag(VLiTunesAttributes::Clean);
             attributes->setBlockFlag(true);
             attributes->setImageUpload(artworkUpload());
             attributes->duration()->setHours(1);
             // Minutes above 59 are kept as entered. One hour and 75 minutes must come back as 1
             // and 75, not be carried over into 2 and 15.
             attributes->duration()->setMinutes(75);
             attributes->duration()->setSeconds(3);
             attributes->setSeason(2);
             // A negative number shows that the episode is archived as a signed value.
             attributes->setEpisode(-1);
             attributes->setTitle(QStringLiteral("Episode title"));
             attributes->setEpisodeType(VLiTunesItemAttributes::BonusEpisode);
             attributes->setIsCloseCaptioned(true);
             return attributes;
         },
         {QStringLiteral("VLiTunesItemAttributes"), QStringLiteral("VLiTunesAttributes"),
          QStringLiteral("VLLibraryObject"), QStringLiteral("NSObject")},
         {QStringLiteral("author"), QStringLiteral("blockFlag"), QStringLiteral("duration"),
          QStringLiteral("episode"), QStringLiteral("episodeType"), QStringLiteral("explicitFlag"),
          QStringLiteral("imageURL"), QStringLiteral("imageUpload"), QStringLiteral("isCloseCaptioned"),
          QStringLiteral("keywords"), QStringLiteral("libraryObjectAppVersion"),
          QStringLiteral("libraryObjectIdentifier"), QStringLiteral("season"), QStringLiteral("subtitle"),
          QStringLiteral("summary"), QStringLiteral("title")},
         [](const VLCodingPointer &original, const VLCodingPointer &decoded) {
             const auto &source = as<VLiTunesItemAttributes>(original);
             const auto &attributes = as<VLiTunesItemAttributes>(decoded);
             // An archive keeps the object's identity, whereas copy() gives the new object an
             // identifier of its own, as the test of copies checks.
             EXPECT_EQ(attributes.libraryObjectIdentifier(), source.libraryObjectIdentifier());
             EXPECT_EQ(attributes.author(), QStringLiteral("Host"));
             EXPECT_EQ(attributes.subtitle(), QStringLiteral("Sub"));
             EXPECT_EQ(attributes.summary(), QStringLiteral("Summary"));
             EXPECT_EQ(attributes.keywords(), QStringLiteral("a, b"));
             EXPECT_EQ(attributes.imageURL(), QUrl(QStringLiteral("https://example.com/art.jpg")));
             EXPECT_EQ(attributes.explicitFlag(), VLiTunesAttributes::Clean);
             EXPECT_TRUE(attributes.blockFlag());
             // The next two checks dereference the upload. ASSERT leaves only this lambda, and the
             // archive test then goes on with the file's classes and keys.
             ASSERT_TRUE(attributes.imageUpload());
             EXPECT_EQ(attributes.imageUpload()->localFilename(),
                       QStringLiteral("/home/someone/Pictures/art.png"));
             // The back pointer is not restored by value: it has to name the newly decoded
             // attributes and not the ones that were archived.
             EXPECT_EQ(attributes.imageUpload()->iTunesAttributes(), &attributes);
             EXPECT_EQ(attributes.duration()->hours(), 1u);
             EXPECT_EQ(attributes.duration()->minutes(), 75u);
             EXPECT_EQ(attributes.duration()->seconds(), 3u);
             EXPECT_EQ(attributes.season(), 2);
             EXPECT_EQ(attributes.episode(), -1);
             EXPECT_EQ(attributes.title(), QStringLiteral("Episode title"));
             EXPECT_EQ(attributes.episodeType(), VLiTunesItemAttributes::BonusEpisode);
             EXPECT_TRUE(attributes.isCloseCaptioned());
             // A decoded object has no undo manager until someone gives it one, so filling it from
             // the archive cannot register steps.
             EXPECT_EQ(attributes.undoManager(), nullptr);
         }},
    };
}

TEST_F(VLItemExtensionAttributesTest, KeyedArchivesRoundTripWithTheirClassChainsAndKeys)
{
    // The files go into one folder, one per case, named after the case.
    const QString folder = VLTest::makeTemporaryFolder();
    for (const ArchiveCase &archiveCase : archiveCases()) {
        SCOPED_TRACE(archiveCase.name);
        const QString path = folder + u'/' + QString::fromUtf8(archiveCase.name) + QStringLiteral(".archive");
        const VLCodingPointer original = archiveCase.make();
        const VLCodingPointer decoded = roundTrip(original, path);
        // Ends the whole test at the first object that fails to decode, because the checks below
        // would dereference null.
        ASSERT_TRUE(decoded);
        // Compares the pointers, not the contents: decoding has to build a second object.
        EXPECT_NE(decoded, original);
        archiveCase.check(original, decoded);

        // Reads the file that roundTrip() has just written. The check above could pass even if
        // encoder and decoder shared the same mistake about names, and this one could not.
        const QJsonObject root = rootAsPythonSeesIt(path);
        EXPECT_EQ(root.value(QStringLiteral("classes")).toVariant().toStringList(), archiveCase.classes);
        EXPECT_EQ(root.value(QStringLiteral("keys")).toVariant().toStringList(), archiveCase.keys);
    }
}

TEST_F(VLItemExtensionAttributesTest, ArchivesWithoutOptionalKeysDecodeToEmptyValues)
{
    // Another writer's sparse archives: what is missing reads as empty, an episode as not captioned with an
    // empty duration.
    VLError error;
    // The archive holds the season alone, and its class record names just the class and NSObject,
    // without the classes in between that our own archives list. Decoding has to accept both
    // shortcuts.
    const auto attributes =
        std::dynamic_pointer_cast<VLiTunesItemAttributes>(VLKeyedUnarchiver::unarchivedObject(
            archiveMadeByPython(QStringLiteral("obj('VLiTunesItemAttributes', {'season': 3})")),
            VLFeedItem::archivedClasses(), &error));
    ASSERT_TRUE(attributes) << error.toString().toStdString();
    EXPECT_EQ(attributes->season(), 3);
    EXPECT_FALSE(attributes->isCloseCaptioned());
    // A missing duration must still give an object, since callers reach through duration() without
    // testing it for null.
    ASSERT_TRUE(attributes->duration());
    EXPECT_TRUE(attributes->duration()->isEmpty());
    // The identifier is the exception to reading as empty: when the archive has none, the object
    // still ends up with a valid UUID.
    EXPECT_TRUE(VLString::isUUIDString(attributes->libraryObjectIdentifier()));

    // An archived URL is itself an object made of a base and a relative part. U(0) points at
    // "$null", so there is no base and the relative text is the complete address.
    const auto enclosure = std::dynamic_pointer_cast<VLItemEnclosure>(VLKeyedUnarchiver::unarchivedObject(
        archiveMadeByPython(QStringLiteral("obj('VLItemEnclosure', {'url': obj('NSURL', {'NS.base': U(0), "
                                           "'NS.relative': s('http://example.com/a.mp3')})})")),
        VLFeedItem::archivedClasses(), &error));
    ASSERT_TRUE(enclosure) << error.toString().toStdString();
    EXPECT_EQ(enclosure->url(), QUrl(QStringLiteral("http://example.com/a.mp3")));
    EXPECT_EQ(enclosure->length(), 0u);
    // The address alone is enough to make an enclosure count as filled, although its length is 0
    // and its type is missing.
    EXPECT_FALSE(enclosure->isEmpty());
}

// An identifier that does not qualify is no reason to refuse the category. The name still decodes
// and the category gets a valid UUID in place of the archived text.
TEST_F(VLItemExtensionAttributesTest, CategoryKeepsOnlyUUIDIdentifiersFromArchives)
{
    const struct
    {
        const char *identifier;
        // Whether the decoded category carries exactly the archived identifier. The first two rows
        // hold the same UUID in capitals and in small letters, and only the form in capitals is
        // kept.
        bool kept;
    } cases[] = {
        {"6B1F4E8A-2C3D-4E5F-8A9B-0C1D2E3F4A5B", true},
        {"6b1f4e8a-2c3d-4e5f-8a9b-0c1d2e3f4a5b", false},
        {"../../x", false},
        {"", false},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.identifier);
        VLError error;
        const auto category = std::dynamic_pointer_cast<VLCategory>(VLKeyedUnarchiver::unarchivedObject(
            archiveMadeByPython(
                QStringLiteral("obj('VLCategory', {'name': s('News'), 'identifier': s('%1')})")
                    .arg(QString::fromUtf8(testCase.identifier))),
            VLFeedItem::archivedClasses(), &error));
        ASSERT_TRUE(category) << error.toString().toStdString();
        EXPECT_EQ(category->name(), QStringLiteral("News"));
        EXPECT_TRUE(category->domain().isNull());
        // Holds for every row, kept or replaced, so code that uses the identifier can count on its
        // form.
        EXPECT_TRUE(VLString::isUUIDString(category->identifier()));
        EXPECT_EQ(category->identifier() == QString::fromUtf8(testCase.identifier), testCase.kept);
    }
}

// A single bad value, even in a nested object, makes the whole decoding return null with a
// read-corrupt error. No partly filled object comes back.
TEST_F(VLItemExtensionAttributesTest, DecodingRefusesValuesOfTheWrongTypeAndUnlistedClasses)
{
    const struct
    {
        // Each expression is evaluated by archiveMadeByPython(), so the archive itself is well
        // formed and only the one value or class in it is wrong.
        const char *root;
        // Compared by containment, so the wording around it may change, but the key, the type
        // names and the values quoted here may not. The type names are Qt's: an integer from an
        // archive shows up as "qlonglong". The number 4294967296 is 2 to the power of 32 and would
        // turn into 0 if it were cut to 32 bits before its range was checked.
        const char *reason; // a part of the failure reason
    } hostileArchives[] = {
        {"obj('VLItemEnclosure', {'length': s('12')})", "“length” is a QString, not an integer"},
        {"obj('VLSparkleItemEnclosure', {'url': n(3)})", "“url” is a qlonglong, not a URL"},
        {"obj('VLSparkleItemAttributes', {'criticalUpdate': s('yes')})",
         "“criticalUpdate” is a QString, not a boolean"},
        {"obj('VLWeblogItemAttributes', {'tags': obj('NSArray', {'NS.objects': [s('a'), n(1)]})})",
         "tag of the weblog attributes is not a string"},
        // An allowed class standing where another belongs.
        {"obj('VLiTunesItemAttributes', {'duration': obj('VLCategory', {'name': s('x')})})",
         "“duration” is a VLCategory of an unexpected type"},
        // A class that item archives do not list, and one nobody registered.
        {"obj('VLMediaItemAttributes', {'imageUpload': obj('VLiTunesChannelAttributes', {})})",
         "VLiTunesChannelAttributes stands where it is not allowed"},
        {"obj('VLMediaItemAttributes', {'imageUpload': obj('NSTask', {})})", "NSTask, which cannot be read"},
        {"obj('VLiTunesItemAttributes', {'explicitFlag': 4294967296})",
         "explicit flag 4294967296 is out of range"},
    };
    for (const auto &hostile : hostileArchives) {
        SCOPED_TRACE(hostile.root);
        VLError error;
        EXPECT_FALSE(VLKeyedUnarchiver::unarchivedObject(archiveMadeByPython(QString::fromUtf8(hostile.root)),
                                                         VLFeedItem::archivedClasses(), &error));
        // The code is the same for wrong types, misplaced classes and values out of range; only
        // the failure reason tells them apart.
        EXPECT_EQ(error.code(), VLKeyedUnarchiver::ReadCorruptError);
        EXPECT_TRUE(error.localizedFailureReason().contains(QString::fromUtf8(hostile.reason)))
            << error.localizedFailureReason().toStdString();
    }
}

// What a copy takes along differs by class. Enclosures and Dublin Core attributes drop both the
// item and the undo manager, appcast attributes keep both, weblog attributes keep the manager
// only, and iTunes attributes drop the item. Code that copies has to attach the result itself
// where the link is dropped.
TEST_F(VLItemExtensionAttributesTest, CopiesAreIndependentAndLeaveItemAndUndoManagerAsDocumented)
{
    const auto item = VLFeedItem::initWithFeed(nullptr);

    auto enclosure = std::make_shared<VLSparkleItemEnclosure>();
    enclosure->setURL(AudioURL);
    enclosure->setVersion(QStringLiteral("1"));
    enclosure->setFeedItem(item);
    enclosure->setUndoManager(&m_undoManager);
    // Copied through the base class, an appcast enclosure stays one.
    const std::shared_ptr<VLItemEnclosure> enclosureCopy =
        std::shared_ptr<VLItemEnclosure>(enclosure)->copy();
    // The static type of the copy is the base class, so this cast succeeds only if copy() is
    // dispatched to the derived class and brings the appcast values with it.
    const auto sparkleCopy = std::dynamic_pointer_cast<VLSparkleItemEnclosure>(enclosureCopy);
    ASSERT_TRUE(sparkleCopy);
    EXPECT_EQ(sparkleCopy->url(), AudioURL);
    EXPECT_EQ(sparkleCopy->version(), QStringLiteral("1"));
    EXPECT_FALSE(sparkleCopy->feedItem());
    EXPECT_EQ(sparkleCopy->undoManager(), nullptr);
    // Changing the copy and then looking at the original proves that they share no storage. The
    // same pattern follows for the other classes.
    sparkleCopy->setVersion(QStringLiteral("2"));
    EXPECT_EQ(enclosure->version(), QStringLiteral("1"));

    auto creator = std::make_shared<VLDublinCoreItemAttributes>();
    creator->setFeedItem(item);
    creator->setCreator(QStringLiteral("A"));
    const auto creatorCopy = creator->copy();
    EXPECT_EQ(creatorCopy->creator(), QStringLiteral("A"));
    EXPECT_FALSE(creatorCopy->feedItem());
    EXPECT_EQ(creatorCopy->undoManager(), nullptr);
    creatorCopy->setCreator(QStringLiteral("B"));
    EXPECT_EQ(creator->creator(), QStringLiteral("A"));

    // The appcast attributes keep item and undo manager; the weblog attributes the undo manager only.
    auto sparkle = std::make_shared<VLSparkleItemAttributes>();
    sparkle->setFeedItem(item);
    sparkle->setMinimumSystemVersion(QStringLiteral("12"));
    sparkle->setUndoManager(&m_undoManager);
    const auto sparkleAttributesCopy = sparkle->copy();
    EXPECT_EQ(sparkleAttributesCopy->minimumSystemVersion(), QStringLiteral("12"));
    // Here the copy stays attached to the same item object, unlike the two copies above.
    EXPECT_EQ(sparkleAttributesCopy->feedItem(), item);
    EXPECT_EQ(sparkleAttributesCopy->undoManager(), &m_undoManager);

    auto weblog = std::make_shared<VLWeblogItemAttributes>();
    weblog->setFeedItem(item);
    weblog->setUndoManager(&m_undoManager);
    weblog->setTags({QStringLiteral("a")});
    const auto weblogCopy = weblog->copy();
    EXPECT_EQ(weblogCopy->undoManager(), &m_undoManager);
    EXPECT_FALSE(weblogCopy->feedItem());
    weblogCopy->setTags({});
    EXPECT_EQ(weblog->tags(), QStringList{QStringLiteral("a")});

    auto episode = VLLibraryObject::create<VLiTunesItemAttributes>();
    episode->setFeedItem(item);
    episode->setImageUpload(artworkUpload());
    episode->duration()->setSeconds(40);
    episode->setSeason(4);
    const auto episodeCopy = episode->copy();
    // Two library objects must not carry the same identifier, so the copy gets a new one.
    EXPECT_NE(episodeCopy->libraryObjectIdentifier(), episode->libraryObjectIdentifier());
    EXPECT_FALSE(episodeCopy->feedItem());
    EXPECT_EQ(episodeCopy->season(), 4);
    ASSERT_TRUE(episodeCopy->imageUpload());
    // The upload record is copied as well. Were it shared, its single back pointer could name only
    // one of the two owners; the next two checks show that each record names its own.
    EXPECT_NE(episodeCopy->imageUpload(), episode->imageUpload());
    EXPECT_EQ(episodeCopy->imageUpload()->iTunesAttributes(), episodeCopy.get());
    EXPECT_EQ(episode->imageUpload()->iTunesAttributes(), episode.get());
    // The duration is a mutable object of its own, so copying just the pointer would let a change
    // from 40 to 41 seconds in the copy reach the original.
    EXPECT_NE(episodeCopy->duration(), episode->duration());
    episodeCopy->duration()->setSeconds(41);
    EXPECT_EQ(episode->duration()->seconds(), 40u);
    // Filling a copy is nothing to undo, although a new object starts with the application-wide manager.
    VLUndoManager &applicationUndoManager = *VLLibraryManager::undoManager();
    // Emptied first, so that the check of canUndo() below speaks for the copying alone and not for
    // steps left by earlier calls.
    applicationUndoManager.removeAllActions();
    EXPECT_EQ(episode->copy()->undoManager(), &applicationUndoManager);
    EXPECT_FALSE(applicationUndoManager.canUndo());
}

// Runs one table of setters through change, undo, redo and a repeat of the same value. The rows
// share a few objects, and each ends with its value still set, which the repeat and the steps
// after the loop depend on.
TEST_F(VLItemExtensionAttributesTest, UndoableSettersRegisterOnTheItemsUndoManagerWithTheirActionNames)
{
    const auto item = VLFeedItem::initWithFeed(nullptr);
    // The item gets its manager before the objects are attached, and after setFeedItem() they
    // report the item's manager as their own.
    item->setUndoManager(&m_undoManager);
    const auto creator = std::make_shared<VLDublinCoreItemAttributes>();
    const auto content = std::make_shared<VLContentItemAttributes>();
    const auto sparkle = std::make_shared<VLSparkleItemAttributes>();
    const auto media = std::make_shared<VLMediaItemAttributes>();
    const auto episode = VLLibraryObject::create<VLiTunesItemAttributes>();
    for (VLFeedExtensionItemAttributes *attributes : std::initializer_list<VLFeedExtensionItemAttributes *>{
             creator.get(), content.get(), sparkle.get(), media.get()}) {
        attributes->setFeedItem(item);
        EXPECT_EQ(attributes->undoManager(), &m_undoManager);
    }
    // Attached outside the loop because the iTunes attributes descend from VLLibraryObject and not
    // from the base class that the other four share.
    episode->setFeedItem(item);
    EXPECT_EQ(episode->undoManager(), &m_undoManager);

    const struct
    {
        const char *actionName;
        // Has to set the same value whenever it runs, since it is called a second time to show
        // that an equal value registers nothing.
        std::function<void()> change;
        // Must be false before the change and after undo, so it tests for the new value or for a
        // default that the change leaves.
        std::function<bool()> isChanged;
    } cases[] = {
        {"Set Creator", [&] { creator->setCreator(QStringLiteral("C")); },
         [&] { return !creator->creator().isNull(); }},
        {"Set Episode Note", [&] { content->setEncoded(QStringLiteral("<p/>")); },
         [&] { return !content->encoded().isNull(); }},
        {"Set Release Notes Link",
         [&] { sparkle->setReleaseNotesLink(QUrl(QStringLiteral("https://x.org/n"))); },
         [&] { return !sparkle->releaseNotesLink().isEmpty(); }},
        {"Set Minimum System Version", [&] { sparkle->setMinimumSystemVersion(QStringLiteral("1")); },
         [&] { return !sparkle->minimumSystemVersion().isNull(); }},
        {"Set Criticial Update", [&] { sparkle->setIsCriticalUpdate(true); },
         [&] { return sparkle->isCriticalUpdate(); }},
        {"Set Media Thumbnail", [&] { media->setThumbnailURL(QUrl(QStringLiteral("https://x.org/t.jpg"))); },
         [&] { return !media->thumbnailURL().isEmpty(); }},
        {"Set Season", [&] { episode->setSeason(2); }, [&] { return episode->season() == 2; }},
        {"Set Episode", [&] { episode->setEpisode(7); }, [&] { return episode->episode() == 7; }},
        {"Set Episode Type", [&] { episode->setEpisodeType(VLiTunesItemAttributes::TrailerEpisode); },
         [&] { return episode->episodeType() == VLiTunesItemAttributes::TrailerEpisode; }},
        {"Set Title", [&] { episode->setTitle(QStringLiteral("T")); },
         [&] { return !episode->title().isNull(); }},
        {"Set Captioned", [&] { episode->setIsCloseCaptioned(true); },
         [&] { return episode->isCloseCaptioned(); }},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.actionName);
        // Drops the steps of the previous row, so the undo below cannot reach them and the action
        // name belongs to this row.
        m_undoManager.removeAllActions();
        asUndoStep(testCase.change);
        ASSERT_TRUE(testCase.isChanged());
        ASSERT_TRUE(m_undoManager.canUndo());
        EXPECT_EQ(m_undoManager.undoActionName(), QString::fromUtf8(testCase.actionName));
        // Undo has to restore the old value and also register the way back, or the redo that
        // follows would have nothing to do.
        m_undoManager.undo();
        EXPECT_FALSE(testCase.isChanged());
        m_undoManager.redo();
        EXPECT_TRUE(testCase.isChanged());

        // The same value again is no change.
        m_undoManager.removeAllActions();
        asUndoStep(testCase.change);
        EXPECT_FALSE(m_undoManager.canUndo());
    }

    // Clearing a text to none is a change; an undo step whose object is gone does nothing.
    asUndoStep([&] { creator->setCreator(QString()); });
    // The creator still held "C" from the redo in its row of the table, which is why undoing this
    // step is expected to bring back that text.
    EXPECT_TRUE(creator->creator().isNull());
    m_undoManager.undo();
    EXPECT_EQ(creator->creator(), QStringLiteral("C"));

    auto shortLived = std::make_shared<VLContentItemAttributes>();
    shortLived->setFeedItem(item);
    asUndoStep([&] { shortLived->setEncoded(QStringLiteral("gone")); });
    // Releases the test's reference while the step is still on the stack. A step that owned its
    // object would keep it alive, and one that held a plain pointer would reach into freed memory.
    shortLived.reset();
    // There is nothing left to compare; the test passes if this call returns without touching the
    // destroyed object.
    m_undoManager.undo();
}

TEST_F(VLItemExtensionAttributesTest, WithoutAnUndoManagerSettersOnlyStore)
{
    const auto item = VLFeedItem::initWithFeed(nullptr);
    const auto creator = std::make_shared<VLDublinCoreItemAttributes>();
    // Set before the item on purpose: attaching the object to an item without a manager overrides
    // the one handed over here.
    creator->setUndoManager(&m_undoManager);
    creator->setFeedItem(item);
    EXPECT_EQ(creator->undoManager(), nullptr);
    // The group is opened on the fixture's manager, which the object no longer uses. It stays
    // empty while the value is stored all the same.
    asUndoStep([&] { creator->setCreator(QStringLiteral("C")); });
    EXPECT_EQ(creator->creator(), QStringLiteral("C"));
    EXPECT_FALSE(m_undoManager.canUndo());

    // The weblog attributes store the undo manager only when it is handed to them.
    const auto weblog = std::make_shared<VLWeblogItemAttributes>();
    // The item has a manager this time, yet attaching the weblog attributes to it leaves theirs
    // unset. Callers who want tag changes to be undoable have to call setUndoManager() themselves.
    item->setUndoManager(&m_undoManager);
    weblog->setFeedItem(item);
    EXPECT_EQ(weblog->feedItem(), item);
    EXPECT_EQ(weblog->undoManager(), nullptr);
}

// Template values arrive as key and variant pairs, and each class accepts only the keys it lists.
// Links to other objects, identifiers and upload records are not among them, so a template cannot
// overwrite them; such keys are logged and skipped without an error.
TEST_F(VLItemExtensionAttributesTest, TemplateDefaultsSetOnlyTheKeysOfEachTable)
{
    const auto enclosure = std::make_shared<VLSparkleItemEnclosure>();
    const auto sparkle = std::make_shared<VLSparkleItemAttributes>();
    const auto creator = std::make_shared<VLDublinCoreItemAttributes>();
    const auto media = std::make_shared<VLMediaItemAttributes>();
    const auto episode = VLLibraryObject::create<VLiTunesItemAttributes>();
    episode->setUndoManager(nullptr);
    // Remembered before the defaults are applied, to show afterwards that the identifier offered
    // by the template has not replaced it.
    const QString episodeIdentifier = episode->libraryObjectIdentifier();

    // Has to exist before the first value is set, because the messages about unknown keys are
    // looked up in it. It collects across all the objects of this test.
    VLLogCapture log;
    // Mixes four known keys with two that exist as properties but are not open to templates. An
    // address may be given as text here, and further down as a QUrl.
    const QVariantMap enclosureDefaults{
        {QStringLiteral("url"), QStringLiteral("https://example.com/default.zip")},
        {QStringLiteral("type"), QStringLiteral("application/zip")},
        {QStringLiteral("length"), qint64(1200)},
        {QStringLiteral("operatingSystem"), QStringLiteral("linux")},
        {QStringLiteral("feedItem"), QStringLiteral("x")},
        {QStringLiteral("undoManager"), qint64(1)},
    };
    for (auto it = enclosureDefaults.constBegin(); it != enclosureDefaults.constEnd(); ++it)
        enclosure->setValueForKey(it.key(), it.value());
    EXPECT_EQ(enclosure->url(), QUrl(QStringLiteral("https://example.com/default.zip")));
    EXPECT_EQ(enclosure->type(), QStringLiteral("application/zip"));
    EXPECT_EQ(enclosure->length(), 1200u);
    EXPECT_EQ(enclosure->operatingSystem(), QStringLiteral("linux"));
    EXPECT_EQ(enclosure->undoManager(), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("Ignoring template value for unknown key feedItem")));
    EXPECT_TRUE(log.contains(QStringLiteral("Ignoring template value for unknown key undoManager")));

    // Values of the wrong kind are ignored: a negative or textual length, a number for a text.
    enclosure->setValueForKey(QStringLiteral("length"), qint64(-1));
    enclosure->setValueForKey(QStringLiteral("length"), QStringLiteral("big"));
    enclosure->setValueForKey(QStringLiteral("version"), qint64(3));
    // The 1200 from the loop above still stands: -1 has not wrapped around to
    // 18446744073709551615, and the text has not been read as 0.
    EXPECT_EQ(enclosure->length(), 1200u);
    EXPECT_TRUE(enclosure->version().isNull());

    // The template key is "isCriticalUpdate", while the archive stores the same value as
    // "criticalUpdate". The two sets of names are separate and must not be swapped.
    sparkle->setValueForKey(QStringLiteral("isCriticalUpdate"), true);
    sparkle->setValueForKey(QStringLiteral("minimumSystemVersion"), QStringLiteral("11.0"));
    sparkle->setValueForKey(QStringLiteral("feedItem"), QStringLiteral("x"));
    EXPECT_TRUE(sparkle->isCriticalUpdate());
    EXPECT_EQ(sparkle->minimumSystemVersion(), QStringLiteral("11.0"));

    creator->setValueForKey(QStringLiteral("creator"), QStringLiteral("Template Author"));
    creator->setValueForKey(QStringLiteral("date"), QStringLiteral("2020-01-01"));
    EXPECT_EQ(creator->creator(), QStringLiteral("Template Author"));
    EXPECT_TRUE(log.contains(QStringLiteral("Ignoring template value for unknown key date")));

    media->setValueForKey(QStringLiteral("thumbnailURL"), QUrl(QStringLiteral("https://example.com/t.png")));
    media->setValueForKey(QStringLiteral("imageUpload"), QVariantMap{});
    EXPECT_EQ(media->thumbnailURL(), QUrl(QStringLiteral("https://example.com/t.png")));
    EXPECT_TRUE(log.contains(QStringLiteral("Ignoring template value for unknown key imageUpload")));

    // Enumerations come as plain integers. The foreign identifier is a well-formed UUID, so it is
    // turned away because of its key and not because of its form.
    const QVariantMap iTunesDefaults{
        {QStringLiteral("author"), QStringLiteral("Host")},
        {QStringLiteral("explicitFlag"), qint64(VLiTunesAttributes::Explicit)},
        {QStringLiteral("blockFlag"), true},
        {QStringLiteral("season"), qint64(1)},
        {QStringLiteral("episodeType"), qint64(VLiTunesItemAttributes::TrailerEpisode)},
        {QStringLiteral("isCloseCaptioned"), true},
        {QStringLiteral("libraryObjectIdentifier"), ForeignIdentifier},
        {QStringLiteral("duration"), qint64(60)},
        {QStringLiteral("imageUpload"), QVariantMap{}},
    };
    for (auto it = iTunesDefaults.constBegin(); it != iTunesDefaults.constEnd(); ++it)
        episode->setValueForKey(it.key(), it.value());
    EXPECT_EQ(episode->author(), QStringLiteral("Host"));
    EXPECT_EQ(episode->explicitFlag(), VLiTunesAttributes::Explicit);
    EXPECT_TRUE(episode->blockFlag());
    EXPECT_EQ(episode->season(), 1);
    EXPECT_EQ(episode->episodeType(), VLiTunesItemAttributes::TrailerEpisode);
    EXPECT_TRUE(episode->isCloseCaptioned());
    EXPECT_EQ(episode->libraryObjectIdentifier(), episodeIdentifier);
    EXPECT_TRUE(episode->duration()->isEmpty());
    EXPECT_FALSE(episode->imageUpload());
    // The log is searched as well as the values, so a key that is dropped without a message also
    // fails.
    for (const char *key : {"libraryObjectIdentifier", "duration", "imageUpload"})
        EXPECT_TRUE(
            log.contains(QStringLiteral("Ignoring template value for unknown key ") + QString::fromUtf8(key)))
            << key;
}

TEST_F(VLItemExtensionAttributesTest, EnclosureConversionsKeepTheBaseValuesItemAndUndoManager)
{
    const auto item = VLFeedItem::initWithFeed(nullptr);
    auto plain = std::make_shared<VLItemEnclosure>();
    plain->setURL(AudioURL);
    plain->setType(QStringLiteral("audio/mpeg"));
    plain->setLength(42);
    plain->setFeedItem(item);
    plain->setUndoManager(&m_undoManager);

    // Builds a new appcast enclosure around the base values. Unlike copy(), the conversion keeps
    // item and undo manager, because the result is meant to take the place of the original.
    const auto sparkle = VLSparkleItemEnclosure::sparkleEnclosureWithEnclosure(plain);
    ASSERT_TRUE(sparkle);
    EXPECT_NE(std::shared_ptr<VLItemEnclosure>(sparkle), plain);
    EXPECT_EQ(sparkle->url(), AudioURL);
    EXPECT_EQ(sparkle->type(), QStringLiteral("audio/mpeg"));
    EXPECT_EQ(sparkle->length(), 42u);
    EXPECT_EQ(sparkle->feedItem(), item);
    EXPECT_EQ(sparkle->undoManager(), &m_undoManager);
    EXPECT_TRUE(sparkle->version().isNull());
    // Already an appcast enclosure: the same object.
    EXPECT_EQ(VLSparkleItemEnclosure::sparkleEnclosureWithEnclosure(sparkle), sparkle);

    sparkle->setVersion(QStringLiteral("9"));
    // The way back drops whatever only an appcast enclosure can hold, here the version "9", by
    // building an object of the plain class.
    const auto back = VLSparkleItemEnclosure::itemEnclosureWithSparkleEnclosure(sparkle);
    ASSERT_TRUE(back);
    // Looks at the real type of the object: handing back the appcast enclosure through a base
    // pointer would not do.
    EXPECT_FALSE(std::dynamic_pointer_cast<VLSparkleItemEnclosure>(back));
    EXPECT_EQ(back->url(), AudioURL);
    EXPECT_EQ(back->type(), QStringLiteral("audio/mpeg"));
    EXPECT_EQ(back->length(), 42u);
    EXPECT_EQ(back->feedItem(), item);
    EXPECT_EQ(back->undoManager(), &m_undoManager);
    // A plain enclosure stays as it is.
    EXPECT_EQ(VLSparkleItemEnclosure::itemEnclosureWithSparkleEnclosure(plain), plain);
    // Null goes in and null comes out in both directions, so callers may convert an enclosure that
    // is not there.
    EXPECT_FALSE(VLSparkleItemEnclosure::sparkleEnclosureWithEnclosure(nullptr));
    EXPECT_FALSE(VLSparkleItemEnclosure::itemEnclosureWithSparkleEnclosure(nullptr));
}

TEST_F(VLItemExtensionAttributesTest, EmptinessCountsEveryValueOfTheObject)
{
    const auto enclosure = std::make_shared<VLSparkleItemEnclosure>();
    EXPECT_TRUE(enclosure->isEmpty());
    enclosure->setDeltaFrom(QStringLiteral("1"));
    EXPECT_FALSE(enclosure->isEmpty());
    // Naming the class in the call bypasses virtual dispatch and asks the base part alone. That
    // part is empty although the whole object is not, which shows why the derived class has to add
    // its own values to the test.
    EXPECT_TRUE(std::shared_ptr<VLItemEnclosure>(enclosure)->VLItemEnclosure::isEmpty());
    for (const auto &fill : std::initializer_list<std::function<void(VLItemEnclosure &)>>{
             [](VLItemEnclosure &e) { e.setURL(AudioURL); }, [](VLItemEnclosure &e) { e.setLength(1); },
             [](VLItemEnclosure &e) { e.setType(QStringLiteral("a/b")); }}) {
        // A new enclosure for each filler, so each of the three values is shown to be sufficient
        // by itself.
        VLItemEnclosure plain;
        EXPECT_TRUE(plain.isEmpty());
        fill(plain);
        EXPECT_FALSE(plain.isEmpty());
    }

    VLSparkleItemAttributes sparkle;
    EXPECT_TRUE(sparkle.isEmpty());
    sparkle.setIsCriticalUpdate(true);
    EXPECT_FALSE(sparkle.isEmpty());
    VLContentItemAttributes content;
    EXPECT_TRUE(content.isEmpty());
    content.setEncoded(QStringLiteral("x"));
    EXPECT_FALSE(content.isEmpty());
}

// The media attributes do not own the upload record. They pass it on to the attributes of their
// item and read it from there, so an attached object and its item always show the same record.
TEST_F(VLItemExtensionAttributesTest, MediaThumbnailUploadLivesInTheItemsRecord)
{
    const auto upload =
        VLFileUpload::uploadWithPath<VLMediaThumbnailImageUpload>(QStringLiteral("/tmp/t.png"));

    // Without an item there is nowhere to keep it.
    const auto detached = std::make_shared<VLMediaItemAttributes>();
    // The call is accepted but has no effect, since the object has no item whose record could take
    // the upload.
    detached->setImageUpload(upload);
    EXPECT_FALSE(detached->imageUpload());
    EXPECT_TRUE(detached->isEmpty());

    const auto item = VLFeedItem::initWithFeed(nullptr);
    const auto media = item->mediaAttributes();
    ASSERT_TRUE(media);
    media->setImageUpload(upload);
    // The same record object is reached by both ways, which is a comparison of pointers and not of
    // contents.
    EXPECT_EQ(item->itemAttributes()->mediaThumbnailUpload(), upload);
    EXPECT_EQ(media->imageUpload(), upload);
    // No address has been set, so it is the record alone that makes the attributes count as
    // filled.
    EXPECT_FALSE(media->isEmpty());
    // Copies do not take it: the record's copy carries its own.
    EXPECT_FALSE(media->copy()->imageUpload());
}

// --- Reading and writing, the thumbnail's upload record, weblog tags

// A feed that uses Dublin Core and Media RSS, with a link and an images folder for uploaded thumbnails,
// holding one item that registers on the undo manager.
struct ItemInFeed
{
    // Returned next to the item so that the feed stays alive while the test works with the item.
    // The tests bind both, even where they use only one.
    std::shared_ptr<VLFeed> feed;
    std::shared_ptr<VLFeedItem> item;
};

// Builds the common starting point of the tests below. The fixed guid and the switched-off dates
// keep the written element free of values that change from run to run, so it can be compared byte
// for byte.
ItemInFeed itemInFeed(VLUndoManager *undoManager)
{
    auto feed = VLLibraryObject::create<VLFeed>();
    feed->feedAttributes()->setAutoUpdatePubDate(false);
    feed->feedAttributes()->setAutoUpdateLastBuildDate(false);
    feed->setUseDublinCoreExtension(true);
    feed->setUseMediaExtension(true);
    feed->setLink(QUrl(QStringLiteral("https://example.com/show/")));
    feed->feedAttributes()->setImagesPath(QStringLiteral("images"));
    auto item = VLFeedItem::initWithFeed(feed);
    item->setGuid(QStringLiteral("g"));
    item->setUndoManager(undoManager);
    // New library objects use the application-wide manager, so building the feed may have left
    // steps there. They are removed to keep them out of later tests.
    VLLibraryManager::undoManager()->removeAllActions();
    return {feed, item};
}

// The item as the item writer puts it into a channel whose "rss" declares our namespaces.
QByteArray itemElement(const VLFeedItem &item)
{
    // Cuts out everything from the first "<item" up to the closing channel tag, so
    // "<channel><item>…</item></channel>" gives "<item>…</item>". Namespace declarations stay
    // behind on the root and do not disturb exact comparisons.
    const QByteArray data = documentWithItem(item);
    const qsizetype start = data.indexOf("<item");
    return data.mid(start, data.lastIndexOf("</channel>") - start);
}

// The child of an item element as the item reader hands it on: the first child of a parsed "item".
struct ReadElement
{
    // Kept beside the element so that the parsed document lives as long as the element taken from
    // it. Being declared first, it is also destroyed last.
    std::optional<VLXMLDocument> document;
    VLXMLElement element;
};

ReadElement readElement(const QByteArray &child)
{
    ReadElement read;
    VLError error;
    // The wrapper declares the media prefix, without which a child such as "<media:thumbnail/>"
    // would not be namespace-well-formed under strict parsing.
    read.document = VLXMLDocument::documentWithData("<item xmlns:media=\"http://search.yahoo.com/mrss/\">" +
                                                        child + "</item>",
                                                    VLXMLDocument::Strict, &error);
    EXPECT_TRUE(read.document) << error.toString().toStdString();
    // A failed parse has been reported but does not stop the function, so the document must be
    // tested before use. A wrapper without children gives a default element through value(0).
    if (read.document)
        read.element = read.document->rootElement().childElements().value(0);
    return read;
}

TEST_F(VLItemExtensionAttributesTest, DublinCoreWritesOnlyACreatorAndReadsOnlyTheCreator)
{
    const auto [feed, item] = itemInFeed(&m_undoManager);
    const auto creator = item->dublinCoreAttributes();
    // Exact comparison: with no creator set, neither an empty element nor anything else from the
    // extensions may appear, although the feed has Dublin Core and Media RSS turned on.
    EXPECT_EQ(itemElement(*item), QByteArray("<item><guid isPermaLink=\"false\">g</guid></item>"));
    creator->setCreator(QString(""));
    EXPECT_FALSE(itemElement(*item).contains("dc:creator"));
    creator->setCreator(QStringLiteral("Eda & Wes"));
    EXPECT_TRUE(itemElement(*item).contains("<dc:creator>Eda &amp; Wes</dc:creator>"));

    // Reads into an object without an item. For this namespace the name and the text are enough,
    // so a default element is passed.
    const auto read = std::make_shared<VLDublinCoreItemAttributes>();
    read->readElementWithName(QStringLiteral("date"), QStringLiteral("2024-01-01"), VLXMLElement());
    EXPECT_TRUE(read->isEmpty());
    read->readElementWithName(QStringLiteral("creator"), QStringLiteral("Zoë"), VLXMLElement());
    EXPECT_EQ(read->creator(), QStringLiteral("Zoë"));
}

// Follows one thumbnail through its changes. The setter takes a local file or a web address; the
// getter and the written file show only web addresses, and the upload record is attached and
// detached in the same undo step as the address.
TEST_F(VLItemExtensionAttributesTest, ALocalThumbnailGetsAnUploadRecordWhoseServerAddressIsWritten)
{
    const auto [feed, item] = itemInFeed(&m_undoManager);
    const auto media = item->mediaAttributes();
    int told = 0;
    media->addThumbnailURLObserver([&] { ++told; });
    const QUrl previous(QStringLiteral("https://cdn.example.com/old.jpg"));
    media->setThumbnailURL(previous);
    // Setting the earlier address was itself a recorded change. It is dropped from the stack so
    // that the first undo below takes back the choice of the file and nothing before it.
    m_undoManager.removeAllActions();
    told = 0;

    // Blanks, brackets and a capital extension make this a name that cannot go into a web address
    // unchanged.
    const QString path = QStringLiteral("/home/someone/Pictures/Episode 1 (final).PNG");
    asUndoStep([&] { media->setThumbnailURL(QUrl::fromLocalFile(path)); });
    const auto upload = media->imageUpload();
    ASSERT_TRUE(upload);
    // The setter created the record and stored it with the item, where the feed's other code can
    // find it.
    EXPECT_EQ(item->itemAttributes()->mediaThumbnailUpload(), upload);
    EXPECT_EQ(upload->mediaAttributes(), media.get());
    EXPECT_EQ(upload->localFilename(), path);
    EXPECT_EQ(upload->serverPath(), QStringLiteral("images"));
    EXPECT_TRUE(upload->uploadNextTime());
    const QUrl onServer = upload->fileURLOnServer();
    EXPECT_EQ(onServer.toString(),
              QStringLiteral("https://example.com/show/images/") + upload->serverFilename());
    EXPECT_FALSE(upload->serverFilename().contains(u' '));
    // What was set is a file URL, and what is read is the address on the server.
    EXPECT_EQ(media->thumbnailURL(), onServer);
    // Only that observers were told is fixed, not how often, because the address and the record
    // both change in this step.
    EXPECT_GT(told, 0);
    EXPECT_TRUE(itemElement(*item).contains("<media:thumbnail url=\"" + onServer.toEncoded() + "\"/>"))
        << itemElement(*item).toStdString();
    EXPECT_EQ(m_undoManager.undoActionName(), QStringLiteral("Set Media Thumbnail"));

    // Undo takes the record away with the choice; redo brings both back.
    m_undoManager.undo();
    EXPECT_FALSE(media->imageUpload());
    EXPECT_EQ(media->thumbnailURL(), previous);
    m_undoManager.redo();
    // Redo brings back the very same record object, with its server name, so the address published
    // before remains valid.
    EXPECT_EQ(media->imageUpload(), upload);
    EXPECT_EQ(media->thumbnailURL(), onServer);

    // A local file whose record is gone publishes nothing rather than its path.
    asUndoStep([&] { item->itemAttributes()->setMediaThumbnailUpload(nullptr); });
    // The file is still the stored choice, but without a record there is no server address to show
    // for it, so the getter returns an empty URL.
    EXPECT_TRUE(media->thumbnailURL().isEmpty());
    EXPECT_FALSE(itemElement(*item).contains("media:"));
    m_undoManager.undo();
    EXPECT_EQ(media->imageUpload(), upload);

    // The record's own address keeps it.
    asUndoStep([&] { media->setThumbnailURL(onServer); });
    // Setting what the getter returned must have no side effects, or an editor that writes back an
    // unchanged field would throw the upload away.
    EXPECT_EQ(media->imageUpload(), upload);

    // Another address detaches the record in the same step, so the file names the typed address; undo
    // brings the local choice back.
    const QUrl typed(QStringLiteral("https://cdn.example.com/new.jpg"));
    asUndoStep([&] { media->setThumbnailURL(typed); });
    // Were the record still attached, its server address would be shown and written in place of
    // the typed one.
    EXPECT_FALSE(media->imageUpload());
    EXPECT_EQ(media->thumbnailURL(), typed);
    EXPECT_TRUE(itemElement(*item).contains("<media:thumbnail url=\"https://cdn.example.com/new.jpg\"/>"));
    m_undoManager.undo();
    EXPECT_EQ(media->imageUpload(), upload);
    EXPECT_EQ(media->thumbnailURL(), onServer);

    // Clearing the address is no address of the record either: nothing is written.
    asUndoStep([&] { media->setThumbnailURL(QUrl()); });
    // An empty address counts as another address, so the record goes in this case too and the
    // attributes end up empty.
    EXPECT_FALSE(media->imageUpload());
    EXPECT_TRUE(media->isEmpty());
    EXPECT_FALSE(itemElement(*item).contains("media:"));
}

TEST_F(VLItemExtensionAttributesTest, ReadingAThumbnailCleansItsAddressAndRegistersNothing)
{
    const auto [feed, item] = itemInFeed(&m_undoManager);
    const auto media = item->mediaAttributes();
    int told = 0;
    // Counts the notifications, so the test can tell an element that was taken from one that was
    // passed over.
    media->addThumbnailURLObserver([&] { ++told; });

    // A parser turns a literal line break in an attribute into a blank; a written one arrives as it is.
    const ReadElement withBreak =
        readElement("<media:thumbnail url=\"https://example.com/t/&#10;a.jpg&#13;&#10;\"/>");
    // The address comes from the element's attribute and not from its text, which is why the text
    // argument is null.
    media->readElementWithName(QStringLiteral("thumbnail"), QString(), withBreak.element);
    // The line breaks are removed from the middle and from the end: "t/", break, "a.jpg", break
    // becomes "t/a.jpg".
    EXPECT_EQ(media->thumbnailURL(), QUrl(QStringLiteral("https://example.com/t/a.jpg")));
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(media->imageUpload());
    // The item has an undo manager, yet reading a feed is not an edit by the user and must leave
    // nothing to undo.
    EXPECT_FALSE(m_undoManager.canUndo());

    // No address, or another element of the namespace: nothing changes.
    for (const QByteArray &child :
         {QByteArray("<media:thumbnail/>"), QByteArray("<media:thumbnail url=\" \"/>")}) {
        const ReadElement read = readElement(child);
        media->readElementWithName(QStringLiteral("thumbnail"), QString(), read.element);
    }
    const ReadElement content = readElement("<media:content url=\"https://example.com/v.mp4\"/>");
    media->readElementWithName(QStringLiteral("content"), QString(), content.element);
    // Neither a missing or blank address nor the other media element may erase the address read
    // before, and observers must not be told of it.
    EXPECT_EQ(media->thumbnailURL(), QUrl(QStringLiteral("https://example.com/t/a.jpg")));
    EXPECT_EQ(told, 1);
}

TEST_F(VLItemExtensionAttributesTest, TagsTeachTheFeedsWeblogAndUndoAsOneStep)
{
    const auto [feed, item] = itemInFeed(&m_undoManager);
    const auto weblog = VLLibraryObject::create<VLWeblog>();
    weblog->setTags({QStringLiteral("A")});
    feed->feedAttributes()->setWeblog(weblog);
    const auto tags = item->weblogAttributes();
    // Given directly, because attaching these attributes to an item does not hand them the item's
    // manager.
    tags->setUndoManager(&m_undoManager);
    // Also teaches the weblog the tag "old", after its "A". This explains the middle entry in the
    // list expected below.
    tags->setTags({QStringLiteral("old")});
    m_undoManager.removeAllActions();

    asUndoStep([&] { tags->setTags({QStringLiteral("A"), QStringLiteral("B")}); });
    EXPECT_EQ(tags->tags(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    // New tags are appended and known ones are not repeated. From "A" and "old", setting "A" and
    // "B" adds only "B", and "old" stays known to the weblog although the item no longer uses it.
    EXPECT_EQ(weblog->tags(), QStringList({QStringLiteral("A"), QStringLiteral("old"), QStringLiteral("B")}));
    EXPECT_EQ(m_undoManager.undoActionName(), QStringLiteral("Set Tags"));
    m_undoManager.undo();
    // Undo restores the item's whole previous list at once, not tag by tag.
    EXPECT_EQ(tags->tags(), QStringList{QStringLiteral("old")});

    // The same list is no change.
    m_undoManager.removeAllActions();
    asUndoStep([&] { tags->setTags({QStringLiteral("old")}); });
    EXPECT_FALSE(m_undoManager.canUndo());

    // Tags travel as plain categories.
    tags->setTags({QStringLiteral("x"), QStringLiteral("A"), QStringLiteral("x")});
    // Order and duplicates are written just as they are stored, without a domain attribute that
    // would mark them as tags.
    EXPECT_TRUE(
        itemElement(*item).contains("<category>x</category><category>A</category><category>x</category>"));
    // Removes every occurrence: "x", "A", "x" leaves only "A".
    tags->removeTag(QStringLiteral("x"));
    EXPECT_EQ(tags->tags(), QStringList{QStringLiteral("A")});
    tags->addTag(QStringLiteral("C"));
    EXPECT_EQ(tags->tags(), QStringList({QStringLiteral("A"), QStringLiteral("C")}));
    // A tag added singly is passed on to the weblog as well, and only once.
    EXPECT_EQ(weblog->tags().count(QStringLiteral("C")), 1);

    // Without a weblog the tags are only stored.
    feed->feedAttributes()->setWeblog(nullptr);
    // The weblog object still exists here but is no longer linked to the feed, so it must not
    // learn the new tag.
    tags->addTag(QStringLiteral("D"));
    EXPECT_FALSE(weblog->tags().contains(QStringLiteral("D")));
    // Leaves the application-wide stack empty for the tests that follow, since the weblog was
    // created as a library object and starts out with that manager.
    VLLibraryManager::undoManager()->removeAllActions();
}

} // namespace
