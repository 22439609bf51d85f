/*
 * Checks the conversion of characters to and from references, in two separate pairs of functions.
 * One pair handles the five named entities, the other decimal references for a fixed set of
 * characters. Table-driven cases run through a shared helper, and the last test sends the whole
 * set out and back.
 */
#include "model/VLCharacterSet.h"
#include "model/VLStringEntities.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    QString text;
    QString result;
};

// Takes a plain function pointer, so one table loop serves the four conversions. The input text is
// printed on failure to identify the row.
void expectAll(QString (*operation)(const QString &), std::initializer_list<Case> cases)
{
    for (const Case &c : cases)
        EXPECT_EQ(operation(c.text), c.result) << c.text.toStdString();
}

} // namespace

TEST(VLStringEntities, FiveEntitiesInProcessingOrder)
{
    // "amp" must come last. Decoding "&amp;lt;" then gives "&lt;" and stops; with "amp" first, the
    // fresh "&lt;" would be decoded again to "<".
    EXPECT_EQ(VLString::entitiesOrder(),
              QStringList({QStringLiteral("lt"), QStringLiteral("gt"), QStringLiteral("quot"),
                           QStringLiteral("apos"), QStringLiteral("amp")}));
    const QHash<QString, QChar> expected = {{QStringLiteral("lt"), u'<'},
                                            {QStringLiteral("gt"), u'>'},
                                            {QStringLiteral("quot"), u'"'},
                                            {QStringLiteral("amp"), u'&'},
                                            {QStringLiteral("apos"), u'\''}};
    EXPECT_EQ(VLString::entitiesDict(), expected);
}

TEST(VLStringEntities, DecodesEachReferenceOnce)
{
    // Names match in lower case and need their semicolon, so "&LT;" and "&lt " stay. Other named
    // or numeric references are not this function's business and pass through.
    expectAll(VLString::stringByDecodingEntities,
              {
                  {QStringLiteral("&amp;amp;"), QStringLiteral("&amp;")},
                  {QStringLiteral("&amp;lt;"), QStringLiteral("&lt;")},
                  {QStringLiteral("&lt;b&gt; &quot;x&quot; &apos;y&apos; &amp;"),
                   QStringLiteral("<b> \"x\" 'y' &")},
                  {QStringLiteral("&&lt;;"), QStringLiteral("&<;")},
                  {QStringLiteral("&LT; &lt &nbsp; &#60; & ;"), QStringLiteral("&LT; &lt &nbsp; &#60; & ;")},
                  {QStringLiteral("trailing &"), QStringLiteral("trailing &")},
              });
}

TEST(VLStringEntities, EncodesTheFiveCharactersLeavingExistingReferences)
{
    // An ampersand is kept when it already starts one of the five references, and otherwise
    // becomes "&amp;", even in "&nbsp;". Encoding therefore can't be undone exactly for such text:
    // "c &amp; d" is left as it is and decodes to "c & d".
    expectAll(VLString::stringByEncodingEntities,
              {
                  {QStringLiteral("a < b & c &amp; d"), QStringLiteral("a &lt; b &amp; c &amp; d")},
                  {QStringLiteral("&nbsp;"), QStringLiteral("&amp;nbsp;")},
                  {QStringLiteral("&#38;"), QStringLiteral("&amp;#38;")},
                  {QStringLiteral("Fish & Chips"), QStringLiteral("Fish &amp; Chips")},
                  {QStringLiteral("already &lt;b&gt;"), QStringLiteral("already &lt;b&gt;")},
                  {QStringLiteral("\"it's\" > 1"), QStringLiteral("&quot;it&apos;s&quot; &gt; 1")},
                  {QStringLiteral("&quot;&apos;&AMP;&amp"), QStringLiteral("&quot;&apos;&amp;AMP;&amp;amp")},
                  {QStringLiteral("&;&"), QStringLiteral("&amp;;&amp;")},
                  {QStringLiteral("plain"), QStringLiteral("plain")},
              });
}

