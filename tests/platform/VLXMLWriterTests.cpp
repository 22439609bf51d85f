#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Texts with everything a writer must escape, leave out or split.
const QStringList &trickyTexts()
{
    static const QStringList texts = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("<b>Fish & \"chips\"</b> > 'peas'"),
        QStringLiteral("line\nbreak\r\nand\ttab"),
        QStringLiteral("caf\u00e9 \u2014 \u65e5\u672c \U0001F600"),
        QStringLiteral("a]]>b]]>"),
        QStringLiteral("]]>"),
        QStringLiteral("bell\u0007 and nul") + QChar(0) + QStringLiteral(" and \uFFFE"),
        QString(QChar(0xD800)) + QStringLiteral("lone surrogate"),
        QStringLiteral("\u0001"),
        QStringLiteral("  spaced  "),
    };
    return texts;
}

// Builds the same random document through either builder: the one over libxml2's tree or the streaming
// writer. Text and attributes come before children, as the writer requires.
template <typename Element>
void addRandomChildren(Element &parent, QRandomGenerator &random, int depth)
{
    const QStringList &texts = trickyTexts();
    const auto text = [&] { return texts.at(random.bounded(int(texts.size()))); };
    const int count = random.bounded(4);
    for (int i = 0; i < count; ++i) {
        const bool prefixed = random.bounded(3) == 0;
        const QString name = QStringLiteral("e%1").arg(random.bounded(5));
        const QString value = random.bounded(2) ? text() : QString();
        Element child = prefixed ? parent.addElementWithPrefix(QStringLiteral("p"), name, value)
                                 : parent.addElementWithName(name, value);
        for (int a = random.bounded(3); a > 0; --a)
            child.setAttribute(QStringLiteral("a%1").arg(a), text());
        if (random.bounded(4) == 0)
            child.addAttributeWithPrefix(QStringLiteral("p"), QStringLiteral("x"), text());
        if (value.isEmpty() && random.bounded(3) == 0) {
            for (int c = 1 + random.bounded(2); c > 0; --c)
                child.addCDATASection(text());
        } else if (depth < 4) {
            addRandomChildren(child, random, depth + 1);
        }
    }
}

QByteArray libxml2Document(quint32 seed, bool prettyPrint)
{
    QRandomGenerator random(seed);
    VLXMLDocument document(QStringLiteral("root"));
    document.addProcessingInstruction(QStringLiteral("xml-stylesheet"), QStringLiteral("href=\"a?>b\""));
    VLXMLElement root = document.rootElement();
    root.declareNamespace(QStringLiteral("p"), QStringLiteral("urn:p"));
    root.setAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    addRandomChildren(root, random, 0);
    return document.XMLData(prettyPrint);
}

QByteArray streamedDocument(quint32 seed, bool prettyPrint)
{
    QRandomGenerator random(seed);
    VLXMLWriter writer(prettyPrint);
    writer.addProcessingInstruction(QStringLiteral("xml-stylesheet"), QStringLiteral("href=\"a?>b\""));
    VLXMLWriterElement root = writer.startRootElement(QStringLiteral("root"));
    root.declareNamespace(QStringLiteral("p"), QStringLiteral("urn:p"));
    root.setAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    addRandomChildren(root, random, 0);
    return writer.finishedData();
}

} // namespace

TEST(VLXMLWriterTests, WritesTheBytesLibxml2WritesForTheSameDocument)
{
    for (const bool prettyPrint : {false, true}) {
        for (quint32 seed = 1; seed <= 300; ++seed) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (prettyPrint ? " pretty" : " compact"));
            const QByteArray expected = libxml2Document(seed, prettyPrint);
            ASSERT_EQ(streamedDocument(seed, prettyPrint).toStdString(), expected.toStdString());
        }
    }
}

TEST(VLXMLWriterTests, AnEncodedElementWrittenAgainGivesTheSameDocument)
{
    for (const bool prettyPrint : {false, true}) {
        const auto write = [prettyPrint](QByteArray *encoded) {
            VLXMLWriter writer(prettyPrint);
            VLXMLWriterElement channel = writer.startRootElement(QStringLiteral("rss"))
                                             .addElementWithName(QStringLiteral("channel"));
            channel.addElementWithName(QStringLiteral("title"), QStringLiteral("T"));
            if (encoded->isEmpty()) {
                VLXMLWriterElement item = channel.addElementWithName(QStringLiteral("item"));
                item.addElementWithName(QStringLiteral("title"), QStringLiteral("a & b"));
                item.addElementWithName(QStringLiteral("description")).addCDATASection(QStringLiteral("<p>"));
                *encoded = item.finish().toByteArray();
            } else {
                channel.addEncodedElement(*encoded);
            }
            channel.addElementWithName(QStringLiteral("item"));
            return writer.finishedData();
        };
        QByteArray encoded;
        const QByteArray first = write(&encoded);
        EXPECT_TRUE(encoded.startsWith("<item>")) << encoded.toStdString();
        EXPECT_TRUE(encoded.contains("<title>a &amp; b</title>")) << encoded.toStdString();
        EXPECT_TRUE(encoded.endsWith("</item>")) << encoded.toStdString();
        EXPECT_EQ(write(&encoded), first);
    }
}
