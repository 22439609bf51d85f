/*
 * Covers an XML document class from building and serialising to parsing, lookup and namespace
 * renaming. Tests either build a tree through element handles and compare the exact bytes written,
 * or parse literal data and query the result. Helpers write documents to disk for xmllint to
 * judge, parse in strict mode, or plant files whose content must not leak into a document. The
 * tests on hostile input run in strict and repair mode alike, since leniency must not loosen the
 * limits on entity expansion, data size or outside access. A lookup that finds nothing gives an
 * element that tests false, and a missing attribute gives a null string.
 */
#include "VLTestSupport.h"

#include "platform/VLXML.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Puts the data in a file and passes its path to the VLTest function of the same name. Callers
// expect an empty string for a well-formed document, so a failed write returns a message of its
// own and fails the test instead of passing for a clean result.
QString xmllintComplaint(const QByteArray &data)
{
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/document.xml");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QStringLiteral("could not write %1").arg(path);
    // Closing flushes the buffered bytes; without it the file could be read while still
    // incomplete.
    file.close();
    return VLTest::xmllintComplaint(path);
}

// Builds the bulky inputs for the entity tests; a count of zero gives an empty array.
QByteArray repeated(const QByteArray &part, int count)
{
    QByteArray result;
    for (int i = 0; i < count; ++i)
        result += part;
    return result;
}

constexpr VLXMLDocument::ParseMode BothModes[] = {VLXMLDocument::Strict, VLXMLDocument::Repair};

QString modeName(VLXMLDocument::ParseMode mode)
{
    return mode == VLXMLDocument::Strict ? QStringLiteral("strict") : QStringLiteral("repair");
}

// Reports a parse failure with the parser's own message but still returns the empty optional,
// because the fatal ASSERT macros work only in functions returning void. Callers therefore assert
// the result themselves before they dereference it.
std::optional<VLXMLDocument> parsed(const QByteArray &data)
{
    VLError error;
    std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(data, &error);
    EXPECT_TRUE(document) << error.toString().toStdString();
    return document;
}

