/*
 * Follows Flattr payment data from the attributes object into the atom:link of a feed's channel
 * and back. writtenQuery and linkDocument are the two halves of that round trip: the first writes
 * attributes and hands back the bare query, the second wraps an address in a channel from which
 * attributes can be read. Malformed addresses, the form parser beneath the reader, validation and
 * the lookup by identifier are tested on their own, and one test carries the link through a whole
 * feed file. The undo manager is shared across the library, so the tests that edit a feed's
 * flattrAttributes() empty it before they end.
 */
#include "VLTestSupport.h"
#include "feedxml/VLFeedXMLReader.h"
#include "feedxml/VLFeedXMLWriter.h"
#include "feedxml/VLFlattrCategory.h"
#include "feedxml/VLFlattrFeedAttributes.h"
#include "feedxml/VLFlattrLanguage.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringHTTPParameters.h"
#include "platform/VLLog.h"
#include "platform/VLUndoManager.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Each value set here differs from what an empty object holds, so one that copy() dropped would
// fail its own check. The feed is declared before the attributes that point to it and so is
// destroyed after them.
TEST(VLFlattrFeedAttributesTest, CopyTakesEveryValueButNotTheFeed)
{
    const auto feed = VLLibraryObject::create<VLFeed>();
    VLFlattrFeedAttributes source;
    source.setFeed(feed.get());
    source.setUserName(QStringLiteral("someone"));
    source.setURL(QUrl(QStringLiteral("https://example.com/show")));
    source.setTitle(QStringLiteral("The Show"));
    source.setDescriptionText(QStringLiteral("A show about things."));
    source.setTags(QStringLiteral("podcast,things"));
    source.setHidden(true);

    const auto copy = source.copy();
    EXPECT_EQ(copy->userName(), QStringLiteral("someone"));
    EXPECT_EQ(copy->URL(), QUrl(QStringLiteral("https://example.com/show")));
    EXPECT_EQ(copy->title(), QStringLiteral("The Show"));
    EXPECT_EQ(copy->descriptionText(), QStringLiteral("A show about things."));
    EXPECT_EQ(copy->tags(), QStringLiteral("podcast,things"));
    EXPECT_TRUE(copy->hidden());
    // The copy starts out attached to no feed, and copying does not detach the source from its
    // own.
    EXPECT_EQ(copy->feed(), nullptr);
    EXPECT_EQ(source.feed(), feed.get());
}

// The query of the payment link the attributes write.
QString writtenQuery(const VLFlattrFeedAttributes &attributes)
{
    VLXMLWriter writer(false);
    VLXMLWriterElement channel = writer.startRootElement(QStringLiteral("channel"));
    // Binds the prefix of the atom:link looked up below, before the attributes write into this
    // element.
    channel.declareNamespace(QStringLiteral("atom"), QStringLiteral("http://www.w3.org/2005/Atom"));
    attributes.writeToElement(channel);
    std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(writer.finishedData(), nullptr);
    // If the written data does not parse, an empty element takes the link's place, so the failure
    // shows up in the expectations below and not as access to an empty optional.
    const VLXMLElement link =
        document ? document->rootElement().firstChildForName(QStringLiteral("atom:link")) : VLXMLElement();
    EXPECT_EQ(link.attributeValue(QStringLiteral("rel")), QStringLiteral("payment"));
    EXPECT_EQ(link.attributeValue(QStringLiteral("type")), QStringLiteral("text/html"));
    const QString href = link.attributeValue(QStringLiteral("href"));
    EXPECT_TRUE(href.startsWith(QStringLiteral("https://flattr.com/submit/auto?"))) << href.toStdString();
    // Keeps what follows the first question mark. Without one, indexOf gives -1 and mid(0) returns
    // the whole address, which then shows in the caller's comparison.
    return href.mid(href.indexOf(u'?') + 1);
}

// A channel holding one payment link with the address.
VLXMLDocument linkDocument(const QString &href)
{
    VLXMLDocument document(QStringLiteral("channel"));
    VLXMLElement channel = document.rootElement();
    channel.declareNamespace(QStringLiteral("atom"), QStringLiteral("http://www.w3.org/2005/Atom"));
    VLXMLElement link = channel.addElementWithPrefix(QStringLiteral("atom"), QStringLiteral("link"));
    // The address goes in as a plain value with its ampersands unescaped, because the tree is
    // handed on directly and never turned into text here.
    link.setAttribute(QStringLiteral("href"), href);
    // The type attribute that the writer adds is left out: a link is recognized and read without
    // it.
    link.setAttribute(QStringLiteral("rel"), QStringLiteral("payment"));
    return document;
}