TEST(VLStringEntities, DecodesDecimalReferencesToWholeCodePoints)
{
    // Values above 32767 must not turn negative, and those above 65535 need two UTF-16 units, as
    // 128512 does. A failed start must not swallow what follows: in "&#&#65;" the first "&#" stays
    // as text and the second still decodes to "A".
    expectAll(VLString::stringByDecodingXMLEntities,
              {
                  {QStringLiteral("caf&#233;"), QStringLiteral("caf\u00E9")},
                  {QStringLiteral("&#0233;&#9830;"), QStringLiteral("\u00E9\u2666")},
                  {QStringLiteral("&#32768; &#65535;"), QStringLiteral("\u8000 \uFFFF")},
                  {QStringLiteral("&#128512;"), QString::fromUcs4(U"\U0001F600")},
                  {QStringLiteral("&#1114111;"), QString::fromUcs4(U"\U0010FFFF")},
                  {QStringLiteral("x&#65;&#66;y"), QStringLiteral("xABy")},
                  {QStringLiteral("&#&#65;"), QStringLiteral("&#A")},
                  {QStringLiteral("&#x41; &#65;"), QStringLiteral("&#x41; A")},
                  {QStringLiteral("&#abc &#65;"), QStringLiteral("&#abc A")},
              });
    // Left as they stand: no terminating ";", not decimal, 0, a surrogate, beyond Unicode, no digits.
    for (const char *unchanged : {"caf&#233", "a &# b", "&#x41;", "&#-65;", "&# 65;", "&#0;", "&#55357;",
                                  "&#1114112;", "&#99999999999999999999;", "&#;"}) {
        const QString text = QString::fromUtf8(unchanged);
        EXPECT_EQ(VLString::stringByDecodingXMLEntities(text), text) << unchanged;
    }
}

TEST(VLStringEntities, EncodesTheListedCharactersAsFourDigitReferences)
{
    // Numbers are padded to four digits, so U+00E9, decimal 233, becomes "&#0233;". Markup
    // characters such as "<" and "&" are not in the set and stay raw, as do U+0192 and U+2135,
    // although their direct neighbours are encoded.
    expectAll(VLString::stringByEncodingXMLEntities,
              {
                  {QStringLiteral("caf\u00E9"), QStringLiteral("caf&#0233;")},
                  {QStringLiteral("\u00A0\u2666\u20AC"), QStringLiteral("&#0160;&#9830;&#8364;")},
                  {QStringLiteral("<a>\n&\u0192\u2135"), QStringLiteral("<a>\n&\u0192\u2135")},
                  {QStringLiteral("\u0191\u2136"), QStringLiteral("&#0401;&#8502;")},
              });
}

TEST(VLStringEntities, EncodedCharacterSetHas246MembersAndRoundTrips)
{
    const VLCharacterSet set = VLCharacterSet::xmlEncodedEntityCharacterSet();
    QString members;
    // Walks the code points that fit one QChar, so the length of the collected string equals the
    // number of members found.
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (set.contains(c))
            members.append(QChar(char16_t(c)));
    }
    EXPECT_EQ(members.size(), 246);
    for (char32_t c : {0x0191, 0x211A, 0x2136})
        EXPECT_TRUE(set.contains(c)) << quint32(c);
    // U+0192 and U+2135 sit right beside the members U+0191 and U+2136, so a range that is off by
    // one shows up here.
    for (char32_t c : {0x0192, 0x2118, 0x2135, 0x03D6, 0x232A})
        EXPECT_FALSE(set.contains(c)) << quint32(c);

    // Each member turns into one reference ending in one semicolon, so the count confirms that
    // none was passed through raw. Decoding must then accept the zero-padded numbers as well.
    const QString encoded = VLString::stringByEncodingXMLEntities(members);
    EXPECT_EQ(encoded.count(QLatin1Char(';')), 246);
    EXPECT_EQ(VLString::stringByDecodingXMLEntities(encoded), members);
}