// The file is closed, and so flushed, when the local QFile goes out of scope on return. One test
// calls this twice and the file name is fixed, so it relies on getting a different folder for each
// call.
QString writeSecretFile(const QByteArray &content)
{
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/secret");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

TEST(VLXMLTests, ABuiltDocumentIsWellFormedAndReadsBackAsBuilt)
{
    // Markup characters, a character outside the BMP, and control characters XML 1.0 does not allow.
    const QString text = QStringLiteral("Tom & Jerry <b>\"live\"</b> \U0001F600\u0001\u000B\uFFFE") +
                         QChar(0xD800) + QStringLiteral(" end") + QChar(0xDC00);
    // Dropped are U+0001, U+000B, U+FFFE and two lone surrogates: the high one is followed by a
    // space and the low one ends the text, so neither has a partner. The proper surrogate pair of
    // U+1F600 stays.
    const QString kept = QStringLiteral("Tom & Jerry <b>\"live\"</b> \U0001F600 end");

    VLXMLDocument document(QStringLiteral("rss"));
    // The element is a handle into the document's tree: what is added through it appears when the
    // document is serialised, with no step to put it back.
    VLXMLElement rss = document.rootElement();
    rss.setAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    // The declaration precedes the atom element that uses the prefix. In the output it also comes
    // before the version attribute, although that was set first.
    rss.declareNamespace(QStringLiteral("atom"), QStringLiteral("http://www.w3.org/2005/Atom"));
    VLXMLElement channel = rss.addElementWithName(QStringLiteral("channel"));
    channel.addElementWithName(QStringLiteral("title"), text);
    VLXMLElement link = channel.addElementWithPrefix(QStringLiteral("atom"), QStringLiteral("link"));
    link.setAttribute(QStringLiteral("href"), QStringLiteral("https://example.com/?a=1&b=\"2\"\u0002"));
    channel.addElementWithName(QStringLiteral("docs"));

    const QByteArray compact = document.XMLData(false);
    // Double quotes are escaped in the attribute but left alone in element text, where they have
    // no special meaning. The U+0002 in the link is gone, and an element without content collapses
    // to the short form.
    EXPECT_EQ(compact,
              QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<rss xmlns:atom=\"http://www.w3.org/2005/Atom\" version=\"2.0\"><channel>"
                         "<title>Tom &amp; Jerry &lt;b&gt;\"live\"&lt;/b&gt; \xF0\x9F\x98\x80 end</title>"
                         "<atom:link href=\"https://example.com/?a=1&amp;b=&quot;2&quot;\"/>"
                         "<docs/></channel></rss>\n"));
    const QByteArray pretty = document.XMLData(true);
    EXPECT_TRUE(
        pretty.contains("<rss xmlns:atom=\"http://www.w3.org/2005/Atom\" version=\"2.0\">\n  <channel>\n"
                        "    <title>"));
    EXPECT_EQ(xmllintComplaint(compact), QString());
    EXPECT_EQ(xmllintComplaint(pretty), QString());

    // Both layouts must read back alike; the line breaks and indents of the pretty one must not
    // show up among the child elements or alter the title.
    for (const QByteArray &data : {compact, pretty}) {
        const std::optional<VLXMLDocument> read = VLXMLDocument::documentWithData(data, nullptr);
        ASSERT_TRUE(read);
        // Asked of the document, the lookup finds the root.
        const VLXMLElement readChannel =
            read->firstChildForName(QStringLiteral("rss")).firstChildForName(QStringLiteral("channel"));
        EXPECT_EQ(readChannel.firstChildForName(QStringLiteral("title")).stringValue(), kept);
        // A prefixed element is found by its qualified name only.
        EXPECT_FALSE(readChannel.firstChildForName(QStringLiteral("link")));
        const VLXMLElement readLink = readChannel.firstChildForName(QStringLiteral("atom:link"));
        ASSERT_TRUE(readLink);
        EXPECT_EQ(readLink.attributeValue(QStringLiteral("href")),
                  QStringLiteral("https://example.com/?a=1&b=\"2\""));
        // Null, not merely empty, tells a missing attribute from one with an empty value.
        EXPECT_TRUE(readLink.attributeValue(QStringLiteral("rel")).isNull());
        QStringList names;
        for (const VLXMLElement &child : readChannel.childElements())
            names.append(child.name());
        EXPECT_EQ(names, QStringList({"title", "atom:link", "docs"}));
    }
    // The document's lookup considers only the root, which is rss; channel lies one level further
    // down and is not searched for.
    EXPECT_FALSE(document.firstChildForName(QStringLiteral("channel")));
}