TEST(VLFlattrFeedAttributesTest, TheLinkWritesPresentValuesInOrderAndReadsThemBack)
{
    const auto attributes = std::make_shared<VLFlattrFeedAttributes>();
    attributes->setUserName(QStringLiteral("someone"));
    attributes->setURL(QUrl(QStringLiteral("https://example.com/show")));
    // Values that were never set leave no key behind, so the query holds two pairs only. Inside
    // the address the colon and slashes are escaped as %3A and %2F.
    EXPECT_EQ(writtenQuery(*attributes),
              QStringLiteral("user_id=someone&url=https%3A%2F%2Fexample.com%2Fshow"));
    // A true flag is written as 1, after the address. While it was false, the query above had no
    // such key at all.
    attributes->setHidden(true);
    EXPECT_EQ(writtenQuery(*attributes),
              QStringLiteral("user_id=someone&url=https%3A%2F%2Fexample.com%2Fshow&hidden=1"));

    // Holds the separators of a query, a space, a plus that must not come back as a space, a bare
    // percent sign and a letter outside ASCII. Left unescaped, the ampersand alone would end the
    // value after "a".
    const QString tricky = QStringLiteral("a&b=c d+e%~ü");
    attributes->setUserName(tricky);
    attributes->setTitle(tricky);
    attributes->setDescriptionText(tricky);
    attributes->setTags(tricky);
    attributes->setLanguage(VLFlattrLanguage::languageWithIdentifier(QStringLiteral("de_DE")));
    attributes->setCategory(VLFlattrCategory::categoryWithIdentifier(QStringLiteral("audio")));
    // Both lookups can give null, and two nulls would compare equal at the end of the test, so it
    // stops here unless both identifiers were found.
    ASSERT_TRUE(attributes->language() && attributes->category());
    // writtenQuery cuts off everything up to the question mark, so the front of the address is put
    // back to make a complete link.
    const QString href = QStringLiteral("https://flattr.com/submit/auto?") + writtenQuery(*attributes);
    // Checks the order as well as the value: language comes directly before tags.
    EXPECT_TRUE(href.contains(QStringLiteral("&language=de_DE&tags=")));

    const VLXMLDocument document = linkDocument(href);
    const VLXMLElement link = document.rootElement().firstChildForName(QStringLiteral("atom:link"));
    // Recognizing a link and reading it are separate calls: this one is static and only judges the
    // element, the next one fills an object.
    ASSERT_TRUE(VLFlattrFeedAttributes::atomElementIsFlattrPaymentURL(link));
    const auto read = std::make_shared<VLFlattrFeedAttributes>();
    ASSERT_TRUE(read->readAtomLinkElement(link, nullptr));
    EXPECT_EQ(read->userName(), tricky);
    EXPECT_EQ(read->title(), tricky);
    EXPECT_EQ(read->descriptionText(), tricky);
    EXPECT_EQ(read->tags(), tricky);
    EXPECT_EQ(read->URL(), attributes->URL());
    EXPECT_EQ(read->language(), attributes->language());
    EXPECT_EQ(read->category(), attributes->category());
    EXPECT_TRUE(read->hidden());
}

