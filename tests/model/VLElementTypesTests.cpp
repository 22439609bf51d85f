/*
 * Checks the small elements that hang on a feed: category, cloud, image and stylesheet. The first
 * half works on loose elements and covers copying, emptiness, reading from XML, writing back and
 * validation, mostly through tables of cases. The second half loads a feed with a file of its own
 * and follows a setter through its side effects: an undo step, a rewritten file and, for a
 * category name, a notification. An element's back reference to its feed decides whether a change
 * is saved, and its undo manager decides where the change can be undone.
 */
#include "VLLibraryTestFixture.h"

#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedCloud.h"
#include "model/VLFeedImage.h"
#include "model/VLLibraryManager.h"
#include "model/VLXMLStylesheet.h"
#include "platform/VLUndoManager.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

// The element made from the text, as the only child of a parsed "channel" (in root).
VLTest::ParsedXML parsedElement(const QByteArray &xml)
{
    VLTest::ParsedXML parsed = VLTest::parsedXML("<channel>" + xml + "</channel>");
    parsed.root = parsed.root.childElements().value(0);
    return parsed;
}

// What the element writes into an empty "channel", without the XML declaration.
template <typename T> QByteArray writtenElement(const T &object)
{
    VLXMLWriter document(false);
    VLXMLWriterElement channel = document.startRootElement(QStringLiteral("channel"));
    object.writeToElement(channel);
    const QByteArray data = document.finishedData();
    // Cutting at the opening tag drops the declaration, and trimming drops the line end after the
    // root. If the tag is not found, for example because an empty channel is written as one
    // self-closed tag, indexOf gives -1 and the whole document comes back, so the comparison fails
    // visibly.
    return data.mid(data.indexOf("<channel>")).trimmed();
}

// Checks the error stored for one field. The code 10001 is the same for all the elements, so the
// domain and the texts tell the errors apart.
void expectError(const VLValidationErrors &errors, const QString &key, const QString &domain,
                 const QString &description, const QString &failureReason)
{
    // Adds the key to failure messages, as several calls in one test fail on the same lines below.
    SCOPED_TRACE(key.toStdString());
    const VLError error = VLValidation::errorForKey(errors, key);
    EXPECT_EQ(error.domain(), domain);
    EXPECT_EQ(error.code(), 10001);
    EXPECT_EQ(error.localizedDescription(), description);
    EXPECT_EQ(error.localizedFailureReason(), failureReason);
}

class VLElementTypesTest : public ::testing::Test
{
protected:
    // Only the back reference is under test: the feed is never asked for anything.
    std::shared_ptr<VLFeed> m_feed = VLLibraryObject::create<VLFeed>();
};

TEST_F(VLElementTypesTest, CopiesTakeEveryValueButNotTheFeed)
{
    VLFeedCloud cloud;
    cloud.setDomain(QStringLiteral("rpc.example.com"));
    cloud.setPort(80);
    cloud.setPath(QStringLiteral("/RPC2"));
    cloud.setRegisterProcedure(QStringLiteral("pleaseNotify"));
    cloud.setProtocol(QStringLiteral("xml-rpc"));
    // The element is given a plain pointer. The feed stays alive through the fixture member, which
    // outlives the locals of a test.
    cloud.setFeed(m_feed.get());
    const auto cloudCopy = cloud.copy();
    EXPECT_EQ(cloudCopy->domain(), QStringLiteral("rpc.example.com"));
    EXPECT_EQ(cloudCopy->port(), 80);
    EXPECT_EQ(cloudCopy->path(), QStringLiteral("/RPC2"));
    EXPECT_EQ(cloudCopy->registerProcedure(), QStringLiteral("pleaseNotify"));
    EXPECT_EQ(cloudCopy->protocol(), QStringLiteral("xml-rpc"));
    // A copy belongs to no feed. An element with a feed rewrites the feed's file when it is
    // changed, so a copy that kept the reference could save a feed it is not part of.
    EXPECT_EQ(cloudCopy->feed(), nullptr);
    EXPECT_EQ(cloud.feed(), m_feed.get());

    VLFeedImage image;
    image.setUrl(QUrl(QStringLiteral("https://example.com/logo.png")));
    image.setTitle(QStringLiteral("Logo"));
    image.setLink(QUrl(QStringLiteral("https://example.com/")));
    image.setWidth(144);
    image.setHeight(40);
    image.setDescriptionText(QStringLiteral("The show's logo"));
    image.setFeed(m_feed.get());
    const auto imageCopy = image.copy();
    EXPECT_EQ(imageCopy->url(), image.url());
    EXPECT_EQ(imageCopy->title(), QStringLiteral("Logo"));
    EXPECT_EQ(imageCopy->link(), image.link());
    EXPECT_EQ(imageCopy->width(), 144);
    EXPECT_EQ(imageCopy->height(), 40);
    EXPECT_EQ(imageCopy->descriptionText(), QStringLiteral("The show's logo"));
    EXPECT_EQ(imageCopy->feed(), nullptr);
    EXPECT_EQ(image.feed(), m_feed.get());

    // Declared before the category that will point to it, so it is destroyed after the category.
    VLUndoManager editorUndoManager;
    const auto category = VLCategory::categoryWithName(QStringLiteral("Tech"), QStringLiteral("dmoz"));
    category->setFeed(m_feed.get());
    category->setUndoManager(&editorUndoManager);
    const auto categoryCopy = category->copy();
    EXPECT_EQ(categoryCopy->name(), QStringLiteral("Tech"));
    EXPECT_EQ(categoryCopy->domain(), QStringLiteral("dmoz"));
    // The identifier stands for the object and not for its values, so the copy gets a new one.
    EXPECT_NE(categoryCopy->identifier(), category->identifier());
    EXPECT_EQ(categoryCopy->feed(), nullptr);
    // The copy starts on the application's undo manager; it does not follow its source into the
    // editor's.
    EXPECT_EQ(categoryCopy->undoManager(), VLLibraryManager::undoManager());
    EXPECT_EQ(category->feed(), m_feed.get());
    EXPECT_EQ(category->undoManager(), &editorUndoManager);

    // The URL's extension suggests CSS; the copy keeps the type the source was given afterwards.
    VLXMLStylesheet stylesheet;
    stylesheet.setURL(QUrl(QStringLiteral("https://example.com/feed.css")));
    stylesheet.setType(VLXMLStylesheet::XSLType);
    stylesheet.setMedia(6);
    stylesheet.setFeed(m_feed.get());
    const auto stylesheetCopy = stylesheet.copy();
    EXPECT_EQ(stylesheetCopy->URL(), stylesheet.URL());
    EXPECT_EQ(stylesheetCopy->type(), VLXMLStylesheet::XSLType);
    EXPECT_EQ(stylesheetCopy->media(), 6);
    EXPECT_NE(stylesheetCopy->identifier(), stylesheet.identifier());
    EXPECT_EQ(stylesheetCopy->feed(), nullptr);
    EXPECT_EQ(stylesheet.feed(), m_feed.get());
}

