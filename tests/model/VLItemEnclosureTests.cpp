/*
 * Tests the enclosure of a feed item: reading and writing its XML element, validating it,
 * describing it for display, undoing its changes and copying it. The free helpers turn XML into an
 * enclosure and an enclosure into text, and flatten validation errors into strings that can be
 * compared. Some tests use a loose enclosure, while others go through an item of the fixture's
 * feed, because the accepted URL schemes and the undo manager come from there. Tables of cases use
 * an empty error text to mean a valid enclosure.
 */
#include "VLLibraryTestFixture.h"

#include "feedxml/VLSparkleItemEnclosure.h"
#include "model/VLFeedItem.h"
#include "model/VLItemEnclosure.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

#include <QLocale>

namespace {

// The encoded spaces and the upper-case extension let the display test show that names are decoded
// for the user while their case is kept.
const QUrl AudioURL(QStringLiteral("http://example.com/media/My%20Show%2012.MP3"));

// Returns null when the XML does not parse. It uses EXPECT because the ASSERT macros can only be
// used in functions returning void, so the failure is recorded and the caller still gets a result.
std::shared_ptr<VLItemEnclosure> readEnclosure(const QByteArray &xml)
{
    VLError error;
    const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(xml, &error);
    EXPECT_TRUE(document) << error.toString().toStdString();
    return document ? VLItemEnclosure::enclosureWithElement(document->rootElement()) : nullptr;
}

std::string writtenEnclosure(const VLItemEnclosure &enclosure)
{
    VLXMLWriter document(false);
    VLXMLWriterElement item = document.startRootElement(QStringLiteral("item"));
    enclosure.writeToElement(item);
    const QByteArray data = document.finishedData();
    // Drops whatever precedes the item element, such as an XML declaration, and the surrounding
    // white space, so that tests compare the element alone.
    return data.mid(data.indexOf("<item>")).trimmed().toStdString();
}

// Each entry becomes the key, a colon and the message, in the order in which the errors are
// iterated; the test with two errors expects type before url.
QStringList enclosureErrorList(const VLValidationErrors &errors)
{
    QStringList list;
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        list.append(it.key() + QStringLiteral(": ") + it.value().value<VLError>().localizedDescription());
    return list;
}

class VLItemEnclosureTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_feed = VLLibraryObject::create<VLFeed>();
    }

    // Made anew for each test, so changes to its appcast and HTTPS settings do not leak into
    // another test.
    std::shared_ptr<VLFeed> m_feed;
};

