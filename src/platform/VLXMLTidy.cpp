/*
 * Repairs the bytes of an XML document in a single forward scan, so that a tolerant parser loses
 * less of the text. The scan looks at one byte to choose between markup, reference and plain
 * character, and each handler appends to one shared output buffer and answers the index where
 * scanning resumes. The encoding decision has to come before the scan, because it sets how bytes
 * above ASCII and HTML entities are written. Entity names declared in a document type declaration
 * are collected on the way and steer the references that come after it. Input in a wide encoding
 * bypasses the scan.
 */
#include "VLXMLTidy.h"

#include "VLXMLEncoding.h"

#include <QSet>

#include <algorithm>
#include <string_view>

namespace {

// One row of the lookup table. A single char16_t is enough because the table's values all fit in
// 16 bits, and none is 0, which leaves 0 free to mean "no such entity".
struct NamedCharacter
{
    std::string_view name;
    char16_t character;
};

// The named entities of HTML 4 without the five XML ones, sorted by name (byte order) for lookup.
// clang-format off
constexpr NamedCharacter HTMLEntities[] = {
    {"AElig", 0xC6}, {"Aacute", 0xC1}, {"Acirc", 0xC2}, {"Agrave", 0xC0}, {"Alpha", 0x391}, {"Aring", 0xC5},
    {"Atilde", 0xC3}, {"Auml", 0xC4}, {"Beta", 0x392}, {"Ccedil", 0xC7}, {"Chi", 0x3A7}, {"Dagger", 0x2021},
    {"Delta", 0x394}, {"ETH", 0xD0}, {"Eacute", 0xC9}, {"Ecirc", 0xCA}, {"Egrave", 0xC8}, {"Epsilon", 0x395},
    {"Eta", 0x397}, {"Euml", 0xCB}, {"Gamma", 0x393}, {"Iacute", 0xCD}, {"Icirc", 0xCE}, {"Igrave", 0xCC},
    {"Iota", 0x399}, {"Iuml", 0xCF}, {"Kappa", 0x39A}, {"Lambda", 0x39B}, {"Mu", 0x39C}, {"Ntilde", 0xD1},
    {"Nu", 0x39D}, {"OElig", 0x152}, {"Oacute", 0xD3}, {"Ocirc", 0xD4}, {"Ograve", 0xD2}, {"Omega", 0x3A9},
    {"Omicron", 0x39F}, {"Oslash", 0xD8}, {"Otilde", 0xD5}, {"Ouml", 0xD6}, {"Phi", 0x3A6}, {"Pi", 0x3A0},
    {"Prime", 0x2033}, {"Psi", 0x3A8}, {"Rho", 0x3A1}, {"Scaron", 0x160}, {"Sigma", 0x3A3}, {"THORN", 0xDE},
    {"Tau", 0x3A4}, {"Theta", 0x398}, {"Uacute", 0xDA}, {"Ucirc", 0xDB}, {"Ugrave", 0xD9}, {"Upsilon", 0x3A5},
    {"Uuml", 0xDC}, {"Xi", 0x39E}, {"Yacute", 0xDD}, {"Yuml", 0x178}, {"Zeta", 0x396}, {"aacute", 0xE1},
    {"acirc", 0xE2}, {"acute", 0xB4}, {"aelig", 0xE6}, {"agrave", 0xE0}, {"alefsym", 0x2135},
    {"alpha", 0x3B1}, {"and", 0x2227}, {"ang", 0x2220}, {"aring", 0xE5}, {"asymp", 0x2248}, {"atilde", 0xE3},
    {"auml", 0xE4}, {"bdquo", 0x201E}, {"beta", 0x3B2}, {"brvbar", 0xA6}, {"bull", 0x2022}, {"cap", 0x2229},
    {"ccedil", 0xE7}, {"cedil", 0xB8}, {"cent", 0xA2}, {"chi", 0x3C7}, {"circ", 0x2C6}, {"clubs", 0x2663},
    {"cong", 0x2245}, {"copy", 0xA9}, {"crarr", 0x21B5}, {"cup", 0x222A}, {"curren", 0xA4}, {"dArr", 0x21D3},
    {"dagger", 0x2020}, {"darr", 0x2193}, {"deg", 0xB0}, {"delta", 0x3B4}, {"diams", 0x2666},
    {"divide", 0xF7}, {"eacute", 0xE9}, {"ecirc", 0xEA}, {"egrave", 0xE8}, {"empty", 0x2205},
    {"emsp", 0x2003}, {"ensp", 0x2002}, {"epsilon", 0x3B5}, {"equiv", 0x2261}, {"eta", 0x3B7}, {"eth", 0xF0},
    {"euml", 0xEB}, {"euro", 0x20AC}, {"exist", 0x2203}, {"fnof", 0x192}, {"forall", 0x2200},
    {"frac12", 0xBD}, {"frac14", 0xBC}, {"frac34", 0xBE}, {"frasl", 0x2044}, {"gamma", 0x3B3}, {"ge", 0x2265},
    {"hArr", 0x21D4}, {"harr", 0x2194}, {"hearts", 0x2665}, {"hellip", 0x2026}, {"iacute", 0xED},
    {"icirc", 0xEE}, {"iexcl", 0xA1}, {"igrave", 0xEC}, {"image", 0x2111}, {"infin", 0x221E}, {"int", 0x222B},
    {"iota", 0x3B9}, {"iquest", 0xBF}, {"isin", 0x2208}, {"iuml", 0xEF}, {"kappa", 0x3BA}, {"lArr", 0x21D0},
    {"lambda", 0x3BB}, {"lang", 0x2329}, {"laquo", 0xAB}, {"larr", 0x2190}, {"lceil", 0x2308},
    {"ldquo", 0x201C}, {"le", 0x2264}, {"lfloor", 0x230A}, {"lowast", 0x2217}, {"loz", 0x25CA},
    {"lrm", 0x200E}, {"lsaquo", 0x2039}, {"lsquo", 0x2018}, {"macr", 0xAF}, {"mdash", 0x2014},
    {"micro", 0xB5}, {"middot", 0xB7}, {"minus", 0x2212}, {"mu", 0x3BC}, {"nabla", 0x2207}, {"nbsp", 0xA0},
    {"ndash", 0x2013}, {"ne", 0x2260}, {"ni", 0x220B}, {"not", 0xAC}, {"notin", 0x2209}, {"nsub", 0x2284},
    {"ntilde", 0xF1}, {"nu", 0x3BD}, {"oacute", 0xF3}, {"ocirc", 0xF4}, {"oelig", 0x153}, {"ograve", 0xF2},
    {"oline", 0x203E}, {"omega", 0x3C9}, {"omicron", 0x3BF}, {"oplus", 0x2295}, {"or", 0x2228},
    {"ordf", 0xAA}, {"ordm", 0xBA}, {"oslash", 0xF8}, {"otilde", 0xF5}, {"otimes", 0x2297}, {"ouml", 0xF6},
    {"para", 0xB6}, {"part", 0x2202}, {"permil", 0x2030}, {"perp", 0x22A5}, {"phi", 0x3C6}, {"pi", 0x3C0},
    {"piv", 0x3D6}, {"plusmn", 0xB1}, {"pound", 0xA3}, {"prime", 0x2032}, {"prod", 0x220F}, {"prop", 0x221D},
    {"psi", 0x3C8}, {"rArr", 0x21D2}, {"radic", 0x221A}, {"rang", 0x232A}, {"raquo", 0xBB}, {"rarr", 0x2192},
    {"rceil", 0x2309}, {"rdquo", 0x201D}, {"real", 0x211C}, {"reg", 0xAE}, {"rfloor", 0x230B}, {"rho", 0x3C1},
    {"rlm", 0x200F}, {"rsaquo", 0x203A}, {"rsquo", 0x2019}, {"sbquo", 0x201A}, {"scaron", 0x161},
    {"sdot", 0x22C5}, {"sect", 0xA7}, {"shy", 0xAD}, {"sigma", 0x3C3}, {"sigmaf", 0x3C2}, {"sim", 0x223C},
    {"spades", 0x2660}, {"sub", 0x2282}, {"sube", 0x2286}, {"sum", 0x2211}, {"sup", 0x2283}, {"sup1", 0xB9},
    {"sup2", 0xB2}, {"sup3", 0xB3}, {"supe", 0x2287}, {"szlig", 0xDF}, {"tau", 0x3C4}, {"there4", 0x2234},
    {"theta", 0x3B8}, {"thetasym", 0x3D1}, {"thinsp", 0x2009}, {"thorn", 0xFE}, {"tilde", 0x2DC},
    {"times", 0xD7}, {"trade", 0x2122}, {"uArr", 0x21D1}, {"uacute", 0xFA}, {"uarr", 0x2191}, {"ucirc", 0xFB},
    {"ugrave", 0xF9}, {"uml", 0xA8}, {"upsih", 0x3D2}, {"upsilon", 0x3C5}, {"uuml", 0xFC}, {"weierp", 0x2118},
    {"xi", 0x3BE}, {"yacute", 0xFD}, {"yen", 0xA5}, {"yuml", 0xFF}, {"zeta", 0x3B6}, {"zwj", 0x200D},
    {"zwnj", 0x200C},
};
// clang-format on

char16_t htmlEntityCharacter(std::string_view name)
{
    // The binary search finds the first entry not less than the name, which need not be the name
    // itself: "amp" lands on "and". The comparison is case-sensitive, so "Eacute" and "eacute" are
    // different characters.
    const auto found =
        std::lower_bound(std::begin(HTMLEntities), std::end(HTMLEntities), name,
                         [](const NamedCharacter &entry, std::string_view key) { return entry.name < key; });
    // The end check must come first, since a name sorting after "zwnj" leaves nothing to
    // dereference. For "amp" the names differ and the answer is 0, which is how the XML entities
    // stay references.
    return found != std::end(HTMLEntities) && found->name == name ? found->character : 0;
}

// Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0 allows.
bool isForbiddenControl(unsigned char c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// Bytes from 0x80 up count as name bytes without being decoded, so a name with accented letters is
// scanned whole; this is looser than XML's own name rule.
bool isNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool isNameCharacter(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool isHexDigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Data in UTF-16 or UTF-32, by its byte order mark or by the zero bytes around the first "<".
bool isWideEncoding(const QByteArray &data)
{
    // One byte or none cannot show a wide encoding, and such data goes through the normal scan.
    if (data.size() < 2)
        return false;
    const auto byte = [&data](qsizetype i) { return i < data.size() ? uchar(data[i]) : 0xFFu; };
    // "<" is 3C 00 or 00 3C in UTF-16, and 3C 00 00 00 or 00 00 00 3C in UTF-32, so a zero shows
    // up within the first two bytes in all four. The UTF-32 byte order marks are caught too: one
    // begins FF FE, the other 00 00.
    return (byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0xFF && byte(1) == 0xFE) || byte(0) == 0 ||
           byte(1) == 0;
}

// Holds the state of one pass: the input, the growing output, the encoding decision and the
// declared entity names. An instance is meant for one run, since the output and the names are not
// reset.
class Tidier
{
public:
    explicit Tidier(const QByteArray &data) : m_data(data), m_length(data.size())
    {
        // Leaves room for repairs that lengthen the text, such as "&" growing to five bytes: 1600
        // bytes of input reserve 1716. It is only a hint, and the buffer still grows when repairs
        // need more.
        m_output.reserve(m_length + m_length / 16 + 16);
    }

    QByteArray run()
    {
        qsizetype i = 0;
        // A UTF-8 byte order mark is passed through unchanged, and scanning starts after it.
        if (m_data.startsWith("\xEF\xBB\xBF")) {
            m_output.append(m_data.left(3));
            i = 3;
        }
        const QByteArray encoding = VLXMLEncoding::declaredEncoding(m_data);
        // No declared encoding means UTF-8, as in XML itself. With any other name, bytes above
        // ASCII must not be judged as UTF-8, because they may be valid text in that encoding.
        m_decodesUTF8 = encoding.isEmpty() || encoding == "utf-8" || encoding == "utf8";
        // Each handler answers an index greater than the one it was given, which is what makes the
        // loop end.
        while (i < m_length) {
            const char c = m_data[i];
            if (c == '<')
                i = copyMarkupStart(i);
            else if (c == '&')
                i = copyReference(i);
            else
                i = copyCharacter(i, m_length, true);
        }
        return m_output;
    }

private:
    // The view stops at the end of the data, so a truncated opener such as "<![CDA" compares false
    // instead of being read past the end. The index must not exceed the length.
    bool startsWith(qsizetype i, std::string_view text) const
    {
        return std::string_view(m_data.constData() + i, size_t(m_length - i)).starts_with(text);
    }

    // Past the end this answers 0, which is no space, digit, name byte or ";", so lookahead needs
    // no bounds check of its own. The index must not be negative.
    uchar byteAt(qsizetype i) const { return i < m_length ? uchar(m_data[i]) : 0; }

    // The end of the first terminator at or after i, or the end of the data.
    qsizetype endOf(qsizetype i, const char *terminator) const
    {
        const qsizetype found = m_data.indexOf(terminator, i);
        return found < 0 ? m_length : found + qsizetype(qstrlen(terminator));
    }

    // At a "<": sections whose text holds no references are copied with the character fixes only.
    qsizetype copyMarkupStart(qsizetype i)
    {
        // The search for a terminator begins after the whole opener, so that the dashes of "<!-->"
        // are not taken for the comment's end. An unterminated section runs to the end of the
        // data. For an ordinary tag only the "<" is taken here; the rest returns to the main loop,
        // so references in attribute values are repaired like those in text.
        qsizetype end;
        if (startsWith(i, "<![CDATA["))
            end = endOf(i + 9, "]]>");
        else if (startsWith(i, "<!--"))
            end = endOf(i + 4, "-->");
        else if (startsWith(i, "<?"))
            end = endOf(i + 2, "?>");
        else if (startsWith(i, "<!DOCTYPE"))
            end = endOfDoctype(i + 9);
        else
            end = i + 1;
        copyCharacters(i, end);
        return end;
    }

    // The end of a document type declaration, noting the general entities its internal subset declares:
    // a document that declares an entity named like an HTML one means its own.
    qsizetype endOfDoctype(qsizetype i)
    {
        // Inside the brackets a ">" ends only a single declaration. In "<!DOCTYPE r [<!ENTITY a
        // "x">]>" the first ">" is stepped over and the one after "]" ends the whole declaration.
        bool inSubset = false;
        while (i < m_length) {
            const char c = m_data[i];
            // Quoted literals are skipped whole, so a ">", "[" or "]" inside one changes nothing.
            // An unclosed quote takes the rest of the data.
            if (c == '"' || c == '\'') {
                const qsizetype close = m_data.indexOf(c, i + 1);
                i = close < 0 ? m_length : close + 1;
            } else if (inSubset && startsWith(i, "<!--")) {
                // Comments and processing instructions are jumped over as units; otherwise an
                // apostrophe in a comment would be taken for an opening quote, and an entity
                // declared inside one would be noted.
                i = endOf(i + 4, "-->");
            } else if (inSubset && startsWith(i, "<?")) {
                i = endOf(i + 2, "?>");
            } else if (inSubset && startsWith(i, "<!ENTITY")) {
                // Only the name is consumed here; the entity's value is then skipped by the quote
                // branch.
                i = noteEntityDeclaration(i + 8);
            } else if (c == '[') {
                inSubset = true;
                ++i;
            } else if (c == ']') {
                inSubset = false;
                ++i;
            } else if (c == '>' && !inSubset) {
                return i + 1;
            } else {
                ++i;
            }
        }
        return m_length;
    }

    qsizetype noteEntityDeclaration(qsizetype i)
    {
        while (isSpace(byteAt(i)))
            ++i;
        // A "%" marks a parameter entity, which is referenced as "%name;" and lives apart from
        // general entities, so its name must not shadow an HTML one.
        if (byteAt(i) == '%')
            return i + 1;
        const qsizetype start = i;
        while (i < m_length && isNameCharacter(byteAt(i)))
            ++i;
        m_declaredEntities.insert(m_data.mid(start, i - start));
        return i;
    }

    // At a "&": a well-formed reference is kept, an HTML entity becomes its character, and any other
    // "&" is escaped.
    qsizetype copyReference(qsizetype i)
    {
        // From here on, end moves to the byte that should be ";", or becomes -1 when nothing after
        // the "&" can form a reference.
        qsizetype end = i + 1;
        bool isCharacterReference = false;
        if (byteAt(end) == '#') {
            isCharacterReference = true;
            // XML allows only a lower-case "x" here, so "&#X41;" finds no decimal digits and has
            // its "&" escaped.
            const bool hex = byteAt(end + 1) == 'x';
            end += hex ? 2 : 1;
            const qsizetype digits = end;
            while (end < m_length && (hex ? isHexDigit(byteAt(end)) : isDigit(byteAt(end))))
                ++end;
            // At least one digit is required: "&#;" and "&#x;" are not references.
            if (end == digits)
                end = -1;
        } else if (isNameStart(byteAt(end))) {
            while (end < m_length && isNameCharacter(byteAt(end)))
                ++end;
        } else {
            end = -1;
        }
        // The negative test must come before the byte is read. In "AT&T Inc" the scan stops at the
        // space, so "&amp;" is written and only the "&" is consumed; the "T" is then copied as
        // ordinary text. A reference cut off by the end of the data is escaped the same way.
        if (end < 0 || byteAt(end) != ';') {
            m_output.append("&amp;");
            return i + 1;
        }
        // An empty name stands for a numeric reference and skips the lookup. For "&eacute;" at
        // index 0, end is 7 and the six bytes from index 1 give "eacute".
        const QByteArray name = isCharacterReference ? QByteArray() : m_data.mid(i + 1, end - i - 1);
        const char16_t character = name.isEmpty() || m_declaredEntities.contains(name)
                                       ? 0
                                       : htmlEntityCharacter(std::string_view(name.constData(), name.size()));
        // Numeric references, XML entities, names the document declares and unknown names are all
        // copied as references, ";" included. Otherwise "&eacute;" becomes the bytes C3 A9 in
        // UTF-8 data, or "&#233;" in another encoding, where raw UTF-8 bytes would be misread.
        if (character == 0)
            copyCharacters(i, end + 1);
        else if (m_decodesUTF8)
            appendCharacter(character);
        else
            m_output.append("&#" + QByteArray::number(uint(character)) + ';');
        return end + 1;
    }

    // Copies a range in which "<" and "&" have no special meaning. The ranges passed in end just
    // after an ASCII byte or at the end of the data, so no well-formed UTF-8 sequence straddles
    // the limit.
    void copyCharacters(qsizetype from, qsizetype to)
    {
        while (from < to)
            from = copyCharacter(from, to, false);
    }

    // Copies the character at i, or its repair, and answers where the next one starts. A run of plain
    // ASCII is copied at once, up to the limit or, when asked, up to the next "<" or "&".
    qsizetype copyCharacter(qsizetype i, qsizetype limit, bool stopsAtMarkup)
    {
        const uchar c = uchar(m_data[i]);
        if (c < 0x80) {
            qsizetype end = i;
            // The "end > i" test lets the first byte through even if it is "<" or "&". Without it
            // the run would be empty, and the byte would be dropped below as if it were a
            // forbidden control.
            for (uchar b; end < limit && (b = byteAt(end)) < 0x80 && !isForbiddenControl(b); ++end) {
                if (stopsAtMarkup && end > i && (b == '<' || b == '&'))
                    break;
            }
            if (end == i)
                return i + 1; // a control character XML forbids
            m_output.append(m_data.constData() + i, end - i);
            return end;
        }
        // In another encoding the byte passes through untouched; forbidden control characters have
        // already been dropped above.
        if (!m_decodesUTF8) {
            m_output.append(char(c));
            return i + 1;
        }
        const qsizetype length = utf8SequenceLength(i);
        // Only one byte is consumed, so the bytes after it get their own chance to be valid. In E9
        // 73, the E9 announces three bytes but 73 continues nothing, so E9 is converted alone and
        // "s" follows as usual.
        if (length == 0) {
            appendCharacter(VLXMLEncoding::windows1252Character(c));
            return i + 1;
        }
        // U+FFFE and U+FFFF are the only characters XML forbids that UTF-8 above ASCII can hold.
        const bool forbidden = length == 3 && c == 0xEF && byteAt(i + 1) == 0xBF && byteAt(i + 2) >= 0xBE;
        // A forbidden character writes nothing, yet the return still steps over its three bytes.
        if (!forbidden)
            m_output.append(m_data.constData() + i, length);
        return i + length;
    }

    // The length of the well-formed UTF-8 sequence at i (shortest form, no surrogate, at most
    // U+10FFFF), or 0.
    qsizetype utf8SequenceLength(qsizetype i) const
    {
        const uchar lead = byteAt(i);
        // Tests the byte k places after the lead. The bounds can be narrowed for the second byte,
        // where the overlong, surrogate and out-of-range forms are told apart.
        const auto continuation = [this, i](qsizetype k, uchar low = 0x80, uchar high = 0xBF) {
            const uchar b = byteAt(i + k);
            return i + k < m_length && b >= low && b <= high;
        };
        // C0 and C1 are left out because they could only begin overlong forms of ASCII.
        if (lead >= 0xC2 && lead <= 0xDF)
            return continuation(1) ? 2 : 0;
        if (lead >= 0xE0 && lead <= 0xEF) {
            // After E0, a second byte below A0 would be an overlong form; after ED, one above 9F
            // would encode a surrogate, as ED A0 80 does for U+D800.
            const uchar low = lead == 0xE0 ? 0xA0 : 0x80;
            const uchar high = lead == 0xED ? 0x9F : 0xBF;
            return continuation(1, low, high) && continuation(2) ? 3 : 0;
        }
        if (lead >= 0xF0 && lead <= 0xF4) {
            // After F0, a second byte below 90 would be overlong; after F4, one above 8F would
            // pass the Unicode limit, as F4 90 80 80 would give U+110000.
            const uchar low = lead == 0xF0 ? 0x90 : 0x80;
            const uchar high = lead == 0xF4 ? 0x8F : 0xBF;
            return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
        }
        // Stray continuation bytes and leads that UTF-8 never uses end up here.
        return 0;
    }

    // UTF-8 of a character of the Basic Multilingual Plane, where every character this pass makes lies.
    void appendCharacter(char16_t character)
    {
        // Six bits go into each continuation byte, the rest into the lead: U+00E9 gives C3 A9, and
        // U+20AC gives E2 82 AC.
        if (character < 0x80) {
            m_output.append(char(character));
        } else if (character < 0x800) {
            m_output.append(char(0xC0 | (character >> 6)));
            m_output.append(char(0x80 | (character & 0x3F)));
        } else {
            m_output.append(char(0xE0 | (character >> 12)));
            m_output.append(char(0x80 | ((character >> 6) & 0x3F)));
            m_output.append(char(0x80 | (character & 0x3F)));
        }
    }

    // A reference, not a copy: the caller's array must outlive this object.
    const QByteArray &m_data;
    const qsizetype m_length;
    QByteArray m_output;
    bool m_decodesUTF8 = true;
    // Filled when the document type declaration is scanned and consulted for each named reference
    // after it.
    QSet<QByteArray> m_declaredEntities;
};

} // namespace

QByteArray VLXMLTidy::tidiedData(const QByteArray &data)
{
    // This test must come before the scan, which would drop the zero bytes of wide text as
    // forbidden controls.
    if (isWideEncoding(data))
        return data;
    return Tidier(data).run();
}
