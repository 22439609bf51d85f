// Feeds written by other tools, as users import them: small fixtures of the shapes careless publishing
// tools make, read by our reader, written back by our writer and read once more by xmllint and Python's
// feedparser, which must show the words, links and media the author meant.

#include "VLTestSupport.h"

#include "feedxml/VLDublinCoreItemAttributes.h"
#include "feedxml/VLFeedXMLReader.h"
#include "feedxml/VLFeedXMLWriter.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLItemEnclosure.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"
#include "platform/VLXML.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened is recorded as a failure but does not stop the test: the caller
// then gets empty data, which fails again in the reader.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(VELMOR_FEEDXML_TEST_DATA) + u'/' + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// A failed read is recorded together with the reader's error, yet the feed is returned all the
// same. Callers therefore assert the number of items, or that the items exist, before they go into
// them.
std::shared_ptr<VLFeed> readData(const QByteArray &data)
{
    const auto feed = VLLibraryObject::create<VLFeed>();
    VLError error;
    EXPECT_TRUE(VLFeedXMLReader::readFromData(*feed, data, &error)) << error.toString().toStdString();
    return feed;
}

// What an outside reader makes of the file our writer writes for the feed, item by item (by GUID).
struct OutsideReading
{
    // The raw bytes of the file, for checks on the markup itself and not on what a reader makes of
    // it.
    QByteArray written;
    QString title;
    // Keyed by the id feedparser reports for an entry, which is the item's GUID in our model.
    QJsonObject items;

    // The item's description as a reader shows it: markup gone, references resolved.
    QString visibleDescription(const QString &guid) const
    {
        // An unknown GUID or a missing key gives an empty string, not an error, so a test that
        // expects an empty text cannot tell the two apart.
        return items.value(guid).toObject().value("visible").toString();
    }
    QString value(const QString &guid, const char *key) const
    {
        return items.value(guid).toObject().value(QLatin1String(key)).toString();
    }
};

// Takes a feed through the whole way out: our writer, xmllint for well-formedness, then feedparser
// in a Python process that prints its findings as JSON. Failures on the way are recorded without
// stopping, so the caller's own checks still run and show what is missing.
OutsideReading writeAndReadOutside(VLFeed &feed)
{
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/feed.xml");
    VLError error;
    EXPECT_TRUE(VLFeedXMLWriter::writeXMLToFile(feed, path, &error)) << error.toString().toStdString();
    EXPECT_EQ(VLTest::xmllintComplaint(path), QString());
    const QByteArray script = R"(import feedparser, html.parser, json, sys
class Visible(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.text = []
    def handle_data(self, data):
        self.text.append(data)
def visible(markup):
    parser = Visible()
    parser.feed(markup)
    parser.close()
    return ''.join(parser.text)
d = feedparser.parse(sys.argv[1])
print(json.dumps({'bozo': int(d.bozo), 'title': d.feed.get('title', ''), 'items': {e.id: {
    'visible': visible(e.get('summary', '')), 'link': e.get('link', ''),
    'enclosure': (e.get('enclosures') or [{}])[0].get('href', ''),
    'length': (e.get('enclosures') or [{}])[0].get('length', '')} for e in d.entries}}))
)";
    const QJsonObject parsed =
        QJsonDocument::fromJson(VLTest::runPython(QString::fromUtf8(script), {path})).object();
    // feedparser sets bozo to 1 for a feed that is not well formed. The default of -1 makes the
    // check fail too when the script printed nothing usable, which would otherwise pass for a
    // zero.
    EXPECT_EQ(parsed.value("bozo").toInt(-1), 0);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return {file.readAll(), parsed.value("title").toString(), parsed.value("items").toObject()};
}