// Texts are written as UTF-8 of every width, short or long, in elements, attributes and CDATA alike; the
// characters XML does not allow are left out wherever they stand.
TEST(VLXMLTests, TextsOfEveryLengthAndCharacterWidthAreWrittenAsUTF8)
{
    // The first four characters take one, two, three and four bytes in UTF-8. The surrogates stand
    // low before high on purpose: in the other order they would form a valid pair. In the repeated
    // text a high one is followed by the letter a, so no pair arises at the seams either.
    const QString mixed = QStringLiteral("a\u00E9\u20AC\U0001F600\u0001\uFFFF\t") + QChar(0xDC00) + QChar(0xD800);
    const QString mixedKept = QStringLiteral("a\u00E9\u20AC\U0001F600\t");
    const struct
    {
        const char *name;
        QString text;
        QString kept;
    } cases[] = {
        {"empty", QString(), QString()},
        {"one of each width", mixed, mixedKept},
        {"long", mixed.repeated(200), mixedKept.repeated(200)},
        {"long, a pair split by nothing else", QString(QStringLiteral("x")).repeated(300) +
                                                    QStringLiteral("\U0001F600"),
         QString(QStringLiteral("x")).repeated(300) + QStringLiteral("\U0001F600")},
        {"only characters XML does not allow", QStringLiteral("\u0000\u001F\uFFFE"), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VLXMLDocument document(QStringLiteral("root"));
        VLXMLElement root = document.rootElement();
        root.setAttribute(QStringLiteral("value"), c.text);
        root.addElementWithName(QStringLiteral("text"), c.text);
        root.addElementWithName(QStringLiteral("data")).addCDATASection(c.text);
        const QByteArray kept = c.kept.toUtf8();
        // A parser turns a raw tab in an attribute value into a space, so it has to be written as
        // a numeric reference to survive; in element text and CDATA the tab stays as it is. The
        // replacement works on a copy because replace changes the array it is called on.
        const QByteArray attributeText = QByteArray(kept).replace("\t", "&#9;");
        // Text that is empty, or becomes empty once forbidden characters are dropped, leaves a
        // childless element in the short form. An empty CDATA section, by contrast, is still
        // written out.
        const QByteArray textElement = kept.isEmpty() ? QByteArray("<text/>") : "<text>" + kept + "</text>";
        EXPECT_EQ(document.XMLData(false),
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root value=\"" + attributeText + "\">" +
                      textElement + "<data><![CDATA[" + kept + "]]></data></root>\n");
    }
}

TEST(VLXMLTests, HostileDocumentsAreParseErrors)
{
    // Each level repeats the one below ten times, so l9 stands for ten to the ninth copies of a
    // three-letter word: about 3 GB from less than a kilobyte.
    const QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY l0 \"lol\">"
                              "<!ENTITY l1 \"&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;\">"
                              "<!ENTITY l2 \"&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;\">"
                              "<!ENTITY l3 \"&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;\">"
                              "<!ENTITY l4 \"&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;&l3;\">"
                              "<!ENTITY l5 \"&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;&l4;\">"
                              "<!ENTITY l6 \"&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;&l5;\">"
                              "<!ENTITY l7 \"&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;&l6;\">"
                              "<!ENTITY l8 \"&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;&l7;\">"
                              "<!ENTITY l9 \"&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;&l8;\">]><r>&l9;</r>";
    // One large entity referenced many times: small on disk, gigabytes once expanded.
    const QByteArray big = "<!DOCTYPE r [<!ENTITY a \"" + repeated("A", 100000) + "\">]>";
    // 20,000 references to a value of 100,000 characters come to 2 GB of text, from a source of
    // about 180 KB.
    const QByteArray quadraticText = big + "<r>" + repeated("&a;", 20000) + "</r>";
    // The same value in 5,000 attributes comes to 500 MB. No nesting is involved in either case,
    // so a limit on entity depth alone would not catch them.
    const QByteArray quadraticAttributes = big + "<r>" + repeated("<e v=\"&a;\"/>", 5000) + "</r>";

    const struct
    {
        const char *what;
        QByteArray data;
        // False marks plain syntax faults, which repair mode has to turn into a document. Inputs
        // with no element to recover, and those that blow up through entities, stay refused in
        // both modes.
        bool refusedWhenRepairing;
    } cases[] = {
        {"empty", "", true},
        {"no element", "just text", true},
        {"not well-formed", "<rss><channel><title>x</channel></rss>", false},
        {"text after the root", "<rss/>junk", false},
        {"undefined entity", "<rss>&undefined;</rss>", false},
        {"billion laughs", laughs, true},
        {"quadratic blowup in text", quadraticText, true},
        {"quadratic blowup in attributes", quadraticAttributes, true},
    };
    for (const VLXMLDocument::ParseMode mode : BothModes) {
        for (const auto &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(modeName(mode), c.what).toStdString());
            // Only the fact that a document comes back is checked here; the error checks below
            // apply to refusals.
            if (mode == VLXMLDocument::Repair && !c.refusedWhenRepairing) {
                EXPECT_TRUE(VLXMLDocument::documentWithData(c.data, mode, nullptr));
                continue;
            }
            VLError error;
            EXPECT_FALSE(VLXMLDocument::documentWithData(c.data, mode, &error));
            // A refusal must carry the class's own domain, a code other than zero and a reason
            // that can be shown.
            EXPECT_EQ(error.domain(), VLXMLDocument::ErrorDomain);
            EXPECT_NE(error.code(), 0);
            EXPECT_FALSE(error.localizedFailureReason().isEmpty());
        }

        // Entities that expand moderately are ordinary XML.
        const std::optional<VLXMLDocument> modest = VLXMLDocument::documentWithData(
            "<!DOCTYPE r [<!ENTITY who \"Velmor\">]><r>by &who; and &who;</r>", mode, nullptr);
        // Guards against the opposite mistake: limits so tight that declared entities stop working
        // altogether.
        ASSERT_TRUE(modest);
        EXPECT_EQ(modest->rootElement().stringValue(), QStringLiteral("by Velmor and Velmor"));
    }
}

