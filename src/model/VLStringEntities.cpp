/*
 * Encodes and decodes two kinds of XML reference, the named ones from a small fixed table and the
 * decimal ones by computing code points. Both decoders hop from one "&" to the next, copying the
 * untouched stretch before each reference they replace, and hand back the receiver itself when
 * they replaced nothing. Output is never scanned again, so a character that was just decoded
 * cannot form a new reference with the text after it. The dictionary and the order list are built
 * from the same table, so the three cannot disagree.
 */
#include "VLStringEntities.h"

#include "VLCharacterSet.h"

namespace {

struct Entity
{
    // Without the "&" and ";", so a whole reference is two characters longer than its name.
    QStringView name;
    QChar character;
};

// In processing order.
constexpr Entity Entities[] = {
    {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}, {u"amp", u'&'},
};

// The entity whose reference ("&name;") starts at the "&" at index, or none.
const Entity *entityReferenceAt(QStringView text, qsizetype index)
{
    // The caller guarantees an "&" at index, so this slice is valid even when the "&" is the last
    // character.
    const QStringView rest = text.sliced(index + 1);
    for (const Entity &entity : Entities) {
        // The size must exceed the name's length, or reading the ";" would run past the end, as
        // with a text ending in "&lt".
        if (rest.size() > entity.name.size() && rest.startsWith(entity.name) &&
            rest[entity.name.size()] == u';')
            return &entity;
    }
    return nullptr;
}

const Entity *entityForCharacter(QChar c)
{
    for (const Entity &entity : Entities) {
        if (entity.character == c)
            return &entity;
    }
    return nullptr;
}

void appendReference(QString &text, const Entity &entity)
{
    text.append(QLatin1Char('&'));
    text.append(entity.name);
    text.append(QLatin1Char(';'));
}

// The code point of the decimal digits, or 0 when they are no digits or name no character that can stand
// in text.
char32_t decimalCodePoint(QStringView digits)
{
    constexpr char32_t LastCodePoint = 0x10FFFF;
    if (digits.isEmpty())
        return 0;
    char32_t value = 0;
    for (QChar digit : digits) {
        if (digit < u'0' || digit > u'9')
            return 0;
        value = value * 10 + (digit.unicode() - u'0');
        // Testing after every digit also prevents overflow: the value entering a round is at most
        // 0x10FFFF, and ten times that plus 9 fits easily in 32 bits.
        if (value > LastCodePoint)
            return 0;
    }
    return QChar::isSurrogate(value) ? 0 : value;
}

// The value in decimal, zero-padded to at least minimumDigits, without a temporary string.
void appendDecimal(QString &text, uint value, int minimumDigits)
{
    // Ten digits hold the largest 32-bit value, 4294967295.
    char16_t digits[10];
    int count = 0;
    // The loop runs at least once so that 0 still yields a digit. Digits come out lowest first,
    // hence the backward copy below.
    do {
        digits[count++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = count; i < minimumDigits; ++i)
        text.append(QLatin1Char('0'));
    while (count > 0)
        text.append(QChar(digits[--count]));
}

} // namespace

namespace VLString {

const QHash<QString, QChar> &entitiesDict()
{
    static const QHash<QString, QChar> dictionary = [] {
        QHash<QString, QChar> d;
        for (const Entity &entity : Entities)
            d.insert(entity.name.toString(), entity.character);
        return d;
    }();
    return dictionary;
}

// The functions here work in one pass and do not need this order. Code that decodes one entity at
// a time does: with "amp" first, "&amp;lt;" would become "&lt;" and then "<".
const QStringList &entitiesOrder()
{
    static const QStringList order = [] {
        QStringList names;
        for (const Entity &entity : Entities)
            names.append(entity.name.toString());
        return names;
    }();
    return order;
}

QString stringByDecodingEntities(const QString &receiver)
{
    QString result;
    qsizetype copiedUpTo = 0;
    for (qsizetype at = receiver.indexOf(QLatin1Char('&')); at >= 0;
         at = receiver.indexOf(QLatin1Char('&'), at + 1)) {
        const Entity *entity = entityReferenceAt(receiver, at);
        if (!entity)
            continue;
        result.append(QStringView(receiver).sliced(copiedUpTo, at - copiedUpTo));
        result.append(entity->character);
        copiedUpTo = at + entity->name.size() + 2;
        // The loop resumes at at + 1, so this continues right behind the reference. In "a&lt;b"
        // the "&" is at 1, copiedUpTo becomes 5, and the next search starts at 5.
        at = copiedUpTo - 1;
    }
    // Zero can only mean that nothing was replaced, since any replaced reference ends beyond the
    // start.
    if (copiedUpTo == 0)
        return receiver;
    result.append(QStringView(receiver).sliced(copiedUpTo));
    return result;
}

QString stringByEncodingEntities(const QString &receiver)
{
    QString result;
    result.reserve(receiver.size() + receiver.size() / 8);
    for (qsizetype i = 0; i < receiver.size(); ++i) {
        const QChar c = receiver[i];
        if (c == u'&') {
            // An existing reference is copied whole so that encoding twice changes nothing more:
            // "&lt; & <" becomes "&lt; &amp; &lt;", and stays so.
            if (const Entity *existing = entityReferenceAt(receiver, i)) {
                appendReference(result, *existing);
                i += existing->name.size() + 1;
                continue;
            }
        }
        if (const Entity *entity = entityForCharacter(c))
            appendReference(result, *entity);
        else
            result.append(c);
    }
    return result;
}

QString stringByDecodingXMLEntities(const QString &receiver)
{
    QString result;
    qsizetype copiedUpTo = 0;
    qsizetype semicolon = -1; // the first ";" at or after the digits of the current reference
    for (qsizetype at = receiver.indexOf(u"&#"); at >= 0;) {
        const qsizetype digitsStart = at + 2;
        // The semicolon found earlier is reused until the digits start beyond it, so many "&#"
        // before one distant ";" do not each trigger a new scan.
        if (semicolon < digitsStart)
            semicolon = receiver.indexOf(QLatin1Char(';'), digitsStart);
        // With no ";" left, no later reference can be complete either.
        if (semicolon < 0)
            break;
        const char32_t codePoint =
            decimalCodePoint(QStringView(receiver).sliced(digitsStart, semicolon - digitsStart));
        if (codePoint != 0) {
            result.append(QStringView(receiver).sliced(copiedUpTo, at - copiedUpTo));
            result.append(QStringView(QChar::fromUcs4(codePoint)));
            copiedUpTo = semicolon + 1;
            at = receiver.indexOf(u"&#", copiedUpTo);
        } else {
            // Left as it stands; a reference may still start inside it ("&#&#65;").
            at = receiver.indexOf(u"&#", digitsStart);
        }
    }
    if (copiedUpTo == 0)
        return receiver;
    result.append(QStringView(receiver).sliced(copiedUpTo));
    return result;
}

QString stringByEncodingXMLEntities(const QString &receiver)
{
    const VLCharacterSet encoded = VLCharacterSet::xmlEncodedEntityCharacterSet();
    QString result;
    result.reserve(receiver.size());
    for (const QChar c : receiver) {
        if (!encoded.contains(c.unicode())) {
            result.append(c);
            continue;
        }
        result.append(QLatin1String("&#"));
        // The padding does no harm on the way back, since decimalCodePoint reads "0233" as 233.
        appendDecimal(result, c.unicode(), 4);
        result.append(QLatin1Char(';'));
    }
    return result;
}

} // namespace VLString