TEST(VLForeignFeedTest, AtomTextAndContentKeepTheWordsTheAuthorMeant)
{
    const auto feed = readData(fixture(QStringLiteral("atom-content.xml")));
    // Titles and the feed's description are plain text in the model.
    EXPECT_EQ(feed->title(), QStringLiteral("AT&T news"));
    // The quotes and angle brackets are bare characters here, whereas the item descriptions below
    // hold HTML, in which the same characters are written as references.
    EXPECT_EQ(feed->descriptionText(), QStringLiteral("Less <more> & \"better\""));

    // Each case gives a description twice: as the HTML our model holds, and as the text an outside
    // reader shows after one round of decoding. Plain text such as "Bits & <bytes>" is escaped in
    // the model so that it shows unchanged, while HTML keeps its tags there and loses them only in
    // the visible form.
    const struct
    {
        const char *guid;
        const char *title;
        const char *description; // HTML
        const char *visible;     // as a reader shows it
    } cases[] = {
        {"text", "The <blink> tag", "History of the &lt;blink&gt; tag &amp; &quot;quotes&quot;",
         "History of the <blink> tag & \"quotes\""},
        {"untyped", "Untyped", "&lt;script&gt;alert(&quot;hi&quot;)&lt;/script&gt; &amp; ]]&gt; more",
         "<script>alert(\"hi\")</script> & ]]> more"},
        {"html", "HTML", "<p>Fish &amp; <b>chips</b> \"fresh\" &lt;3</p>", "Fish & chips \"fresh\" <3"},
        {"xhtml", "Salt & pepper", "<p>Salt &amp; <em>\"pepper\"</em> &lt;3</p>", "Salt & \"pepper\" <3"},
        {"xml-type", "XML type", "<p>Bread &amp; \"butter\" &lt;3</p>", "Bread & \"butter\" <3"},
        {"text-type", "Text type", "Bits &amp; &lt;bytes&gt; &quot;quoted&quot;",
         "Bits & <bytes> \"quoted\""},
        {"base64", "Base64", "Ham &amp; &lt;eggs&gt; &quot;now&quot;", "Ham & <eggs> \"now\""},
        // Base64 of a picture is no text: the summary stands in.
        {"binary", "Binary", "A photo &amp; &quot;caption&quot;", "A photo & \"caption\""},
        {"broken", "Broken", "", ""},
        {"summary", "Summary only", "Less &lt; more &amp; &quot;so&quot;", "Less < more & \"so\""},
        // Elements inside plain text are not Atom; their text is taken.
        {"nested", "Nested", "Plain bold &lt;i&gt;", "Plain bold <i>"},
    };
    // Equal counts mean that no entry of the fixture goes unchecked, since every case is then
    // looked up by its own GUID.
    ASSERT_EQ(feed->countOfItems(), qsizetype(std::size(cases)));
    const OutsideReading outside = writeAndReadOutside(*feed);
    for (const auto &c : cases) {
        // Names the case in any failure below, as the same lines run for all of them.
        SCOPED_TRACE(c.guid);
        const QString guid = QString::fromUtf8(c.guid);
        const auto item = feed->itemWithGUID(guid);
        // The lookup gives null for an unknown GUID, so the test stops before using the item.
        ASSERT_TRUE(item);
        EXPECT_EQ(item->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(item->descriptionText(), QString::fromUtf8(c.description));
        // Compares what arrives at the far end. Text escaped once too often would show its
        // references here, and text escaped too little would lose whatever looks like a tag.
        EXPECT_EQ(outside.visibleDescription(guid), QString::fromUtf8(c.visible));
    }
    // What was text never becomes an element of the written file.
    EXPECT_FALSE(outside.written.contains("<script")) << outside.written.constData();
}

TEST(VLForeignFeedTest, UnusableBase64LeavesTheRestOfTheEntry)
{
    // Too large to be a description (it decodes to valid text), then not Base64 at all.
    const QByteArray huge(4 << 20, 'Q');
    // The first content is 4 << 20 = 4,194,304 characters long, which Base64 would decode to
    // 3,145,728 bytes. The second holds accented letters, which are outside the Base64 alphabet,
    // and its title comes after the content, so that title is found only if reading goes on past
    // the unusable part.
    const auto feed = readData(R"(<feed xmlns="http://www.w3.org/2005/Atom"><entry><id>huge</id>)"
                               R"(<title>Huge</title><content type="application/octet-stream">)" +
                               huge +
                               "</content></entry><entry><id>odd</id><content type=\"audio/mpeg\">"
                               "\xC3\xA9t\xC3\xA9</content><title>Odd</title></entry></feed>");
    ASSERT_EQ(feed->countOfItems(), 2);
    EXPECT_EQ(feed->items().at(0)->title(), QStringLiteral("Huge"));
    // Only the description is given up. It stays empty without an error, as readData expects the
    // read to succeed.
    EXPECT_EQ(feed->items().at(0)->descriptionText(), QString());
    EXPECT_EQ(feed->items().at(1)->title(), QStringLiteral("Odd"));
    EXPECT_EQ(feed->items().at(1)->descriptionText(), QString());
}

TEST(VLForeignFeedTest, AtomLinksCompareMediaTypesAndEnclosuresKeepTheirMedia)
{
    const auto feed = readData(fixture(QStringLiteral("atom-links.xml")));
    // The first page link, charset and all; a feed link is no page.
    EXPECT_EQ(feed->link(), QUrl(QStringLiteral("https://example.com/")));
    // The feed's own address is kept apart from the page link, as the source URL.
    EXPECT_EQ(feed->feedAttributes()->sourceURL(), QUrl(QStringLiteral("https://example.com/feed.atom")));

    // Five of the enclosures are expected with a length of 0 and still keep their address; only
    // "known" has a real length, 1234. The field is unsigned, so it has no way to hold a negative
    // length.
    const struct
    {
        const char *guid;
        const char *link;
        const char *enclosure;
        quint64 length;
    } cases[] = {
        {"charset", "https://example.com/charset", "https://example.com/missing.mp3", 0},
        {"xhtml", "https://example.com/xhtml", "https://example.com/empty.mp3", 0},
        {"upper", "https://example.com/upper", "https://example.com/words.mp3", 0},
        {"negative", "", "https://example.com/negative.mp3", 0},
        {"huge", "", "https://example.com/huge.mp3", 0},
        {"known", "", "https://example.com/known.mp4", 1234},
        // An enclosure must say what it is.
        {"untyped", "", "", 0},
    };
    ASSERT_EQ(feed->countOfItems(), qsizetype(std::size(cases)));
    EXPECT_EQ(feed->itemWithGUID(QStringLiteral("charset"))->comments(),
              QUrl(QStringLiteral("https://example.com/charset#comments")));
    const OutsideReading outside = writeAndReadOutside(*feed);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.guid);
        const QString guid = QString::fromUtf8(c.guid);
        const auto item = feed->itemWithGUID(guid);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->link().toString(), QString::fromUtf8(c.link));
        // The item in the last case has no enclosure, yet enclosure() is still expected to give an
        // object, one with an empty address and a length of 0.
        EXPECT_EQ(item->enclosure()->url().toString(), QString::fromUtf8(c.enclosure));
        EXPECT_EQ(item->enclosure()->length(), c.length);
        EXPECT_EQ(outside.value(guid, "link"), QString::fromUtf8(c.link));
        EXPECT_EQ(outside.value(guid, "enclosure"), QString::fromUtf8(c.enclosure));
        // Tests the first character of the expected address, which is the terminator when there is
        // none. Without an enclosure the script reports an empty length and not "0", so the
        // comparison would fail for "untyped".
        if (*c.enclosure) {
            // A length of 0 has to reach the outside reader as "0", so the writer may not leave
            // the attribute out.
            EXPECT_EQ(outside.value(guid, "length"), QString::number(c.length));
        }
    }
}