TEST(VLXMLTests, ParseErrorsSayWhereAndOversizedDataIsRefusedUnread)
{
    VLError error;
    // The channel's end tag arrives on the third line while the title is still open, which is
    // where the error has to point. The pattern leaves the column number open but requires a
    // message after it.
    EXPECT_FALSE(VLXMLDocument::documentWithData("<rss>\n<channel>\n  <title>x</channel>\n</rss>", &error));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Line 3, column \\d+: \\S"))
                    .match(error.localizedFailureReason())
                    .hasMatch())
        << error.localizedFailureReason().toStdString();

    // One byte above the cap, refused before anything reads it, in both modes (so its bytes are left
    // unwritten: filling 256 MB would only slow the test down).
    QByteArray oversized;
    // The cap itself is the largest size allowed, so one byte more is the smallest input that must
    // be refused.
    oversized.resize(VLXMLDocument::MaximumDataSize + 1);
    for (const VLXMLDocument::ParseMode mode : BothModes) {
        SCOPED_TRACE(modeName(mode).toStdString());
        EXPECT_FALSE(VLXMLDocument::documentWithData(oversized, mode, &error));
        EXPECT_EQ(error.domain(), VLXMLDocument::ErrorDomain);
        EXPECT_EQ(error.localizedFailureReason(), QStringLiteral("The document is larger than 256 MB."));
    }
}

TEST(VLXMLTests, ExternalEntitiesAndDTDsAreNeverRead)
{
    const QString secret = writeSecretFile("TOPSECRET");
    const QString secretDTD = writeSecretFile("<!ENTITY leak \"TOPSECRET\">");
    // Encoded as a URL so that unusual characters in the temporary path cannot break the quoted
    // system identifier.
    const QByteArray secretURL = QUrl::fromLocalFile(secret).toEncoded();
    const QByteArray dtdURL = QUrl::fromLocalFile(secretDTD).toEncoded();

    // Four ways to pull in a file: an entity with a file URL, an entity with a plain path, a
    // parameter entity that loads declarations, and an external DTD. The last two would define
    // leak, whose value is the secret text.
    const QByteArray documents[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secretURL + "\">]><r>[&x;]</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secret.toUtf8() + "\">]><r a=\"1\">[&x;]</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + dtdURL + "\"> %p;]><r>[&leak;]</r>",
        "<!DOCTYPE r SYSTEM \"" + dtdURL + "\"><r>[&leak;]</r>",
    };
    for (const VLXMLDocument::ParseMode mode : BothModes) {
        for (const QByteArray &data : documents) {
            SCOPED_TRACE((modeName(mode) + u' ' + QString::fromUtf8(data)).toStdString());
            VLError error;
            const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(data, mode, &error);
            // Either read with the reference left empty, or refused; never with the file's content.
            if (document) {
                // The brackets around the reference prove that the surrounding text was read, so
                // an empty result cannot pass by accident.
                EXPECT_EQ(document->rootElement().stringValue(), QStringLiteral("[]"));
            } else {
                EXPECT_EQ(error.domain(), VLXMLDocument::ErrorDomain);
            }
        }
    }
}