TEST_F(VLElementTypesTest, NewIdentifiersAreUpperCaseUUIDs)
{
    const VLCategory category;
    const VLXMLStylesheet stylesheet;
    for (const QString &identifier : {category.identifier(), stylesheet.identifier()}) {
        // 36 characters are 32 hexadecimal digits and 4 hyphens, so the braces that QUuid adds by
        // default must be absent.
        EXPECT_EQ(identifier.size(), 36) << identifier.toStdString();
        EXPECT_EQ(identifier, identifier.toUpper());
    }
    EXPECT_NE(category.identifier(), VLCategory().identifier());
}

TEST_F(VLElementTypesTest, AnySingleFieldMakesAnElementNonEmpty)
{
    // Each case sets one field of a new object and answers isEmpty(). A field forgotten in the
    // emptiness check is then named in the failure message instead of being hidden by other
    // fields.
    struct Case
    {
        const char *name;
        std::function<bool()> isEmptyAfterSetting;
    };
    const Case cases[] = {
        {"cloud domain",
         [] {
             VLFeedCloud c;
             c.setDomain(QStringLiteral("d"));
             return c.isEmpty();
         }},
        {"cloud port",
         [] {
             VLFeedCloud c;
             c.setPort(5337);
             return c.isEmpty();
         }},
        {"cloud path",
         [] {
             VLFeedCloud c;
             c.setPath(QStringLiteral("/"));
             return c.isEmpty();
         }},
        {"cloud procedure",
         [] {
             VLFeedCloud c;
             c.setRegisterProcedure(QStringLiteral("p"));
             return c.isEmpty();
         }},
        {"cloud protocol",
         [] {
             VLFeedCloud c;
             c.setProtocol(QStringLiteral("soap"));
             return c.isEmpty();
         }},
        {"image url",
         [] {
             VLFeedImage i;
             i.setUrl(QUrl(QStringLiteral("https://e.com/a.png")));
             return i.isEmpty();
         }},
        {"image title",
         [] {
             VLFeedImage i;
             i.setTitle(QStringLiteral("t"));
             return i.isEmpty();
         }},
        {"image link",
         [] {
             VLFeedImage i;
             i.setLink(QUrl(QStringLiteral("https://e.com/")));
             return i.isEmpty();
         }},
        {"image width",
         [] {
             VLFeedImage i;
             // The smallest positive size is enough to count as set.
             i.setWidth(1);
             return i.isEmpty();
         }},
        {"image height",
         [] {
             VLFeedImage i;
             i.setHeight(1);
             return i.isEmpty();
         }},
        {"image description",
         [] {
             VLFeedImage i;
             i.setDescriptionText(QStringLiteral("d"));
             return i.isEmpty();
         }},
        {"category name",
         [] {
             VLCategory c;
             c.setName(QStringLiteral("n"));
             return c.isEmpty();
         }},
        {"category domain",
         [] {
             VLCategory c;
             c.setDomain(QStringLiteral("d"));
             return c.isEmpty();
         }},
        {"stylesheet URL",
         [] {
             VLXMLStylesheet s;
             s.setURL(QUrl(QStringLiteral("https://e.com/s")));
             return s.isEmpty();
         }},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(c.isEmptyAfterSetting()) << c.name;

    // The counterpart to the table: objects nobody has touched are empty, so the answers above
    // come from the one field that was set.
    EXPECT_TRUE(VLFeedCloud().isEmpty());
    EXPECT_TRUE(VLFeedImage().isEmpty());
    EXPECT_TRUE(VLCategory().isEmpty());
    // Type and media alone describe no stylesheet.
    VLXMLStylesheet withoutURL;
    withoutURL.setType(VLXMLStylesheet::XSLType);
    withoutURL.setMedia(3);
    EXPECT_TRUE(withoutURL.isEmpty());
}

TEST_F(VLElementTypesTest, StylesheetURLSetsTheTypeOnlyForCSSAndXSL)
{
    const struct
    {
        const char *url;
        // Where the extension should decide, the type before is the opposite of the expected one,
        // so that a change can be seen. For "feed.CSS" it is XSL and stays XSL: the extension is
        // compared with its case. A query such as "?v=2" is not part of the extension, and an
        // unknown or missing extension leaves the type alone.
        qint32 typeBefore;
        qint32 typeAfter;
    } cases[] = {
        {"https://example.com/feed.xsl", VLXMLStylesheet::CSSType, VLXMLStylesheet::XSLType},
        {"https://example.com/feed.css", VLXMLStylesheet::XSLType, VLXMLStylesheet::CSSType},
        {"https://example.com/feed.xsl?v=2", VLXMLStylesheet::CSSType, VLXMLStylesheet::XSLType},
        {"https://example.com/feed.CSS", VLXMLStylesheet::XSLType, VLXMLStylesheet::XSLType},
        {"https://example.com/feed.xml", VLXMLStylesheet::XSLType, VLXMLStylesheet::XSLType},
        {"https://example.com/style", VLXMLStylesheet::XSLType, VLXMLStylesheet::XSLType},
    };
    for (const auto &c : cases) {
        VLXMLStylesheet stylesheet;
        // The type has to be set before the URL, because setting the URL is what may replace it.
        stylesheet.setType(c.typeBefore);
        stylesheet.setURL(QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(stylesheet.type(), c.typeAfter) << c.url;
    }
    // A new stylesheet starts with media 0, the index of "all".
    EXPECT_EQ(VLXMLStylesheet().media(), 0);
}

TEST_F(VLElementTypesTest, CategoriesReadTheirTextUntrimmedAndNeedOne)
{
    const struct
    {
        const char *xml;
        // An element without text makes no category, even if it has a domain attribute.
        bool makesCategory;
        // Surrounding spaces and line ends belong to the name, entities are resolved, and markup
        // inside CDATA stays plain text.
        const char *name;
        const char *domain;
    } cases[] = {
        {R"(<category domain="http://www.dmoz.org">Top/News</category>)", true, "Top/News",
         "http://www.dmoz.org"},
        {"<category>  Tech &amp; Science\n</category>", true, "  Tech & Science\n", nullptr},
        {"<category><![CDATA[<b>Bold</b>]]></category>", true, "<b>Bold</b>", nullptr},
        {"<category/>", false, nullptr, nullptr},
        {R"(<category domain="dmoz"></category>)", false, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xml);
        const VLTest::ParsedXML parsed = parsedElement(c.xml);
        const std::shared_ptr<VLCategory> category = VLCategory::categoryWithElement(parsed.root);
        ASSERT_EQ(category != nullptr, c.makesCategory);
        // Rows that make no category have nothing more to check, and going on would dereference
        // null.
        if (!category)
            continue;
        EXPECT_EQ(category->name(), QString::fromUtf8(c.name));
        EXPECT_EQ(category->domain(), QString::fromUtf8(c.domain));
        // Qt compares a null string as equal to an empty one, so the line above cannot tell a
        // missing domain from an empty one. This check does: without the attribute the domain has
        // to be null.
        EXPECT_EQ(category->domain().isNull(), c.domain == nullptr);
    }
}

TEST_F(VLElementTypesTest, CategoriesWriteTheDomainOnlyWhenSet)
{
    // The ampersand is escaped on writing, which mirrors the reading test, where "&amp;" becomes
    // "&".
    EXPECT_EQ(writtenElement(*VLCategory::categoryWithName(QStringLiteral("A & B"), QStringLiteral("dmoz"))),
              QByteArray(R"(<channel><category domain="dmoz">A &amp; B</category></channel>)"));
    EXPECT_EQ(writtenElement(*VLCategory::categoryWithName(QStringLiteral("Tech"), QString())),
              QByteArray("<channel><category>Tech</category></channel>"));
    // A domain that is empty but not null counts as not set, so no empty attribute is written.
    EXPECT_EQ(writtenElement(*VLCategory::categoryWithName(QStringLiteral("Tech"), QStringLiteral(""))),
              QByteArray("<channel><category>Tech</category></channel>"));
}

TEST_F(VLElementTypesTest, CloudsReadFiveAttributesAndWriteThemInOrder)
{
    // The attributes stand here in the reverse of the order in which they are written. The output
    // below starts with the domain, so its order comes from the writer and not from the source.
    const VLTest::ParsedXML full = parsedElement(
        R"(<cloud protocol="xml-rpc" registerProcedure="pleaseNotify" path="/RPC2" port="80" domain="rpc.sys.com"/>)");
    const std::shared_ptr<VLFeedCloud> cloud = VLFeedCloud::feedCloudWithElement(full.root);
    EXPECT_EQ(cloud->domain(), QStringLiteral("rpc.sys.com"));
    EXPECT_EQ(cloud->port(), 80);
    EXPECT_EQ(cloud->path(), QStringLiteral("/RPC2"));
    EXPECT_EQ(cloud->registerProcedure(), QStringLiteral("pleaseNotify"));
    EXPECT_EQ(cloud->protocol(), QStringLiteral("xml-rpc"));
    EXPECT_TRUE(cloud->isValid(nullptr));
    EXPECT_EQ(writtenElement(*cloud),
              QByteArray(R"(<channel><cloud domain="rpc.sys.com" port="80" path="/RPC2" )"
                         R"(registerProcedure="pleaseNotify" protocol="xml-rpc"/></channel>)"));

    // A port that is no number, or none at all, is not set.
    for (const char *xml : {R"(<cloud port="eighty"/>)", R"(<cloud port="80x"/>)", "<cloud/>"}) {
        // The whole text must be a number: "80x" gives 0 and not 80. Unlike a category, a cloud is
        // made even from an element with no attributes, and with port 0 it counts as empty.
        const VLTest::ParsedXML parsed = parsedElement(xml);
        const std::shared_ptr<VLFeedCloud> read = VLFeedCloud::feedCloudWithElement(parsed.root);
        ASSERT_TRUE(read) << xml;
        EXPECT_EQ(read->port(), 0) << xml;
        EXPECT_TRUE(read->isEmpty()) << xml;
    }

    cloud->setNilValueForKey(QStringLiteral("domain"));
    EXPECT_EQ(cloud->domain(), QStringLiteral("rpc.sys.com"));
    cloud->setNilValueForKey(QStringLiteral("port"));
    EXPECT_EQ(cloud->port(), 0);
}

TEST_F(VLElementTypesTest, ValidationReportsEveryFaultyFieldWithItsTexts)
{
    // With a domain but no name the category is not empty, yet it is not valid either; the two
    // questions are separate.
    const auto category = VLCategory::categoryWithName(QString(), QStringLiteral("dmoz"));
    VLValidationErrors categoryErrors;
    EXPECT_FALSE(category->isEmpty());
    EXPECT_FALSE(category->isValid(&categoryErrors));
    // The error map is optional, and the answer is the same without it.
    EXPECT_FALSE(category->isValid(nullptr));
    EXPECT_EQ(categoryErrors.keys(), QStringList{QStringLiteral("name")});
    expectError(categoryErrors, QStringLiteral("name"), QStringLiteral("Category"),
                QStringLiteral("Category name is empty."), QStringLiteral("Enter a name for the category."));
    VLValidationErrors none;
    EXPECT_TRUE(VLCategory::categoryWithName(QStringLiteral("Tech"), QString())->isValid(&none));
    EXPECT_TRUE(none.isEmpty());

    const auto cloud = std::make_shared<VLFeedCloud>();
    cloud->setProtocol(QStringLiteral("soap"));
    VLValidationErrors cloudErrors;
    EXPECT_FALSE(cloud->isValid(&cloudErrors));
    EXPECT_FALSE(cloud->isValid(nullptr));
    // All missing fields are reported in one call, not just the first. Only the protocol is set,
    // so four of the five fields have an error, the port among them because 0 means not specified.
    EXPECT_EQ(cloudErrors.size(), 4);
    const QString cloudDomain = QStringLiteral("Feed Cloud");
    expectError(
        cloudErrors, QStringLiteral("domain"), cloudDomain, QStringLiteral("Cloud Domain is empty."),
        QStringLiteral("Enter a domain for the cloud or remove the contents of the other cloud fields."));
    expectError(
        cloudErrors, QStringLiteral("port"), cloudDomain, QStringLiteral("Cloud Port not specified."),
        QStringLiteral("Enter a port for the cloud or remove the contents of the other cloud fields."));
    expectError(
        cloudErrors, QStringLiteral("path"), cloudDomain, QStringLiteral("Cloud Path is empty."),
        QStringLiteral("Enter a path for the cloud or remove the contents of the other cloud fields."));
    expectError(
        cloudErrors, QStringLiteral("registerProcedure"), cloudDomain,
        QStringLiteral("Cloud Procedure is empty."),
        QStringLiteral("Enter a procedure for the cloud or remove the contents of the other cloud fields."));
    // Now the other way round: the protocol is cleared and the four other fields are filled.
    cloud->setProtocol(QString());
    VLValidationErrors protocolErrors;
    cloud->setDomain(QStringLiteral("d"));
    // Only 0 stands for a missing port, so -1 brings no error and the protocol is the single key
    // reported.
    cloud->setPort(-1);
    cloud->setPath(QStringLiteral("/"));
    cloud->setRegisterProcedure(QStringLiteral("p"));
    // A new map is used, so the four errors from before cannot mix with this result.
    EXPECT_FALSE(cloud->isValid(&protocolErrors));
    EXPECT_EQ(protocolErrors.keys(), QStringList{QStringLiteral("protocol")});
    expectError(
        protocolErrors, QStringLiteral("protocol"), cloudDomain, QStringLiteral("Cloud Protocol is empty."),
        QStringLiteral("Choose a protocol for the cloud or remove the contents of the other cloud fields."));

    VLXMLStylesheet stylesheet;
    VLValidationErrors stylesheetErrors;
    EXPECT_FALSE(stylesheet.isValid(&stylesheetErrors));
    expectError(stylesheetErrors, QStringLiteral("URL"), QStringLiteral("Stylesheet"),
                QStringLiteral("Stylesheet has no URL."), QStringLiteral("Enter a URL for the stylesheet."));
    // A relative URL is enough to be valid; neither a scheme nor a host is asked for.
    stylesheet.setURL(QUrl(QStringLiteral("feed.css")));
    EXPECT_TRUE(stylesheet.isValid(nullptr));
}

TEST_F(VLElementTypesTest, CategoryFieldsAreCleanedAndAnEmptyNameRefused)
{
    const struct
    {
        // Line ends and control characters are removed and not replaced by spaces, so
        // "News\nand\r\nViews" closes up to "NewsandViews".
        const char16_t *proposed;
        const char16_t *cleaned;
    } cases[] = {
        {u"News\nand\r\nViews", u"NewsandViews"},
        {u"Tab\there\u0007", u"Tabhere"},
        {u"Plain", u"Plain"},
    };
    for (const auto &c : cases) {
        // Validation cleans the string in place, so the name and the domain each start from their
        // own copy of the proposed text.
        QString name = QString::fromUtf16(c.proposed);
        VLError error;
        EXPECT_TRUE(VLCategory::validateName(name, &error));
        EXPECT_EQ(name, QString::fromUtf16(c.cleaned));
        EXPECT_TRUE(error.isNull());
        QString domain = QString::fromUtf16(c.proposed);
        EXPECT_TRUE(VLCategory::validateDomain(domain, nullptr));
        EXPECT_EQ(domain, QString::fromUtf16(c.cleaned));
    }

    // The second text is not empty to begin with. Its line feed, carriage return and line
    // separator U+2028 are all removed, and the name is refused for what is left. The check
    // therefore has to come after the cleaning.
    for (const QString &empty : {QString(), QStringLiteral("\n\r\u2028")}) {
        QString name = empty;
        VLError error;
        EXPECT_FALSE(VLCategory::validateName(name, &error));
        EXPECT_FALSE(VLCategory::validateName(name, nullptr));
        EXPECT_EQ(error.domain(), QStringLiteral("Category"));
        EXPECT_EQ(error.code(), 10001);
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("No category name specified."));
        EXPECT_EQ(error.userInfo().size(), 1);
        QString domain = empty;
        // The same text passes as a domain, because a category does not need one.
        EXPECT_TRUE(VLCategory::validateDomain(domain, &error));
    }
}

TEST_F(VLElementTypesTest, MediaNamesAreListedExactly)
{
    const struct
    {
        QString name;
        // The value is an index into the list of media names, and -1 means not listed. Names are
        // compared with their case, so "Screen" is not "screen".
        qint32 media;
    } cases[] = {
        {QStringLiteral("all"), 0},     {QStringLiteral("screen"), 1},
        {QStringLiteral("print"), 6},   {QStringLiteral("speech"), 9},
        {QStringLiteral("Screen"), -1}, {QStringLiteral("aural"), -1},
        {QStringLiteral(""), -1},       {QString(), -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VLXMLStylesheet::mediaFromString(c.name), c.media) << c.name.toStdString();

    VLXMLStylesheet stylesheet;
    // Indexes outside the list fall back to "all" instead of reading past its ends; the highest
    // one seen above is 9 for "speech".
    for (const qint32 media : {-1, 10, 1000}) {
        stylesheet.setMedia(media);
        EXPECT_EQ(stylesheet.mediaString(), QStringLiteral("all")) << media;
    }
    stylesheet.setMedia(8);
    EXPECT_EQ(stylesheet.mediaString(), QStringLiteral("embossed"));
}

TEST_F(VLElementTypesTest, StylesheetInstructionsAreReadByTheirPseudoAttributes)
{
    const struct
    {
        const char16_t *text;
        // A stylesheet needs an href with a value. Without one, or with an empty one, the answer
        // is null whatever the other pseudo-attributes say.
        bool makesStylesheet;
        const char *URL;
        // With no type given, the extension decides, and without a telling extension the type
        // stays CSS, as for "style.php". If href is repeated the last one wins, so "second.xsl"
        // also brings the type XSL.
        qint32 type;
        // Media that is absent and media that is not listed both read as -1, not as 0 for "all".
        qint32 media;
    } cases[] = {
        {uR"(type="text/css" href="https://example.com/feed.css" media="all")", true,
         "https://example.com/feed.css", VLXMLStylesheet::CSSType, 0},
        {uR"(type='text/xsl' href='feed.xsl' media='print')", true, "feed.xsl", VLXMLStylesheet::XSLType, 6},
        // The type read wins over the one the extension suggests; any type but CSS is XSL.
        {uR"(href="feed.css" type="application/xslt+xml")", true, "feed.css", VLXMLStylesheet::XSLType, -1},
        {uR"(href="feed.xsl")", true, "feed.xsl", VLXMLStylesheet::XSLType, -1},
        {uR"(href="style.php")", true, "style.php", VLXMLStylesheet::CSSType, -1},
        {uR"(  href="a.css"  media="Screen"  )", true, "a.css", VLXMLStylesheet::CSSType, -1},
        {uR"(href="a.css" media="a b")", true, "a.css", VLXMLStylesheet::CSSType, -1},
        // A query string keeps its own "=" and "&".
        {uR"(href="https://example.com/s.xsl?theme=dark&v=2")", true,
         "https://example.com/s.xsl?theme=dark&v=2", VLXMLStylesheet::XSLType, -1},
        // Pseudo-attributes on lines of their own.
        {u"type=\"text/css\"\n\thref=\"feed.css\"\r\n media=\"screen\"", true, "feed.css",
         VLXMLStylesheet::CSSType, 1},
        {uR"(href="first.css" href="second.xsl")", true, "second.xsl", VLXMLStylesheet::XSLType, -1},
        // Not a URL: a stylesheet without one, which counts as empty.
        {uR"(href="http://exa<mple.com/a.css")", true, "", VLXMLStylesheet::CSSType, -1},
        {uR"(type="text/css" media="all")", false, nullptr, 0, 0},
        {uR"(type="text/css" href="")", false, nullptr, 0, 0},
        {uR"(href)", false, nullptr, 0, 0},
        {u"", false, nullptr, 0, 0},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const auto stylesheet = VLXMLStylesheet::stylesheetFromNode(
            VLXMLProcessingInstruction{QStringLiteral("xml-stylesheet"), text});
        ASSERT_EQ(stylesheet != nullptr, c.makesStylesheet);
        if (!stylesheet)
            continue;
        // The fully encoded form is compared, so percent-encoded characters are not decoded for
        // display first.
        EXPECT_EQ(stylesheet->URL().toString(QUrl::FullyEncoded), QString::fromUtf8(c.URL));
        // An empty URL text in the table marks the row whose href is no URL. Rows that make no
        // stylesheet hold a null pointer here, so this line must stay behind the check above that
        // skips them.
        EXPECT_EQ(stylesheet->isEmpty(), *c.URL == '\0');
        EXPECT_EQ(stylesheet->type(), c.type);
        EXPECT_EQ(stylesheet->media(), c.media);
        EXPECT_EQ(stylesheet->feed(), nullptr);
    }
}

TEST_F(VLElementTypesTest, StylesheetsRoundTripThroughAFileInListOrder)
{
    const struct
    {
        const char *URL;
        qint32 type;
        qint32 media;
        // Differs from the value set only for -1: it is written as "all", and "all" reads back as
        // 0.
        qint32 mediaReadBack;
    } sheets[] = {
        {"https://example.com/feed.xsl?a=1&b=2", VLXMLStylesheet::XSLType, 6, 6},
        {"/styles/feed.css", VLXMLStylesheet::CSSType, 0, 0},
        // Unlisted media is written as "all"; any type but CSS as XSL.
        {"https://example.com/a.css", 7, -1, 0},
        // Characters that would end the value or the instruction are escaped.
        {"https://example.com/x%22y%3F%3E.css", VLXMLStylesheet::XSLType, 9, 9},
    };
    VLXMLWriter document(false);
    for (const auto &sheet : sheets) {
        VLXMLStylesheet stylesheet;
        // Strict mode takes the URL as it stands, without the repairs of Qt's tolerant mode, so
        // the text read back can be compared with the table.
        stylesheet.setURL(QUrl(QString::fromUtf8(sheet.URL), QUrl::StrictMode));
        // Set after the URL, whose extension would otherwise replace it: the third sheet ends in
        // ".css" but must keep type 7 to show that it is written as XSL.
        stylesheet.setType(sheet.type);
        stylesheet.setMedia(sheet.media);
        stylesheet.writeToDocument(document);
    }
    // The root is started after the instructions because they belong in front of it; a stylesheet
    // instruction is only valid in the prolog of a document.
    document.startRootElement(QStringLiteral("rss"));
    const QByteArray data = document.finishedData();
    // The "&" in the address stays as it is, since entities are not expanded inside a processing
    // instruction.
    EXPECT_TRUE(
        data.contains(R"(<?xml-stylesheet type="text/xsl" href="https://example.com/feed.xsl?a=1&b=2" )"
                      R"(media="print"?>)"))
        << data.toStdString();
    EXPECT_TRUE(data.contains(R"(<?xml-stylesheet type="text/css" href="/styles/feed.css" media="all"?>)"))
        << data.toStdString();
    // The last instruction ends before the root begins, so none of them was written inside or
    // after it.
    EXPECT_LT(data.lastIndexOf("?>"), data.indexOf("<rss"));

    VLError error;
    const std::optional<VLXMLDocument> parsed = VLXMLDocument::documentWithData(data, &error);
    ASSERT_TRUE(parsed) << error.toString().toStdString();
    const QList<VLXMLProcessingInstruction> instructions = parsed->processingInstructions();
    // Equal counts must be certain before the loop, which uses the same index for the instructions
    // and the table. Matching by index also proves that the order was kept.
    ASSERT_EQ(instructions.size(), qsizetype(std::size(sheets)));
    for (qsizetype index = 0; index < instructions.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(instructions.at(index).name, QStringLiteral("xml-stylesheet"));
        const auto stylesheet = VLXMLStylesheet::stylesheetFromNode(instructions.at(index));
        ASSERT_TRUE(stylesheet);
        EXPECT_EQ(stylesheet->URL().toString(QUrl::FullyEncoded), QString::fromUtf8(sheets[index].URL));
        // The type reads back as CSS or XSL only, so the 7 of the third sheet returns as XSL
        // although its URL ends in ".css".
        EXPECT_EQ(stylesheet->type(), sheets[index].type == VLXMLStylesheet::CSSType
                                          ? VLXMLStylesheet::CSSType
                                          : VLXMLStylesheet::XSLType);
        EXPECT_EQ(stylesheet->media(), sheets[index].mediaReadBack);
    }
}

// The channel has no category, cloud or stylesheet, so the elements under test start without
// values from the file.
const QByteArray ElementTypesChannelFile = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0"><channel><title>Morning Show</title><link>https://example.com/morning/</link>
<description>News at dawn</description></channel></rss>
)";

// Elements owned by a loaded feed with a file of its own: their setters are undone on the application's
// undo manager and rewrite the file.
class VLElementSettersTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        // The base class has to be set up first. After it each step needs the one before: the
        // folder goes into the library and the feed into the folder.
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_folder = makeFolder(*m_library, QStringLiteral("A"));
        m_feed = placedFeed(*m_folder, QStringLiteral("show.xml"), ElementTypesChannelFile);
    }

    // Runs the change with the feed file removed; answers whether the change wrote it again.
    bool rewritesFile(const std::function<void()> &change)
    {
        // Removing the file first makes its existence afterwards a proof of writing, without
        // comparing times or contents. The check follows the change directly, so it also requires
        // the setter to save before it returns.
        QFile::remove(m_feed->absoluteFilename());
        change();
        return QFileInfo::exists(m_feed->absoluteFilename());
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_folder;
    std::shared_ptr<VLFeed> m_feed;
};

TEST_F(VLElementSettersTest, ChannelElementSettersAreUndoneAndSaveTheFeed)
{
    const auto category = VLCategory::categoryWithName(QStringLiteral("Tech"), QString());
    // Adding the category to the feed is what ties it to the file; the same object without a feed
    // would save nothing.
    m_feed->addCategory(category);
    const auto stylesheet = std::make_shared<VLXMLStylesheet>();
    m_feed->insertObjectInStylesheetsAtIndex(stylesheet, 0);
    // The feed hands out a cloud object although its file has no cloud element, so its fields can
    // be set directly.
    const std::shared_ptr<VLFeedCloud> cloud = m_feed->cloud();
    // Preparing the elements may leave undo steps of its own, and the test should see only those
    // of the setters.
    undoManager().removeAllActions();

    // Takes all ten values at once, so an undo that misses a value changed along with the named
    // one is noticed, such as the type that follows the URL.
    const auto values = [&] {
        return QVariantList{category->name(),   category->domain(), cloud->domain(),
                            cloud->port(),      cloud->path(),      cloud->registerProcedure(),
                            cloud->protocol(),  stylesheet->URL(),  stylesheet->type(),
                            stylesheet->media()};
    };
    const struct
    {
        const char *actionName;
        std::function<void()> change;
    } cases[] = {
        {"Set Category Name", [&] { category->setName(QStringLiteral("Science")); }},
        {"Set Category Domain", [&] { category->setDomain(QStringLiteral("dmoz")); }},
        {"Set Cloud Domain", [&] { cloud->setDomain(QStringLiteral("rpc.example.com")); }},
        {"Set Cloud Port", [&] { cloud->setPort(5337); }},
        {"Set Cloud Port", [&] { cloud->setNilValueForKey(QStringLiteral("port")); }},
        {"Set Cloud Path", [&] { cloud->setPath(QStringLiteral("/RPC2")); }},
        {"Set Cloud Register Procedure", [&] { cloud->setRegisterProcedure(QStringLiteral("notify")); }},
        {"Set Cloud Protocol", [&] { cloud->setProtocol(QStringLiteral("soap")); }},
        // The type follows the extension in the same step, named after the URL.
        {"Set Stylesheet URL",
         [&] { stylesheet->setURL(QUrl(QStringLiteral("https://example.com/feed.xsl"))); }},
        {"Set Stylesheet URL", [&] { stylesheet->setURL(QUrl(QStringLiteral("https://example.com/feed"))); }},
        {"Set Stylesheet Type", [&] { stylesheet->setType(VLXMLStylesheet::XSLType); }},
        {"Set Stylesheet Media", [&] { stylesheet->setMedia(6); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.actionName);
        // Clearing a port that is already 0 would be no change. The first port case finds 0 and
        // gets 80, changes it to 5337, and its undo brings back 80, which the nil case then
        // clears.
        if (QByteArrayView(c.actionName) == "Set Cloud Port" && cloud->port() == 0)
            cloud->setPort(80);
        // Drops the step that the preparation above may have registered, so that one undo later
        // takes back the change itself.
        undoManager().removeAllActions();
        const QVariantList before = values();

        EXPECT_TRUE(rewritesFile(c.change));
        EXPECT_NE(values(), before);
        EXPECT_EQ(undoManager().undoActionName(), QString::fromUtf8(c.actionName));

        // Undoing is a change as well and has to write the file again, or the file would keep the
        // value that was taken back.
        EXPECT_TRUE(rewritesFile([] { undoManager().undo(); }));
        // One undo must restore everything. For the URL ending in ".xsl" that includes the type,
        // which went from CSS to XSL in the same step.
        EXPECT_EQ(values(), before);
        // The same value again is no change: no undo step, no write.
        undoManager().removeAllActions();
        // Each setter gets the value it already holds. One that did not compare first would write
        // the file and add an undo step.
        EXPECT_FALSE(rewritesFile([&] {
            category->setName(category->name());
            cloud->setPort(cloud->port());
            stylesheet->setURL(stylesheet->URL());
            stylesheet->setMedia(stylesheet->media());
        }));
        EXPECT_FALSE(undoManager().canUndo());
    }
}

TEST_F(VLElementSettersTest, ACategoryNameChangeIsAnnouncedAfterTheSave)
{
    const auto category = VLCategory::categoryWithName(QStringLiteral("Tech"), QString());
    m_feed->addCategory(category);
    undoManager().removeAllActions();
    // Gets one entry for each notification, telling whether the file was there at that moment. The
    // file is removed before the change, so false would mean that the name was announced before it
    // was saved.
    QList<bool> fileExistedAtNotification;
    observe(VLCategoryNameDidChangeNotification, [&](const VLNotification &notification) {
        EXPECT_EQ(notification.object, category.get());
        fileExistedAtNotification.append(QFileInfo::exists(m_feed->absoluteFilename()));
    });

    // Setting the same name again is no change, so it is neither announced nor recorded for undo.
    rewritesFile([&] { category->setName(QStringLiteral("Tech")); });
    EXPECT_TRUE(fileExistedAtNotification.isEmpty());
    EXPECT_FALSE(undoManager().canUndo());

    rewritesFile([&] { category->setName(QStringLiteral("Science")); });
    // The list must hold exactly one entry, so this checks both that the name was announced once
    // and that the file was already written.
    EXPECT_EQ(fileExistedAtNotification, QList<bool>{true});
    category->setDomain(QStringLiteral("dmoz"));
    // A new domain is not announced as a name change, so the count stays at 1.
    EXPECT_EQ(fileExistedAtNotification.size(), 1);
}

TEST_F(VLElementSettersTest, AnItemCategoryIsUndoneInItsEditorAndSavesNothing)
{
    // Declared before the category that points to it, so that it outlives the category at the end
    // of the test.
    VLUndoManager editorUndoManager;
    const auto category = VLCategory::categoryWithName(QStringLiteral("Tech"), QString());
    // The category is never added to the feed and is given the editor's undo manager, so its
    // changes stay inside the editor.
    category->setUndoManager(&editorUndoManager);
    undoManager().removeAllActions();

    // With no feed behind it, the category has no file to write, and the removed feed file stays
    // away.
    EXPECT_FALSE(rewritesFile([&] { category->setName(QStringLiteral("Science")); }));
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_EQ(editorUndoManager.undoActionName(), QStringLiteral("Set Category Name"));
    // The step was registered with the editor's manager alone, so it is this one that brings the
    // old name back.
    editorUndoManager.undo();
    EXPECT_EQ(category->name(), QStringLiteral("Tech"));
}

} // namespace