TEST(VLForeignFeedTest, RootsAreKnownByLocalNameAndNamespace)
{
    // The elements carry a prefix in this fixture, so a reader that compared whole tag names would
    // find nothing in it.
    const auto atom = readData(fixture(QStringLiteral("atom-prefixed.xml")));
    EXPECT_EQ(atom->title(), QStringLiteral("Prefixed"));
    EXPECT_EQ(atom->link(), QUrl(QStringLiteral("https://example.com/")));
    ASSERT_EQ(atom->countOfItems(), 1);
    const auto entry = atom->items().first();
    EXPECT_EQ(entry->title(), QStringLiteral("One"));
    EXPECT_TRUE(entry->isPermaLink());
    EXPECT_EQ(entry->descriptionText(), QStringLiteral("<b>bold</b>"));
    EXPECT_EQ(entry->dublinCoreAttributes()->creator(), QStringLiteral("Ada"));
    // This entry's GUID is an address. The bold element went out as markup, so only its word is
    // visible.
    EXPECT_EQ(writeAndReadOutside(*atom).visibleDescription(QStringLiteral("http://example.com/p1")),
              QStringLiteral("bold"));

    const auto rss = readData(fixture(QStringLiteral("rss-prefixed.xml")));
    EXPECT_EQ(rss->title(), QStringLiteral("Prefixed RSS"));
    EXPECT_EQ(rss->link(), QUrl(QStringLiteral("https://example.com/")));
    EXPECT_TRUE(rss->useDublinCoreExtension());
    ASSERT_EQ(rss->countOfItems(), 1);
    const auto item = rss->items().first();
    EXPECT_EQ(item->title(), QStringLiteral("One"));
    EXPECT_EQ(item->guid(), QStringLiteral("one"));
    EXPECT_EQ(item->descriptionText(), QStringLiteral("<p>First</p>"));
    EXPECT_EQ(item->dublinCoreAttributes()->creator(), QStringLiteral("Bo"));
    EXPECT_EQ(writeAndReadOutside(*rss).visibleDescription(QStringLiteral("one")), QStringLiteral("First"));

    // Atom 0.3 through the same mapping, with its own ways of saying what content holds.
    const auto old = readData(fixture(QStringLiteral("atom03.xml")));
    EXPECT_EQ(old->title(), QStringLiteral("Old Atom"));
    EXPECT_EQ(old->link(), QUrl(QStringLiteral("https://example.com/old")));
    // Three of the four descriptions come out as markup. In "plain" the angle brackets belong to
    // the text and are escaped, so the word honey does not become an element.
    const std::pair<const char *, const char *> descriptions[] = {
        {"base64", "<p>Tea &amp; cake</p>"},
        {"escaped", "<p>Jam &amp; scones</p>"},
        {"plain", "Milk &amp; &lt;honey&gt;"},
        {"xml", "<p>Toast &amp; tea</p>"},
    };
    ASSERT_EQ(old->countOfItems(), qsizetype(std::size(descriptions)));
    // Looked up by GUID, so the order of the entries in the file does not matter.
    for (const auto &[guid, description] : descriptions)
        EXPECT_EQ(old->itemWithGUID(QString::fromUtf8(guid))->descriptionText(),
                  QString::fromUtf8(description))
            << guid;

    // The second root has the right name in a foreign namespace, the third has Atom's namespace
    // but another name, so neither half is enough by itself. The first and last match in neither.
    const QByteArray unknownRoots[] = {
        R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/">)"
        "<channel/></rdf:RDF>",
        R"(<feed xmlns="http://example.com/not-atom"><title>T</title></feed>)",
        R"(<atom:entry xmlns:atom="http://www.w3.org/2005/Atom"/>)",
        "<opml version=\"2.0\"/>",
    };
    for (const QByteArray &data : unknownRoots) {
        SCOPED_TRACE(data.constData());
        VLError error;
        // Each try gets a new feed, a temporary that lives until the end of this statement and so
        // through the whole call.
        EXPECT_FALSE(VLFeedXMLReader::readFromData(*VLLibraryObject::create<VLFeed>(), data, &error));
        // The data is well-formed XML, so the error is the reader's own and not a parse error of
        // the document.
        EXPECT_EQ(error.domain(), VLFeedXMLReader::ErrorDomain);
        EXPECT_EQ(error.code(), 10004);
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Unable to find the \"feed\" tag."));
    }
}