TEST(VLXMLTests, ParsingNeverOpensANetworkConnection)
{
    QTcpServer server;
    // No port is given, so the system picks a free one and the address is built from what it
    // chose.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QByteArray address = "http://127.0.0.1:" + QByteArray::number(server.serverPort());
    // A port nobody listens on: were it tried, the parse would see a refusal instead of a connection.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port is read before the server closes, because serverPort gives 0 once it is no longer
    // listening.
    const QByteArray closedAddress = "http://127.0.0.1:" + QByteArray::number(closed.serverPort());
    closed.close();

    const QByteArray documents[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + address + "/entity\">]><r>[&x;]</r>",
        "<!DOCTYPE r SYSTEM \"" + address + "/dtd\"><r>[]</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + address + "/parameter\"> %p;]><r>[]</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + closedAddress + "/entity\">]><r>[&x;]</r>",
    };
    for (const VLXMLDocument::ParseMode mode : BothModes) {
        for (const QByteArray &data : documents) {
            SCOPED_TRACE((modeName(mode) + u' ' + QString::fromUtf8(data)).toStdString());
            const std::optional<VLXMLDocument> document =
                VLXMLDocument::documentWithData(data, mode, nullptr);
            // A refusal is as good as a document here; what counts is the connection check after
            // the loops.
            if (document) {
                EXPECT_EQ(document->rootElement().stringValue(), QStringLiteral("[]"));
            }
        }
    }
    // One wait at the end is enough: the system queues incoming connections on the listening
    // socket, so an attempt made during an earlier parse would still be found now. A passing run
    // spends the 200 milliseconds here.
    EXPECT_FALSE(server.waitForNewConnection(200));
}

TEST(VLXMLTests, ChildLookupsNamespacesAndInnerXML)
{
    // The default namespace covers feed and its plain children, yet lookups go by the name as
    // written, prefix included. The second author element lies beyond a run of text to show that
    // siblings of another kind do not end the search.
    const std::optional<VLXMLDocument> document =
        parsed("<feed xmlns=\"http://www.w3.org/2005/Atom\" xmlns:it=\"http://example.com/it\">"
               "<it:author>A</it:author><author>B</author>text<author>C</author>"
               "<content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">"
               "<p>Tom &amp; <b>Jerry</b><br/></p>\n<!-- note --></div></content></feed>");
    ASSERT_TRUE(document);
    const VLXMLElement feed = document->rootElement();

    QStringList texts;
    for (const VLXMLElement &author : feed.childElementsNamed(QStringLiteral("author")))
        texts.append(author.stringValue());
    // Document order, without the author that carries a prefix.
    EXPECT_EQ(texts, QStringList({"B", "C"}));
    EXPECT_EQ(feed.childElementsNamed(QStringLiteral("it:author")).size(), 1);
    EXPECT_TRUE(feed.childElementsNamed(QStringLiteral("title")).isEmpty());

    using Namespaces = QList<std::pair<QString, QString>>;
    // The default namespace is listed with an empty prefix, in the order of declaration.
    EXPECT_EQ(feed.declaredNamespaces(),
              Namespaces({{"", "http://www.w3.org/2005/Atom"}, {"it", "http://example.com/it"}}));
    // Only declarations made on the element itself count; the inherited ones are not repeated.
    EXPECT_TRUE(feed.firstChildForName(QStringLiteral("author")).declaredNamespaces().isEmpty());

    const VLXMLElement content = feed.firstChildForName(QStringLiteral("content"));
    // The content element's own tags are left out, while the nested namespace declaration, the
    // line break and the comment survive and the ampersand is escaped again.
    EXPECT_EQ(content.innerXML(), QStringLiteral("<div xmlns=\"http://www.w3.org/1999/xhtml\">"
                                                 "<p>Tom &amp; <b>Jerry</b><br/></p>\n<!-- note --></div>"));
    EXPECT_EQ(feed.firstChildForName(QStringLiteral("author")).innerXML(), QStringLiteral("B"));
    // An element that refers to nothing gives an empty string.
    EXPECT_EQ(VLXMLElement().innerXML(), QString());
}

