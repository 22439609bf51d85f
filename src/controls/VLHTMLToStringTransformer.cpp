/*
 * Decodes references in one pass from left to right. The main loop jumps from ampersand to
 * ampersand, asks referenceAt for a character and the length it occupies, and copies the plain
 * text before each hit in one piece. A length of 0 means no match at every level, and such text is
 * carried over unchanged.
 */
#include "VLHTMLToStringTransformer.h"

#include "platform/VLHexDigit.h"

#include <QString>

#include <array>

namespace {

struct Reference
{
    char32_t codePoint = 0;
    qsizetype length = 0; // 0: no reference starts here
};

constexpr qsizetype MaximumDigits = 10;

int digitValue(QChar c, int base)
{
    const int digit = VLHexDigitValue(c);
    // In base 10 the letters a to f, worth 10 to 15, count as no digit.
    return digit < base ? digit : -1;
}

// The character reference "&#...;" at the ampersand.
Reference numericReferenceAt(QStringView text, qsizetype ampersand)
{
    // Skips "&#", which the caller has already matched.
    qsizetype index = ampersand + 2;
    int base = 10;
    if (index < text.size() && (text.at(index) == u'x' || text.at(index) == u'X')) {
        base = 16;
        ++index;
    }
    const qsizetype firstDigit = index;
    quint64 value = 0;
    // The bound lets an eleventh digit in, which tells a run that is too long from one of exactly
    // ten. Eleven hexadecimal digits fill 44 bits, so the value cannot overflow.
    while (index < text.size() && index - firstDigit <= MaximumDigits) {
        const int digit = digitValue(text.at(index), base);
        if (digit < 0)
            break;
        value = value * quint64(base) + quint64(digit);
        ++index;
    }
    const qsizetype digits = index - firstDigit;
    if (digits == 0 || digits > MaximumDigits || index >= text.size() || text.at(index) != u';')
        return {};
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {};
    // In "&#233;" the index stops at the semicolon, offset 5, so the length is 6.
    return {char32_t(value), index + 1 - ampersand};
}

Reference referenceAt(QStringView text, qsizetype ampersand)
{
    static const std::array<std::pair<QStringView, char16_t>, 5> entities{
        {{u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}, {u"&amp;", u'&'}}};
    const QStringView rest = text.sliced(ampersand);
    if (rest.startsWith(u"&#"))
        return numericReferenceAt(text, ampersand);
    for (const auto &[entity, character] : entities) {
        if (rest.startsWith(entity))
            return {character, entity.size()};
    }
    return {};
}

} // namespace

QVariant VLHTMLToStringTransformer::transformedValue(const QVariant &value)
{
    const QString text = value.toString();
    if (text.isEmpty())
        return value;
    QString result;
    qsizetype copiedUpTo = 0;
    for (qsizetype ampersand = text.indexOf(u'&'); ampersand >= 0;) {
        const Reference reference = referenceAt(text, ampersand);
        if (reference.length == 0) {
            // Steps over this ampersand alone, so that in "&&lt;" the second one is still found.
            ampersand = text.indexOf(u'&', ampersand + 1);
            continue;
        }
        if (copiedUpTo == 0)
            result.reserve(text.size());
        result.append(QStringView(text).sliced(copiedUpTo, ampersand - copiedUpTo));
        const char32_t codePoint[] = {reference.codePoint};
        // A code point above U+FFFF becomes a surrogate pair, two QChars.
        result.append(QString::fromUcs4(codePoint, 1));
        copiedUpTo = ampersand + reference.length;
        // The search goes on in the source text and not in the result, so a decoded ampersand
        // cannot start another reference.
        ampersand = text.indexOf(u'&', copiedUpTo);
    }
    // Still 0 means nothing was decoded, since any decoded reference moves it forward by at least
    // four characters.
    if (copiedUpTo == 0)
        return text;
    result.append(QStringView(text).sliced(copiedUpTo));
    return result;
}