TEST(VLForeignFeedTest, RawMarkupInAnRSSDescriptionStaysMarkup)
{
    const auto feed = readData(fixture(QStringLiteral("rss-raw-markup.xml")));
    const auto raw = feed->itemWithGUID(QStringLiteral("raw"));
    const auto mixed = feed->itemWithGUID(QStringLiteral("mixed"));
    ASSERT_TRUE(raw && mixed);
    // The ampersand in the address and the brackets around the word story stay escaped: the model
    // holds HTML, and unescaping the brackets would turn the word into a tag.
    EXPECT_EQ(raw->descriptionText(), QStringLiteral("Read <a href=\"https://example.com/?a=1&amp;b=2\">the "
                                                     "&lt;story&gt;</a> and <em>enjoy</em> it."));
    // Escaped markup, raw elements and CDATA side by side are one piece of HTML.
    EXPECT_EQ(mixed->descriptionText(), QStringLiteral("<p>Escaped</p> <br/> <i>cdata</i>"));

    const OutsideReading outside = writeAndReadOutside(*feed);
    // The address disappears with its tag, and the escaped brackets are resolved to characters.
    EXPECT_EQ(outside.visibleDescription(QStringLiteral("raw")),
              QStringLiteral("Read the <story> and enjoy it."));
    // The two spaces are the ones on either side of the line break element, which itself adds no
    // text.
    EXPECT_EQ(outside.visibleDescription(QStringLiteral("mixed")), QStringLiteral("Escaped  cdata"));
}