// hasName answers what comparing name() would, without making the name.
TEST(VLXMLTests, NamesComparedInPlaceMatchTheQualifiedName)
{
    const std::optional<VLXMLDocument> document =
        parsed("<feed xmlns=\"http://www.w3.org/2005/Atom\" xmlns:it=\"http://example.com/it\">"
               "<it:author/><author/><caf\xc3\xa9/><it:x/></feed>");
    ASSERT_TRUE(document);
    const QList<VLXMLElement> children = document->rootElement().childElements();
    ASSERT_EQ(children.size(), 4);
    // Near misses for an in-place comparison: a prefix alone, a prefix with its colon, a local
    // name without its prefix, an unaccented spelling and the empty name. Both x and it:x are
    // listed, and only the second may match the last child.
    const QStringList names = {"it:author", "author", "it", "caf\u00e9", "cafe", "it:x", "x", "", "it:"};
    for (const VLXMLElement &child : children) {
        SCOPED_TRACE(child.name().toStdString());
        for (const QString &name : names)
            EXPECT_EQ(child.hasName(name), child.name() == name) << name.toStdString();
    }
    // An element that refers to nothing matches no name, not even a null one.
    EXPECT_FALSE(VLXMLElement().hasName(QString()));
}

// An element or attribute of one text is read where it stands; any other shape is put together by libxml2.
// Both must give the same texts, empty and missing ones told apart.
TEST(VLXMLTests, TextsAndAttributesOfEveryShapeReadAlike)
{
    const std::optional<VLXMLDocument> document =
        parsed("<!DOCTYPE r [<!ENTITY who \"Velmor\">]>"
               "<r xmlns:it=\"http://example.com/it\">"
               "<e>plain &amp; caf\xc3\xa9</e><e><![CDATA[<b>raw</b>]]></e><e>a<![CDATA[b]]>c</e>"
               "<e>by &who;</e><e/><e></e><e>out<i>in</i>out</e>"
               "<a x=\"1 &lt; 2\" it:x=\"prefixed\" empty=\"\" ent=\"by &who;\"/></r>");
    ASSERT_TRUE(document);
    const QList<VLXMLElement> children = document->rootElement().childElements();
    // Seven e elements, one for each expected text, and a final element that carries the
    // attributes.
    ASSERT_EQ(children.size(), 8);
    // The shapes are plain text, one CDATA section, text mixed with CDATA, an expanded entity, two
    // spellings of an empty element, and text around a child, whose own text is included: out, in
    // and out join up.
    const QStringList texts = {
        QString::fromUtf8("plain & caf\xc3\xa9"), "<b>raw</b>", "abc", "by Velmor", "", "", "outinout"};
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString text = children.at(i).stringValue();
        EXPECT_EQ(text, texts.at(i)) << i;
        // An element without content still exists, so its text is empty but not null.
        EXPECT_FALSE(text.isNull()) << i;
    }

    const VLXMLElement a = children.last();
    // A null value marks an attribute that is absent. The names tell x from it:x, check that case
    // matters, and try a prefix the document never declares.
    const struct
    {
        const char *name;
        const char *value;
    } attributes[] = {{"x", "1 < 2"}, {"it:x", "prefixed"}, {"empty", ""},  {"ent", "by Velmor"},
                      {"y", nullptr}, {"it:y", nullptr},    {"X", nullptr}, {"other:x", nullptr}};
    for (const auto &attribute : attributes) {
        const QString value = a.attributeValue(QString::fromUtf8(attribute.name));
        // The null check is what separates the empty attribute from a missing one, because
        // QString's comparison below treats null and empty as equal.
        EXPECT_EQ(value.isNull(), attribute.value == nullptr) << attribute.name;
        EXPECT_EQ(value, QString::fromUtf8(attribute.value)) << attribute.name;
    }
}