TEST_F(VLItemEnclosureTest, ReadsAndWritesTheThreeAttributes)
{
    const auto enclosure = readEnclosure(R"(<enclosure url="http://example.com/a.mp3" type="audio/mpeg"/>)");
    ASSERT_TRUE(enclosure);
    EXPECT_EQ(enclosure->url(), QUrl(QStringLiteral("http://example.com/a.mp3")));
    EXPECT_EQ(enclosure->length(), 0u);
    // A length missing from the input reads as 0 and is written out as 0, so writing adds an
    // attribute that was not there. The order is url, length, type, whatever the input order was.
    EXPECT_EQ(writtenEnclosure(*enclosure),
              R"(<item><enclosure url="http://example.com/a.mp3" length="0" type="audio/mpeg"/></item>)");

    // Beyond 32 bits; an unreadable URL or number is none or 0.
    const auto big =
        readEnclosure(R"(<enclosure type="video/mp4" length="5000000000" url="https://e.com/b.mp4"/>)");
    // 5000000000 exceeds 4294967295, the largest unsigned 32-bit value, and would be cut short in
    // a narrower field.
    EXPECT_EQ(big->length(), 5000000000u);
    EXPECT_EQ(writtenEnclosure(*big),
              R"(<item><enclosure url="https://e.com/b.mp4" length="5000000000" type="video/mp4"/></item>)");
    // The bracket makes the URL invalid and the length is negative, so neither is kept. With no
    // type either, the enclosure counts as empty, yet writing it still gives an element with all
    // three attributes.
    const auto bad = readEnclosure(R"(<enclosure url="http://[x" length="-12"/>)");
    EXPECT_TRUE(bad->url().isEmpty());
    EXPECT_EQ(bad->length(), 0u);
    EXPECT_TRUE(bad->type().isNull());
    EXPECT_TRUE(bad->isEmpty());
    EXPECT_EQ(writtenEnclosure(*bad), R"(<item><enclosure url="" length="0" type=""/></item>)");
}

// With HTTPS allowed, http and https pass and ftp is refused, in an appcast too. With HTTPS not
// allowed, an ordinary feed takes http only, while an appcast also takes ftp. The upper-case HTTP
// row passes because QUrl lowercases the scheme when parsing.
TEST_F(VLItemEnclosureTest, URLSchemesDependOnAppcastAndTheHTTPSSetting)
{
    const struct
    {
        const char *url;
        bool appcast;
        bool allowHTTPS;
        const char *error;
    } cases[] = {
        {"http://e.com/a.mp3", false, false, ""},
        {"http://e.com/a.mp3", true, true, ""},
        {"https://e.com/a.mp3", false, false, "Enclosure URL scheme is not http."},
        {"https://e.com/a.mp3", false, true, ""},
        {"https://e.com/a.mp3", true, true, ""},
        {"ftp://e.com/a.zip", false, false, "Enclosure URL scheme is not http."},
        {"ftp://e.com/a.zip", false, true, "Enclosure URL scheme is not http or https."},
        {"ftp://e.com/a.zip", true, false, ""},
        {"ftp://e.com/a.zip", true, true, "Enclosure URL scheme is not http or https."},
        {"HTTP://e.com/a.mp3", false, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.url << " appcast " << c.appcast << " https " << c.allowHTTPS);
        m_feed->setUseSparkleExtension(c.appcast);
        m_feed->feedAttributes()->setAllowHTTPSEnclosureURLs(c.allowHTTPS);
        // A new item for each row, so its enclosure does not carry over the URL of the row before.
        const auto item = VLFeedItem::initWithFeed(m_feed);
        const auto enclosure = item->enclosure();
        enclosure->setURL(QUrl(QString::fromLatin1(c.url)));
        enclosure->setType(QStringLiteral("audio/mpeg"));
        VLValidationErrors errors;
        // An empty error text starts with its terminating zero, so the negated first character is
        // true exactly for the rows expected to be valid.
        EXPECT_EQ(enclosure->isValid(&errors), !*c.error);
        EXPECT_EQ(enclosureErrorList(errors),
                  *c.error ? QStringList{QStringLiteral("url: ") + QString::fromLatin1(c.error)}
                           : QStringList());
        // A caller that wants only the verdict may pass null and gets the same answer.
        EXPECT_EQ(enclosure->isValid(nullptr), !*c.error);
    }

    // Without an item: neither an appcast nor https allowed.
    VLItemEnclosure loose;
    loose.setURL(QUrl(QStringLiteral("https://e.com/a.mp3")));
    loose.setType(QStringLiteral("audio/mpeg"));
    VLValidationErrors errors;
    EXPECT_FALSE(loose.isValid(&errors));
    // The error is filed under the name of the field, which is how a caller finds the one that
    // belongs to url.
    const VLError error = VLValidation::errorForKey(errors, QStringLiteral("url"));
    EXPECT_EQ(error.domain(), QStringLiteral("Item Enclosure"));
    EXPECT_EQ(error.code(), 10001);
    EXPECT_EQ(error.localizedFailureReason(),
              QStringLiteral(
                  "Enter a http:// enclosure URL or remove the contents of the other enclosure fields."));
}

// A type must have exactly one slash with text on both sides, so a/b/c fails just as audio/ does.
// An empty type gets a message of its own.
TEST_F(VLItemEnclosureTest, TypesNeedOneInnerSlash)
{
    const struct
    {
        const char *type;
        const char *error;
    } cases[] = {
        {"audio/mpeg", ""},
        {"application/vnd.apple.mpegurl", ""},
        {"audio", "Invalid Enclosure Type specified."},
        {"/mpeg", "Invalid Enclosure Type specified."},
        {"audio/", "Invalid Enclosure Type specified."},
        {"a/b/c", "Invalid Enclosure Type specified."},
        {"", "Enclosure Type not specified."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        VLItemEnclosure enclosure;
        enclosure.setURL(AudioURL);
        enclosure.setType(QString::fromLatin1(c.type));
        VLValidationErrors errors;
        EXPECT_EQ(enclosure.isValid(&errors), !*c.error);
        EXPECT_EQ(enclosureErrorList(errors),
                  *c.error ? QStringList{QStringLiteral("type: ") + QString::fromLatin1(c.error)}
                           : QStringList());
    }

    // A length alone is enough to make the type and the URL required. Both errors are reported, so
    // validation does not stop at the first.
    VLItemEnclosure nothing;
    nothing.setLength(10);
    VLValidationErrors errors;
    EXPECT_FALSE(nothing.isValid(&errors));
    EXPECT_EQ(enclosureErrorList(errors),
              QStringList({"type: Enclosure Type not specified.", "url: Enclosure URL not specified."}));
}

TEST_F(VLItemEnclosureTest, DisplayTextsAndPodcastTypes)
{
    VLItemEnclosure enclosure;
    // With nothing set the file name is null; once any other field is filled, as the type is
    // below, a text for the missing URL takes its place.
    EXPECT_TRUE(enclosure.urlFilename().isNull());
    EXPECT_EQ(enclosure.filenameAndLength(), QStringLiteral("No Enclosure File"));
    enclosure.setType(QStringLiteral("audio/mpeg"));
    EXPECT_EQ(enclosure.urlFilename(), QStringLiteral("No URL Specified"));

    enclosure.setURL(AudioURL);
    enclosure.setLength(12345678);
    EXPECT_EQ(enclosure.urlFilename(), QStringLiteral("My Show 12.MP3"));
    EXPECT_EQ(enclosure.URLStringToDisplay(), QStringLiteral("http://example.com/media/My Show 12.MP3"));
    // The expected text comes from the default locale, so the test does not depend on the
    // machine's language. In English, with SI units and one decimal, 12345678 bytes read as 12.3
    // MB.
    EXPECT_EQ(enclosure.formattedLength(),
              QLocale().formattedDataSize(12345678, 1, QLocale::DataSizeSIFormat));
    EXPECT_EQ(enclosure.filenameAndLength(),
              QStringLiteral("My Show 12.MP3 (") + enclosure.formattedLength() + QStringLiteral(")"));

    const struct
    {
        const char *url;
        bool podcast;
        bool video;
        bool pdf;
    } cases[] = {
        {"http://e.com/My%20Show%2012.MP3", true, false, false},
        {"http://e.com/a.m4v", true, true, false},
        {"http://e.com/a.MOV", true, true, false},
        {"http://e.com/book.epub", true, false, true},
        {"http://e.com/notes.pdf", true, false, true},
        {"http://e.com/a.ogg", false, false, false},
        {"http://e.com/episode", false, false, false},
        {"http://e.com/v1.0/", false, false, false},
    };
    // Only the URL changes between rows while the type stays audio/mpeg, so the answers follow the
    // file extension. Its case does not matter, and the dot in the directory v1.0 is not taken for
    // an extension.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        enclosure.setURL(QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(enclosure.isValidPodcastType(), c.podcast);
        EXPECT_EQ(enclosure.isVideoPodcastType(), c.video);
        EXPECT_EQ(enclosure.isPDFPodcastType(), c.pdf);
    }
}

TEST_F(VLItemEnclosureTest, SettersAreUndoableOnTheEditorsManagerOnly)
{
    const auto item = VLFeedItem::initWithFeed(m_feed);
    const auto enclosure = item->enclosure();
    // Clears what the setup may have registered, so that canUndo below speaks only for the
    // enclosure's setters.
    undoManager().removeAllActions();

    // Not being edited: nothing anywhere to undo.
    enclosure->setURL(AudioURL);
    enclosure->setLength(100);
    enclosure->setType(QStringLiteral("audio/mpeg"));
    EXPECT_FALSE(undoManager().canUndo());

    VLUndoManager editor;
    // Giving the manager to the item is enough: the setters of its enclosure register there from
    // now on.
    item->setUndoManager(&editor);
    const struct
    {
        const char *actionName;
        std::function<void()> apply;
    } cases[] = {
        {"Set Enclosure URL", [&] { enclosure->setURL(QUrl(QStringLiteral("http://e.com/b.mp3"))); }},
        {"Set Enclosure Length", [&] { enclosure->setLength(200); }},
        {"Set Enclosure Type", [&] { enclosure->setType(QStringLiteral("audio/mp4")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.actionName);
        c.apply();
        EXPECT_EQ(editor.undoActionName().toStdString(), c.actionName);
        // Undoing within the loop restores the first values, so the checks after it prove that
        // each setter's undo action puts back what it replaced.
        editor.undo();
    }
    EXPECT_EQ(enclosure->url(), AudioURL);
    EXPECT_EQ(enclosure->length(), 100u);
    EXPECT_EQ(enclosure->type(), QStringLiteral("audio/mpeg"));
    EXPECT_FALSE(undoManager().canUndo());

    // The values it already has are no change.
    editor.removeAllActions();
    enclosure->setURL(AudioURL);
    enclosure->setLength(100);
    enclosure->setType(QStringLiteral("audio/mpeg"));
    EXPECT_FALSE(editor.canUndo());

    // A nil length becomes 0 and goes through the same undoable change as the setter, under the
    // same action name.
    enclosure->setNilValueForKey(QStringLiteral("length"));
    EXPECT_EQ(enclosure->length(), 0u);
    EXPECT_EQ(editor.undoActionName(), QStringLiteral("Set Enclosure Length"));
    // The proposed value is passed by reference, so the check could rewrite it; an acceptable URL
    // must come back unchanged.
    QUrl proposed = AudioURL;
    EXPECT_TRUE(enclosure->validateUrl(proposed, nullptr));
    EXPECT_EQ(proposed, AudioURL);
}

TEST_F(VLItemEnclosureTest, CopiesKeepTheirClassAndValuesButNoEditor)
{
    VLUndoManager editor;
    auto sparkle = std::make_shared<VLSparkleItemEnclosure>();
    sparkle->setURL(AudioURL);
    sparkle->setLength(7);
    sparkle->setType(QStringLiteral("application/zip"));
    sparkle->setVersion(QStringLiteral("2.1"));
    // Set after the values on purpose, so that the setters above register nothing with this
    // editor.
    sparkle->setUndoManager(&editor);
    const auto copy = sparkle->copy();
    // The cast checks the runtime class, which would be lost if the copy were made as a plain
    // enclosure.
    ASSERT_TRUE(std::dynamic_pointer_cast<VLSparkleItemEnclosure>(copy));
    EXPECT_EQ(copy->url(), AudioURL);
    EXPECT_EQ(copy->length(), 7u);
    EXPECT_EQ(copy->type(), QStringLiteral("application/zip"));
    // A copy that still pointed to the editor would register its later changes with an editor that
    // is working on another object.
    EXPECT_EQ(copy->undoManager(), nullptr);
    // The copy's values were set before it had an editor: nothing to undo there.
    EXPECT_FALSE(editor.canUndo());
}

} // namespace