TEST(VLFlattrFeedAttributesTest, LinksThatAreNotTheServicesOrAreMalformedAreNotRead)
{
    // The path and the rel attribute match those of a genuine link, so it is the host that makes
    // the check fail.
    EXPECT_FALSE(VLFlattrFeedAttributes::atomElementIsFlattrPaymentURL(
        linkDocument(QStringLiteral("https://pay.example.com/submit/auto?user_id=a"))
            .rootElement()
            .firstChildForName(QStringLiteral("atom:link"))));

    struct Case
    {
        const char *href;
        const char *domain;
        qint64 code;
        const char *logLine;
    };
    // The first address has no query and fails with the attributes' own error. The other two have
    // a query with a bad pair, one without an equals sign and one with two, and pass on the form
    // parser's error 10001.
    const QList<Case> cases = {
        {"https://flattr.com/submit/auto", "VLFlattrErrorDomain", 10002,
         "Flattr error: Invalid Flattr auto-submit URL"},
        {"https://flattr.com/submit/auto?user_id=a&url", "NSString+VLURLExtensions", 10001,
         "Error reading Flattr link: Invalid HTTP Body: user_id=a&url"},
        {"https://flattr.com/submit/auto?user_id=a=b", "NSString+VLURLExtensions", 10001,
         "Error reading Flattr link: Invalid HTTP Body: user_id=a=b"},
    };
    for (const Case &c : cases) {
        const VLXMLDocument document = linkDocument(QString::fromLatin1(c.href));
        const auto attributes = std::make_shared<VLFlattrFeedAttributes>();
        // Shows that a failed read changes nothing. In the second case user_id=a is a good pair
        // ahead of the bad one, so a reader that stored pairs as it went would have replaced
        // "kept" with "a".
        attributes->setUserName(QStringLiteral("kept"));
        // Has to exist before the read to catch its log line. A new one for each case keeps the
        // lines of the cases apart, so exactly one line is expected.
        VLLogCapture log;
        VLError error;
        EXPECT_FALSE(attributes->readAtomLinkElement(
            document.rootElement().firstChildForName(QStringLiteral("atom:link")), &error));
        EXPECT_EQ(error.domain(), QString::fromLatin1(c.domain)) << c.href;
        EXPECT_EQ(error.code(), c.code) << c.href;
        EXPECT_EQ(log.lines(), QStringList{QString::fromLatin1(c.logLine)}) << c.href;
        EXPECT_EQ(attributes->userName(), QStringLiteral("kept"));
    }

    // "hidden" is set by "1" only.
    const VLXMLDocument document =
        linkDocument(QStringLiteral("https://flattr.com/submit/auto?user_id=a&hidden=true"));
    const auto attributes = std::make_shared<VLFlattrFeedAttributes>();
    // A value other than "1" is no error: the read succeeds and the flag stays false.
    ASSERT_TRUE(attributes->readAtomLinkElement(
        document.rootElement().firstChildForName(QStringLiteral("atom:link")), nullptr));
    EXPECT_FALSE(attributes->hidden());
}

TEST(VLFlattrFeedAttributesTest, TheFormParserSplitsLinesAndPairsAndDecodesOnlyPercentEscapes)
{
    const auto parameters = VLString::dictionaryWithParametersFromHTTPResponse(
        QStringLiteral("a=1+2&b=%41%zz\nc=x&a=3"), nullptr);
    ASSERT_TRUE(parameters);
    // The text splits at the newline and the ampersands into a=1+2, b=%41%zz, c=x and a=3. The
    // later a replaces the earlier one, %41 becomes A, and %zz stays as written because it is not
    // a hexadecimal escape.
    EXPECT_EQ(parameters->value(QStringLiteral("a")), QStringLiteral("3"));
    EXPECT_EQ(parameters->value(QStringLiteral("b")), QStringLiteral("A%zz"));
    EXPECT_EQ(parameters->value(QStringLiteral("c")), QStringLiteral("x"));
    // Above, a=1+2 was replaced by a=3, so the plus needs a text of its own to show that it is not
    // turned into a space.
    EXPECT_EQ(
        VLString::dictionaryWithParametersFromHTTPResponse(QStringLiteral("x=1+1"), nullptr)->value("x"),
        QStringLiteral("1+1"));
    // Refused are a text with nothing in it, a trailing newline that leaves an empty line behind,
    // and a name without an equals sign. The message repeats the whole text, not just the bad
    // part.
    for (const QString &text : {QString(), QStringLiteral("a=1\n"), QStringLiteral("a")}) {
        VLError error;
        EXPECT_FALSE(VLString::dictionaryWithParametersFromHTTPResponse(text, &error)) << text.toStdString();
        EXPECT_EQ(error.code(), 10001);
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Invalid HTTP Body: ") + text);
    }
}