TEST(VLXMLTests, ResolvingEntitiesResolvesOnlyCharacterAndPredefinedReferences)
{
    // The text is scanned once and the outcome is not resolved again, so in the last row an
    // escaped ampersand followed by amp and a semicolon remains an escaped ampersand. Decimal 233
    // and hexadecimal E9 in either case name the same character. The longest number does not fit
    // in 32 bits and must be left as written, not wrapped round.
    const struct
    {
        const char *text;
        QString resolved;
    } cases[] = {
        {"AT&amp;T &lt;b&gt; &quot;q&quot; &apos;a&apos;", QStringLiteral("AT&T <b> \"q\" 'a'")},
        {"caf&#233; caf&#xE9; caf&#xe9; &#x1F600;", QStringLiteral("café café café \U0001F600")},
        // Nothing else is looked up; what is no reference stays as written.
        {"&eacute; &nbsp &amp &#; &#x; &#-1; &#12a; & ;",
         QStringLiteral("&eacute; &nbsp &amp &#; &#x; &#-1; &#12a; & ;")},
        // A reference to a character XML does not allow, or beyond Unicode, is no character.
        {"a&#1;b&#xFFFE;c&#x110000;d&#99999999999;",
         QStringLiteral("a&#1;b&#xFFFE;c&#x110000;d&#99999999999;")},
        {"&amp;amp; &&amp;", QStringLiteral("&amp; &&")},
    };
    VLXMLDocument document(QStringLiteral("r"));
    VLXMLElement root = document.rootElement();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const VLXMLElement element =
            root.addElementWithNameResolvingEntities(QStringLiteral("e"), QString::fromUtf8(c.text));
        EXPECT_EQ(element.stringValue(), c.resolved);
    }
    // The rows were added under one root, so a single check covers the escaping of them together.
    EXPECT_EQ(xmllintComplaint(document.XMLData(false)), QString());
}

TEST(VLXMLTests, ProcessingInstructionsPrecedeTheRootInTheOrderAdded)
{
    VLXMLDocument document(QStringLiteral("rss"));
    document.addProcessingInstruction(QStringLiteral("xml-stylesheet"),
                                      QStringLiteral("type=\"text/css\" href=\"a.css\" media=\"all\""));
    // A question mark followed by a greater-than sign would end the instruction early, so the
    // second character is written as an entity; the ampersand needs no escaping there and stays.
    // U+0001 is dropped.
    document.addProcessingInstruction(QStringLiteral("xml-stylesheet"),
                                      QStringLiteral("type=\"text/xsl\" href=\"b.xsl?x=1&y=?>\u0001\""));
    document.rootElement().addElementWithName(QStringLiteral("channel"));

    const QByteArray data = document.XMLData(false);
    // The instructions stand before the root although the root already existed when they were
    // added.
    EXPECT_EQ(data, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               "<?xml-stylesheet type=\"text/css\" href=\"a.css\" media=\"all\"?>\n"
                               "<?xml-stylesheet type=\"text/xsl\" href=\"b.xsl?x=1&y=?&gt;\"?>\n"
                               "<rss><channel/></rss>\n"));
    EXPECT_EQ(xmllintComplaint(data), QString());

    // Only the instructions ahead of the root are reported, not those inside or after it, and the
    // comment between them is skipped. The space after the name is dropped, while inner and
    // trailing spaces belong to the text.
    const std::optional<VLXMLDocument> read = parsed("<?xml version=\"1.0\"?><?first one?><!-- c --><?second "
                                                     "two  words ?><r><?inside no?></r><?after no?>");
    ASSERT_TRUE(read);
    QStringList instructions;
    for (const VLXMLProcessingInstruction &instruction : read->processingInstructions())
        instructions.append(instruction.name + u'|' + instruction.text);
    EXPECT_EQ(instructions, QStringList({"first|one", "second|two  words "}));
}

