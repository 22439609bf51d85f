/*
 * Feeds identical input to the streaming XML writer and to the document class built on libxml2's
 * tree, and demands the same bytes from both. One template function issues the builder calls for
 * either side, driven by a generator that starts from the same seed, so any difference in output
 * comes from the builders and not from the input. Further tests write an element's captured bytes
 * into a second document, check the allowed-character scan against a slow loop, and compare where
 * CDATA sections are split.
 */
#include "platform/VLXML.h"
#include "platform/VLXMLCharacters.h"
#include "platform/VLXMLWriter.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Texts with everything a writer must escape, leave out or split.
const QStringList &trickyTexts()
{
    // Covers an empty text, markup characters, line ends, text beyond ASCII, CDATA terminators,
    // units XML forbids and outer spaces. The NUL is appended as a QChar, and the lone high
    // surrogate is followed by a plain letter so that it cannot form a pair.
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
    // Both builders must consume the random numbers in the same order. Each draw therefore depends
    // only on earlier draws, never on anything a builder returns.
    const QStringList &texts = trickyTexts();
    const auto text = [&] { return texts.at(random.bounded(int(texts.size()))); };
    const int count = random.bounded(4);
    for (int i = 0; i < count; ++i) {
        const bool prefixed = random.bounded(3) == 0;
        const QString name = QStringLiteral("e%1").arg(random.bounded(5));
        // Drawn into a variable before the element is made: one number decides whether there is
        // text, and a second is used only if there is.
        const QString value = random.bounded(2) ? text() : QString();
        Element child = prefixed ? parent.addElementWithPrefix(QStringLiteral("p"), name, value)
                                 : parent.addElementWithName(name, value);
        // Counting down gives each attribute of an element a different name: a draw of 2 sets a2
        // and then a1, a draw of 0 sets none.
        for (int a = random.bounded(3); a > 0; --a)
            child.setAttribute(QStringLiteral("a%1").arg(a), text());
        if (random.bounded(4) == 0)
            child.addAttributeWithPrefix(QStringLiteral("p"), QStringLiteral("x"), text());
        // CDATA goes only into elements without text, and an element that gets sections gets no
        // children. The depth limit ends the recursion: calls run at depths 0 to 4, so elements
        // nest at most five levels below the root.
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
    // The prefix has to be declared before the random children, which use it for elements and
    // attributes.
    root.declareNamespace(QStringLiteral("p"), QStringLiteral("urn:p"));
    root.setAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    addRandomChildren(root, random, 0);
    return document.XMLData(prettyPrint);
}

// Repeats the calls of libxml2Document one for one. A change to the fixed part of either function
// must be made in the other too, or every seed will differ.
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
            // The seed and the mode are enough to rebuild a failing document. The assertion ends
            // the test at the first mismatch, out of 600 comparisons.
            SCOPED_TRACE(testing::Message() << "seed " << seed << (prettyPrint ? " pretty" : " compact"));
            const QByteArray expected = libxml2Document(seed, prettyPrint);
            ASSERT_EQ(streamedDocument(seed, prettyPrint).toStdString(), expected.toStdString());
        }
    }
}

TEST(VLXMLWriterTests, AnEncodedElementWrittenAgainGivesTheSameDocument)
{
    for (const bool prettyPrint : {false, true}) {
        // The argument works both ways: while it is empty, the item is built call by call and its
        // bytes are stored there; once filled, those bytes are inserted instead.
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
            // A sibling after the item shows whether the writer carries on identically after an
            // encoded element, including its line breaks when pretty printing.
            channel.addElementWithName(QStringLiteral("item"));
            return writer.finishedData();
        };
        QByteArray encoded;
        const QByteArray first = write(&encoded);
        // The captured bytes must start and end exactly at the item's own tags, in pretty mode
        // too, so no surrounding indentation travels with them.
        EXPECT_TRUE(encoded.startsWith("<item>")) << encoded.toStdString();
        EXPECT_TRUE(encoded.contains("<title>a &amp; b</title>")) << encoded.toStdString();
        EXPECT_TRUE(encoded.endsWith("</item>")) << encoded.toStdString();
        EXPECT_EQ(write(&encoded), first);
    }
}

namespace {

// What XML allows, one unit at a time: the reference the quick check must agree with.
bool allowedUnitByUnit(const QString &text)
{
    // A high surrogate followed by a low one is skipped as a pair, since XML allows every
    // character above U+FFFF. A surrogate left over on either side fails, so DC00 followed by D800
    // is refused at its first unit. Empty text is allowed.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate() || !VLXMLCharacters::isXMLCharacter(c.unicode()))
            return false;
    }
    return true;
}

} // namespace

// The check runs over blocks of units: every kind of unit, at every position of a text longer than a few
// blocks, on either side of a block's edge.
TEST(VLXMLWriterTests, TheAllowedCharacterCheckFindsEveryUnitAtEveryPosition)
{
    // Mostly the values on either side of a limit: 1F and space, D7FF and D800, DFFF's neighbour
    // E000, FFFD and FFFE. The last entry is a surrogate pair in the wrong order.
    const QList<QString> units = {
        QString(QChar(0)),      QStringLiteral("\t"),   QStringLiteral("\n"),   QString(QChar(0x1F)),
        QStringLiteral(" "),    QString(QChar(0xD7FF)), QString(QChar(0xD800)), QString(QChar(0xDBFF)),
        QString(QChar(0xDC00)), QString(QChar(0xE000)), QString(QChar(0xFFFD)), QString(QChar(0xFFFE)),
        QString(QChar(0xFFFF)), QStringLiteral("\U0001F600"), QString(QChar(0xDC00)) + QChar(0xD800),
    };
    const QString plain = QStringLiteral("The quick brown fox jumps over the dog");
    for (const QString &unit : units) {
        // The bound is inclusive so that the unit is also tried after the last character: 38
        // characters give 39 positions.
        for (qsizetype position = 0; position <= plain.size(); ++position) {
            QString text = plain;
            text.insert(position, unit);
            EXPECT_EQ(VLXMLCharacters::isAllowedText(text), allowedUnitByUnit(text))
                << "unit " << int(unit.at(0).unicode()) << " at " << position;
        }
    }
}

// CDATA sections split at every "]]>" and nowhere else, as libxml2's tree writes them.
TEST(VLXMLWriterTests, CDATASectionsSplitWhereLibxml2SplitsThem)
{
    const QString longText = QString(200, u'x');
    // Near misses and overlaps: "]]]>" holds one terminator that starts at its second bracket,
    // "]]>]]>" holds two back to back, and "] ]>]>" holds none. The long texts put the terminator,
    // or a bare "]]", far from the start.
    const QStringList texts = {
        QStringLiteral("]"),        QStringLiteral("]]"),          QStringLiteral("x]]"),
        QStringLiteral("]]]>"),     QStringLiteral("]]]]>>"),      QStringLiteral("]]>]]>"),
        QStringLiteral("] ]>]>"),   longText + QStringLiteral("]]>") + longText,
        longText + QStringLiteral("]]"),
    };
    for (const QString &text : texts) {
        VLXMLDocument document(QStringLiteral("root"));
        VLXMLElement tree = document.rootElement();
        tree.addCDATASection(text);
        VLXMLWriter writer(false);
        VLXMLWriterElement streamed = writer.startRootElement(QStringLiteral("root"));
        streamed.addCDATASection(text);
        EXPECT_EQ(writer.finishedData(), document.XMLData(false)) << text.left(20).toStdString();
    }
}
