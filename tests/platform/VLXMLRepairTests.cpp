/*
 * Pins down how damaged or oddly encoded XML is made readable. A tidy pass over the raw bytes
 * escapes stray ampersands, resolves HTML entities, reads bytes that are not UTF-8 as Windows-1252
 * and drops forbidden characters, while sound input must leave it byte for byte as it came. Tables
 * of cases drive the pass alone and the parser in its strict and repair modes. One feed with
 * several faults then goes through both modes: strict refuses it with a position, repair reads its
 * texts whole.
 */
#include "platform/VLXML.h"
#include "platform/VLXMLTidy.h"

#include <QStringConverter>

#include <gtest/gtest.h>

namespace {

// The encoder returns a lazy proxy that refers back to it; the QByteArray return type forces the
// conversion while the encoder still exists.
QByteArray utf16WithByteOrderMark(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// Keeps failure messages readable: bytes beyond ASCII, and control characters other than tab and
// newline, print as a percent sign and two digits, so 0xC3 shows as %C3.
QString printable(const QByteArray &data)
{
    return QString::fromLatin1(data.toPercentEncoding(" <>/=\"'?!-[]&;:#.,()|\t\n"));
}

TEST(VLXMLRepairTests, WellFormedDataPassesUnchangedAndReadsTheSameInBothModes)
{
    const QByteArray utf8Documents[] = {
        // Every region the pass treats apart, a declared entity named like an HTML one, the five XML
        // entities, character references, and characters of two, three and four bytes.
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<?xml-stylesheet type=\"text/css\" href=\"s.css?a=1&b=2\"?>\n"
        "<!DOCTYPE rss [\n<!ENTITY copy \"(c) ]> sic\">\n<!-- & -->\n<!ENTITY % p 'x'>\n]>\n"
        "<!-- Tom & Jerry <b> -->\r\n"
        "<rss version=\"2.0\"><channel>\t<title a=\"x&amp;y&#233;&apos;\">&copy; caf\xC3\xA9 \xE2\x82\xAC "
        "\xF0\x9F\x98\x80 &amp;&lt;&gt;&quot;&apos;&#233;&#x20AC;</title>"
        "<description><![CDATA[AT&T &nope ]] > &eacute; <p>]]></description><link/></channel></rss>\n",
        // A byte order mark, and no XML declaration.
        "\xEF\xBB\xBF<r xmlns:x=\"urn:x\"><x:e x:a=\"1\">\xC3\xA9</x:e></r>",
    };
    for (const QByteArray &data : utf8Documents) {
        SCOPED_TRACE(data.constData());
        // Compared as bytes, since the pass must not even swap a valid numeric reference for its
        // character.
        EXPECT_EQ(VLXMLTidy::tidiedData(data), data);
        const std::optional<VLXMLDocument> strict = VLXMLDocument::documentWithData(data, nullptr);
        const std::optional<VLXMLDocument> repaired =
            VLXMLDocument::documentWithData(data, VLXMLDocument::Repair, nullptr);
        ASSERT_TRUE(strict);
        ASSERT_TRUE(repaired);
        EXPECT_EQ(repaired->XMLData(false), strict->XMLData(false));
    }

    // Data in another encoding is libxml2's to convert: the pass leaves its bytes alone.
    const QByteArray otherEncodings[] = {
        utf16WithByteOrderMark(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>caf\u00E9 &amp;</r>")),
        "<?xml version='1.0' encoding='ISO-8859-1'?><r>caf\xE9 \xA9</r>",
    };
    for (const QByteArray &data : otherEncodings) {
        EXPECT_EQ(VLXMLTidy::tidiedData(data), data);
        const std::optional<VLXMLDocument> repaired =
            VLXMLDocument::documentWithData(data, VLXMLDocument::Repair, nullptr);
        ASSERT_TRUE(repaired);
        // Only the start is compared because the two texts end differently, one in an ampersand
        // and the other in the character of byte 0xA9.
        EXPECT_TRUE(repaired->rootElement().stringValue().startsWith(QStringLiteral("caf\u00E9 ")));
    }
}

TEST(VLXMLRepairTests, LegacyEncodingsReadAsBrowsersReadThem)
{
    // 0x93 and 0x94 become U+201C and U+201D, 0x80 becomes U+20AC, 0x81 stays U+0081 and 0xE9 is
    // U+00E9. The UTF-32 rows encode this same text, so one expectation serves the whole table.
    const QString expected = QStringLiteral("\u201Cq\u201D \u20AC \u0081 caf\u00E9");
    const QString text = QStringLiteral("<r>") + expected + QStringLiteral("</r>");
    const auto utf32 = [&text](QStringConverter::Encoding encoding) {
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        // Without the explicit QByteArray the lambda would return the encoder's lazy proxy, which
        // refers to a local that is about to be destroyed.
        return QByteArray(
            encoder.encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-32\"?>") + text));
    };
    const struct
    {
        const char *what;
        QByteArray data;
    } cases[] = {
        // Labels of ISO-8859-1 and its kin: 0x80-0x9F are Windows-1252's characters, the five it leaves
        // undefined the controls of the same number.
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\x93q\x94 \x80 \x81 caf\xE9</r>"},
        {"latin1", "<?xml version='1.0' encoding = 'latin1' ?><r>\x93q\x94 \x80 \x81 caf\xE9</r>"},
        {"US-ASCII", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><r>\x93q\x94 \x80 \x81 caf\xE9</r>"},
        {"Windows-1252",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\x93q\x94 \x80 \x81 caf\xE9</r>"},
        {"UTF-32LE", utf32(QStringConverter::Utf32LE)},
        {"UTF-32BE", utf32(QStringConverter::Utf32BE)},
    };
    for (const auto &c : cases) {
        // The encoding is settled alike in both modes, so strict parsing has to accept these
        // documents too.
        for (const VLXMLDocument::ParseMode mode : {VLXMLDocument::Strict, VLXMLDocument::Repair}) {
            SCOPED_TRACE(std::string(c.what) + (mode == VLXMLDocument::Strict ? " strict" : " repair"));
            VLError error;
            const std::optional<VLXMLDocument> document =
                VLXMLDocument::documentWithData(c.data, mode, &error);
            ASSERT_TRUE(document) << error.toString().toStdString();
            EXPECT_EQ(document->rootElement().stringValue(), expected);
        }
    }
}

TEST(VLXMLRepairTests, TheTidyPassRepairsWhatRecoveryAloneWouldLose)
{
    // An entity is replaced only when its whole name is a known HTML one that the document does
    // not declare: copy becomes its character, while a declared eacute and the longer Eacute_x
    // stay as written. Under a declared ISO-8859-1 the result is the numeric reference 233,
    // because UTF-8 bytes would be misread there.
    const struct
    {
        const char *what;
        // The row of forbidden characters passes its length, 24, because the literal contains a
        // NUL that would otherwise end it. Its escapes are octal, since a hexadecimal escape would
        // swallow a following letter such as the b after the first control character.
        QByteArray data;
        // A bad sequence yields one character for each byte: the cut-short 0xE2 0x82 becomes
        // U+00E2 and U+201A. CDATA keeps its ampersands, yet its stray bytes are still converted
        // and its control characters dropped.
        QByteArray tidied;
    } cases[] = {
        {"a bare ampersand", "<r a=\"?x=1&y=2\">AT&T & Co &&amp; x&y=1 &#12a; &#; &#x; &</r>",
         "<r a=\"?x=1&amp;y=2\">AT&amp;T &amp; Co &amp;&amp; x&amp;y=1 &amp;#12a; &amp;#; &amp;#x; "
         "&amp;</r>"},
        {"HTML entities", "<r>caf&eacute; &mdash;&hellip;&rsquo;&nbsp;&euro;&Omega;</r>",
         "<r>caf\xC3\xA9 \xE2\x80\x94\xE2\x80\xA6\xE2\x80\x99\xC2\xA0\xE2\x82\xAC\xCE\xA9</r>"},
        {"references that stay", "<r>&amp;&lt; &#233;&#xE9; &unknown; &Eacute_x;</r>",
         "<r>&amp;&lt; &#233;&#xE9; &unknown; &Eacute_x;</r>"},
        {"an entity the document declares",
         "<!DOCTYPE r [<!ENTITY eacute \"E\"> <!ENTITY x \"a & b > c\">]><r>&eacute; &copy;</r>",
         "<!DOCTYPE r [<!ENTITY eacute \"E\"> <!ENTITY x \"a & b > c\">]><r>&eacute; \xC2\xA9</r>"},
        {"Windows-1252 bytes", "<r t=\"\xE9\">caf\xE9 \x93q\x94 \x80 \x81</r>",
         "<r t=\"\xC3\xA9\">caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC \xC2\x81</r>"},
        // Overlong, surrogate, cut short and beyond U+10FFFF: each byte is a Windows-1252 character.
        {"malformed UTF-8", "<r>\xC0\xAF|\xED\xA0\x80|\xE2\x82|\xF4\x90\x80\x80</r>",
         "<r>\xC3\x80\xC2\xAF|\xC3\xAD\xC2\xA0\xE2\x82\xAC|\xC3\xA2\xE2\x80\x9A|"
         "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC</r>"},
        {"forbidden characters", QByteArray("<r>a\001b\013c\0d\357\277\276e\357\277\277f\tg</r>", 24),
         "<r>abcdef\tg</r>"},
        {"sections keep their ampersands",
         "<r><![CDATA[AT&T &eacute; \x93\x01]]><!-- a & b --><?pi a & b?>&</r>",
         "<r><![CDATA[AT&T &eacute; \xE2\x80\x9C]]><!-- a & b --><?pi a & b?>&amp;</r>"},
        {"an unterminated section", "<r><![CDATA[a & b", "<r><![CDATA[a & b"},
        {"another declared encoding",
         "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><r>caf\xE9 &eacute; AT&T</r>",
         "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><r>caf\xE9 &#233; AT&amp;T</r>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray tidied = VLXMLTidy::tidiedData(c.data);
        EXPECT_EQ(tidied, c.tidied) << printable(tidied).toStdString();
    }
}

TEST(VLXMLRepairTests, AMalformedFeedReadsAsItsAuthorMeantIt)
{
    // The faults are bare ampersands, an undeclared HTML entity, a Windows-1252 byte under a UTF-8
    // label, a control character and a title that is never closed.
    const QByteArray feed = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<rss version=\"2.0\"><channel><title>AT&T News &mdash; caf\xE9</title>\n"
                            "<link>http://example.com/?a=1&b=2</link>\n"
                            "<item><title>Tom & Jerry\x01</title>"
                            "<description><![CDATA[<p>R&D</p>]]></description></item>\n"
                            "<item><title>Unclosed</item>\n"
                            "</channel></rss>\n";
    VLError error;
    EXPECT_FALSE(VLXMLDocument::documentWithData(feed, &error));
    // The first bare ampersand stands on the second line, in the channel's title, so strict
    // parsing stops there.
    EXPECT_TRUE(error.localizedFailureReason().startsWith(QStringLiteral("Line 2, column ")));

    const std::optional<VLXMLDocument> document =
        VLXMLDocument::documentWithData(feed, VLXMLDocument::Repair, &error);
    ASSERT_TRUE(document) << error.toString().toStdString();
    const VLXMLElement channel =
        document->firstChildForName(QStringLiteral("rss")).firstChildForName(QStringLiteral("channel"));
    EXPECT_EQ(channel.firstChildForName(QStringLiteral("title")).stringValue(),
              QStringLiteral("AT&T News \u2014 caf\u00E9"));
    EXPECT_EQ(channel.firstChildForName(QStringLiteral("link")).stringValue(),
              QStringLiteral("http://example.com/?a=1&b=2"));
    const QList<VLXMLElement> items = channel.childElementsNamed(QStringLiteral("item"));
    // Fatal on a mismatch, because the checks below index into the list.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].firstChildForName(QStringLiteral("title")).stringValue(),
              QStringLiteral("Tom & Jerry"));
    EXPECT_EQ(items[0].firstChildForName(QStringLiteral("description")).stringValue(),
              QStringLiteral("<p>R&D</p>"));
    // The item's end tag has to close the open title as well, so the text stops there.
    EXPECT_EQ(items[1].firstChildForName(QStringLiteral("title")).stringValue(), QStringLiteral("Unclosed"));
}

} // namespace