TEST(VLXMLTests, KnownNamespacesAreReadUnderOurPrefixes)
{
    // Maps a namespace URI to the prefix wanted for it; the document's own choice of prefix does
    // not matter.
    const QHash<QString, QString> ours = {
        {QStringLiteral("http://www.itunes.com/dtds/podcast-1.0.dtd"), QStringLiteral("itunes")},
        {QStringLiteral("http://purl.org/dc/elements/1.1/"), QStringLiteral("dc")},
        {QStringLiteral("http://www.w3.org/2005/Atom"), QStringLiteral("atom")},
    };
    // The root binds dc to a foreign URI, which makes the wanted prefix unavailable to the nested
    // item.
    std::optional<VLXMLDocument> document = parsed(
        "<rss xmlns:pod=\"http://www.itunes.com/dtds/podcast-1.0.dtd\" xmlns:dc=\"urn:not-dublin-core\">"
        "<channel><pod:author pod:role=\"host\">A</pod:author><dc:creator>B</dc:creator>"
        // Nested: our "dc" is taken in this scope for another URI, so "purl" keeps its prefix.
        "<item xmlns:purl=\"http://purl.org/dc/elements/1.1/\"><purl:creator>C</purl:creator></item>"
        // The default namespace has no prefix to rename.
        "<entry xmlns=\"http://www.w3.org/2005/Atom\"><title>T</title></entry>"
        "</channel></rss>");
    ASSERT_TRUE(document);
    // Renames within the document itself, so the handles below are taken afterwards and looked up
    // by their new names.
    document->normalizeNamespacePrefixes(ours);

    const VLXMLElement rss = document->rootElement();
    using Namespaces = QList<std::pair<QString, QString>>;
    // The podcast URI now goes by itunes, while the foreign dc is left alone because its URI is
    // not in the map.
    EXPECT_EQ(rss.declaredNamespaces(), Namespaces({{"itunes", "http://www.itunes.com/dtds/podcast-1.0.dtd"},
                                                    {"dc", "urn:not-dublin-core"}}));
    const VLXMLElement channel = rss.firstChildForName(QStringLiteral("channel"));
    const VLXMLElement author = channel.firstChildForName(QStringLiteral("itunes:author"));
    EXPECT_EQ(author.stringValue(), QStringLiteral("A"));
    // The attribute follows its namespace to the new prefix just as the element does.
    EXPECT_EQ(author.attributeValue(QStringLiteral("itunes:role")), QStringLiteral("host"));
    EXPECT_FALSE(channel.firstChildForName(QStringLiteral("pod:author")));
    EXPECT_EQ(channel.firstChildForName(QStringLiteral("dc:creator")).stringValue(), QStringLiteral("B"));
    // Renaming purl to dc here would hide the outer dc inside the item, so the old prefix must
    // still find the element.
    EXPECT_TRUE(
        channel.firstChildForName(QStringLiteral("item")).firstChildForName(QStringLiteral("purl:creator")));
    // The Atom URI is in the map, but an unprefixed name must stay unprefixed, so the bare name
    // still finds the title.
    EXPECT_TRUE(
        channel.firstChildForName(QStringLiteral("entry")).firstChildForName(QStringLiteral("title")));

    // The renamed document still serialises as well-formed XML.
    EXPECT_EQ(xmllintComplaint(document->XMLData(false)), QString());
    EXPECT_TRUE(document->XMLData(false).contains("<itunes:author itunes:role=\"host\">A</itunes:author>"));
}

} // namespace