TEST(VLFlattrFeedAttributesTest, ValidationAsksForUserNameAndURLOnlyWhileTheFeedUsesFlattr)
{
    const auto feed = VLLibraryObject::create<VLFeed>();
    VLFlattrFeedAttributes &attributes = *feed->flattrAttributes();
    // Nothing has been filled in yet, but with the extension off that is no error.
    EXPECT_TRUE(attributes.validate());
    feed->setUseFlattrExtension(true);
    EXPECT_FALSE(attributes.validate());
    // The errors are those of the validate() call just made, looked up by the name of the property
    // they concern.
    EXPECT_EQ(
        VLValidation::errorForKey(attributes.errors(), QStringLiteral("userName")).localizedDescription(),
        QStringLiteral("No Flattr Username specified."));
    EXPECT_EQ(VLValidation::errorForKey(attributes.errors(), QStringLiteral("URL")).localizedFailureReason(),
              QStringLiteral("Enter the Flattr URL of the thing."));
    EXPECT_EQ(VLValidation::errorForKey(attributes.errors(), QStringLiteral("URL")).domain(),
              QStringLiteral("VLFlattrErrorDomain"));

    // The setters are undoable under their names.
    VLUndoManager &undoManager = *VLLibraryManager::undoManager();
    // Starts from an empty stack, so the action names read below can only come from the setters
    // that follow.
    undoManager.removeAllActions();
    attributes.setUserName(QStringLiteral("someone"));
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Set Flattr Username"));
    attributes.setHidden(true);
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Set Hidden"));
    // One step takes back the latest edit, the hidden flag, which was false before.
    undoManager.undo();
    EXPECT_FALSE(attributes.hidden());
    // The manager outlives this test, so edits left on it would still be there for the tests that
    // follow.
    undoManager.removeAllActions();
}

TEST(VLFlattrFeedAttributesTest, AFeedWrittenAndReadBackKeepsItsPaymentLink)
{
    const auto feed = VLLibraryObject::create<VLFeed>();
    feed->setTitle(QStringLiteral("Show"));
    feed->setUseFlattrExtension(true);
    feed->flattrAttributes()->setUserName(QStringLiteral("someone"));
    feed->flattrAttributes()->setURL(QUrl(QStringLiteral("https://example.com/show")));
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/feed.xml");
    ASSERT_TRUE(VLFeedXMLWriter::writeXMLToFile(*feed, path, nullptr));
    // An empty complaint means that xmllint accepted the file.
    EXPECT_EQ(VLTest::xmllintComplaint(path), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    const auto read = VLLibraryObject::create<VLFeed>();
    ASSERT_TRUE(VLFeedXMLReader::readFromData(*read, file.readAll(), nullptr));
    // Nothing in the test turns the extension on for this second feed; finding the payment link
    // while reading does.
    EXPECT_TRUE(read->useFlattrExtension());
    EXPECT_EQ(read->flattrAttributes()->userName(), QStringLiteral("someone"));
    EXPECT_EQ(read->flattrAttributes()->URL(), QUrl(QStringLiteral("https://example.com/show")));
    VLLibraryManager::undoManager()->removeAllActions();
}

// The lookup of the lists, on a list of its own.
class VLTestFlattrChoice : public VLFlattrChoice
{
public:
    using VLFlattrChoice::choiceWithIdentifier;
    using VLFlattrChoice::VLFlattrChoice;
};

TEST(VLFlattrFeedAttributesTest, TheLaterOfTwoEqualIdentifiersWins)
{
    // The two choices share an identifier and differ in their text, so the text tells which of
    // them was found.
    const QList<std::shared_ptr<const VLTestFlattrChoice>> choices = {
        std::make_shared<const VLTestFlattrChoice>(QStringLiteral("en"), QStringLiteral("first"), QString()),
        std::make_shared<const VLTestFlattrChoice>(QStringLiteral("en"), QStringLiteral("second"), QString()),
    };
    EXPECT_EQ(VLTestFlattrChoice::choiceWithIdentifier(choices, QStringLiteral("en"))->text(),
              QStringLiteral("second"));
    // Identifiers are compared with their case, and one that is not in the list gives null.
    EXPECT_EQ(VLTestFlattrChoice::choiceWithIdentifier(choices, QStringLiteral("EN")), nullptr);
    EXPECT_FALSE(VLFlattrLanguage::allLanguages().isEmpty());
    EXPECT_EQ(VLFlattrCategory::allCategories().first()->identifier(), QStringLiteral("text"));
}

} // namespace
