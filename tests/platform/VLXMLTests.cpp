#include "VLTestSupport.h"

#include "platform/VLXML.h"

#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

QString xmllintComplaint(const QByteArray &data)
{
    const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/document.xml");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QStringLiteral("could not write %1").arg(path);
    file.close();
    return VLTest::xmllintComplaint(path);
}

QByteArray repeated(const QByteArray &part, int count)
{
    QByteArray result;
    for (int i = 0; i < count; ++i)
        result += part;
    return result;
}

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
    const QString text = QStringLiteral("Tom & Jerry <b>\"live\"</b> \U0001F600\u0001\u000B\uFFFE end");
    const QString kept = QStringLiteral("Tom & Jerry <b>\"live\"</b> \U0001F600 end");

    VLXMLDocument document(QStringLiteral("rss"));
    VLXMLElement rss = document.rootElement();
    rss.setAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    rss.declareNamespace(QStringLiteral("atom"), QStringLiteral("http://www.w3.org/2005/Atom"));
    VLXMLElement channel = rss.addElementWithName(QStringLiteral("channel"));
    channel.addElementWithName(QStringLiteral("title"), text);
    VLXMLElement link = channel.addElementWithPrefix(QStringLiteral("atom"), QStringLiteral("link"));
    link.setAttribute(QStringLiteral("href"), QStringLiteral("https://example.com/?a=1&b=\"2\"\u0002"));
    channel.addElementWithName(QStringLiteral("docs"));

    const QByteArray compact = document.XMLData(false);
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

    for (const QByteArray &data : {compact, pretty}) {
        const std::optional<VLXMLDocument> read = VLXMLDocument::documentWithData(data, nullptr);
        ASSERT_TRUE(read);
        const VLXMLElement readChannel =
            read->firstChildForName(QStringLiteral("rss")).firstChildForName(QStringLiteral("channel"));
        EXPECT_EQ(readChannel.firstChildForName(QStringLiteral("title")).stringValue(), kept);
        // A prefixed element is found by its qualified name only.
        EXPECT_FALSE(readChannel.firstChildForName(QStringLiteral("link")));
        const VLXMLElement readLink = readChannel.firstChildForName(QStringLiteral("atom:link"));
        ASSERT_TRUE(readLink);
        EXPECT_EQ(readLink.attributeValue(QStringLiteral("href")),
                  QStringLiteral("https://example.com/?a=1&b=\"2\""));
        EXPECT_TRUE(readLink.attributeValue(QStringLiteral("rel")).isNull());
        QStringList names;
        for (const VLXMLElement &child : readChannel.childElements())
            names.append(child.name());
        EXPECT_EQ(names, QStringList({"title", "atom:link", "docs"}));
    }
    EXPECT_FALSE(document.firstChildForName(QStringLiteral("channel")));
}

TEST(VLXMLTests, HostileDocumentsAreParseErrors)
{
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
    const QByteArray quadraticText = big + "<r>" + repeated("&a;", 5000) + "</r>";
    const QByteArray quadraticAttributes = big + "<r>" + repeated("<e v=\"&a;\"/>", 5000) + "</r>";

    const struct
    {
        const char *what;
        QByteArray data;
    } cases[] = {
        {"empty", ""},
        {"not well-formed", "<rss><channel><title>x</channel></rss>"},
        {"text after the root", "<rss/>junk"},
        {"undefined entity", "<rss>&nbsp;</rss>"},
        {"billion laughs", laughs},
        {"quadratic blowup in text", quadraticText},
        {"quadratic blowup in attributes", quadraticAttributes},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        VLError error;
        EXPECT_FALSE(VLXMLDocument::documentWithData(c.data, &error));
        EXPECT_EQ(error.domain(), VLXMLDocument::ErrorDomain);
        EXPECT_NE(error.code(), 0);
        EXPECT_FALSE(error.localizedFailureReason().isEmpty());
    }

    // Entities that expand moderately are ordinary XML.
    const std::optional<VLXMLDocument> modest = VLXMLDocument::documentWithData(
        "<!DOCTYPE r [<!ENTITY who \"Velmor\">]><r>by &who; and &who;</r>", nullptr);
    ASSERT_TRUE(modest);
    EXPECT_EQ(modest->rootElement().stringValue(), QStringLiteral("by Velmor and Velmor"));
}

TEST(VLXMLTests, ExternalEntitiesAndDTDsAreNeverRead)
{
    const QString secret = writeSecretFile("TOPSECRET");
    const QString secretDTD = writeSecretFile("<!ENTITY leak \"TOPSECRET\">");
    const QByteArray secretURL = QUrl::fromLocalFile(secret).toEncoded();
    const QByteArray dtdURL = QUrl::fromLocalFile(secretDTD).toEncoded();

    const QByteArray documents[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secretURL + "\">]><r>[&x;]</r>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secret.toUtf8() + "\">]><r a=\"1\">[&x;]</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + dtdURL + "\"> %p;]><r>[&leak;]</r>",
        "<!DOCTYPE r SYSTEM \"" + dtdURL + "\"><r>[&leak;]</r>",
    };
    for (const QByteArray &data : documents) {
        SCOPED_TRACE(data.constData());
        VLError error;
        const std::optional<VLXMLDocument> document = VLXMLDocument::documentWithData(data, &error);
        // Either read with the reference left empty, or refused; never with the file's content.
        if (document)
            EXPECT_EQ(document->rootElement().stringValue(), QStringLiteral("[]"));
        else
            EXPECT_EQ(error.domain(), VLXMLDocument::ErrorDomain);
    }
}

TEST(VLXMLTests, ParsingNeverOpensANetworkConnection)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QByteArray address = "http://127.0.0.1:" + QByteArray::number(server.serverPort());
    const QByteArray documents[] = {
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + address + "/entity\">]><r>&x;</r>",
        "<!DOCTYPE r SYSTEM \"" + address + "/dtd\"><r/>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + address + "/parameter\"> %p;]><r/>",
    };
    for (const QByteArray &data : documents)
        VLXMLDocument::documentWithData(data, nullptr);
    EXPECT_FALSE(server.waitForNewConnection(200));
}

} // namespace