TEST(VLForeignFeedTest, LegacyEncodingsReadAsTheirCharacters)
{
    // Windows-1252 in a file that says ISO-8859-1 or nothing at all, and UTF-32 in both byte orders.
    for (const char *name : {"latin1.xml", "undeclared-1252.xml", "utf32le.xml", "utf32be.xml"}) {
        SCOPED_TRACE(name);
        // The accented letter has the same byte in both encodings, but the curly quotes, the dash
        // and the euro sign lie between 0x80 and 0x9F in Windows-1252, where ISO-8859-1 has
        // control characters. They come out right only if the Windows table is used. The ellipsis
        // in the item's title is in that range too.
        const QString title = QStringLiteral("Caf\u00E9 \u201Cquoted\u201D \u2013 \u20AC 5");
        const auto feed = readData(fixture(QString::fromUtf8(name)));
        EXPECT_EQ(feed->title(), title);
        ASSERT_EQ(feed->countOfItems(), 1);
        EXPECT_EQ(feed->items().first()->title(), QStringLiteral("Wait\u2026"));
        // Whatever encoding the feed came in, the title has to survive our writer and arrive
        // unchanged in the outside reader.
        EXPECT_EQ(writeAndReadOutside(*feed).title, title);
    }

    // An encoding nobody knows is a parse error that says where, in either reader.
    const QByteArray unknown = "<?xml version=\"1.0\" encoding=\"x-unheard-of\"?>\n<rss><channel/></rss>";
    // Runs the general entry point and the Atom one on the same data. The root is rss, yet the
    // Atom reader too reports the document's parse error, so the encoding fails before the root
    // matters.
    for (const bool atom : {false, true}) {
        VLError error;
        const auto feed = VLLibraryObject::create<VLFeed>();
        EXPECT_FALSE(atom ? VLFeedXMLReader::readFromAtomData(*feed, unknown, &error)
                          : VLFeedXMLReader::readFromData(*feed, unknown, &error));
        EXPECT_EQ(error.domain(), VLXMLDocument::ErrorDomain);
        // The encoding is named in the first line, so the line number is fixed, while the column
        // is left open.
        EXPECT_TRUE(error.localizedFailureReason().startsWith(QStringLiteral("Line 1, column ")))
            << error.toString().toStdString();
    }
}

} // namespace
