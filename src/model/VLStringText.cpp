/*
 * Cleans, encodes, splits, compares and generates text for the rest of the program. Functions that
 * take a non-const reference change their argument, the others return a result and leave it alone.
 * Removing and replacing characters of a set share one helper, which steps by code point. The
 * random generator and the file name collator are kept per thread, so they need no locking.
 */
#include "VLStringText.h"

#include "VLCharacterSet.h"

#include <QCollator>
#include <QLocale>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <random>

namespace {

// The receiver with every character of the set replaced by the replacement. Shares the receiver's data
// when nothing matches.
QString replacingCharactersInSet(const QString &receiver, const VLCharacterSet &set, QStringView replacement)
{
    // Everything before copiedUpTo is already in the result, in its replaced form. Zero also means
    // that nothing matched yet, since a match ends behind the first unit.
    QString result;
    qsizetype copiedUpTo = 0;
    qsizetype length = 0;
    for (qsizetype i = 0; i < receiver.size(); i += length) {
        // codePointAt also stores the length that the loop then steps by, so a surrogate pair is
        // looked up as one character.
        if (!set.contains(VLCharacterSet::codePointAt(receiver, i, &length)))
            continue;
        if (copiedUpTo == 0)
            result.reserve(receiver.size());
        result.append(QStringView(receiver).sliced(copiedUpTo, i - copiedUpTo));
        result.append(replacement);
        copiedUpTo = i + length;
    }
    if (copiedUpTo == 0)
        return receiver;
    result.append(QStringView(receiver).sliced(copiedUpTo));
    return result;
}

// Narrower than the set stringByRemovingNewlines uses: a vertical tab or form feed does not end a
// line here.
bool isLineTerminator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

bool mayStandInURL(uchar byte)
{
    static constexpr char allowed[] = "-._~:/?#[]@!$&'()*+,;=";
    // The zero byte is excluded first, because strchr would find it as the end of the list. "%" is
    // not in the list; the caller decides about it.
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           (byte != 0 && std::strchr(allowed, byte) != nullptr);
}

bool isTextHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Orders UTF-16 text by code point: surrogates (the supplementary planes) sort above U+E000-U+FFFF.
char16_t codePointOrderKey(char16_t unit)
{
    // Surrogates move up to 0xF800-0xFFFF and the units from 0xE000 move down to 0xD800-0xF7FF.
    // U+FFFF thus gets 0xF7FF and sorts before U+10000, whose first unit 0xD800 gets 0xF800.
    if (unit < 0xD800)
        return unit;
    return unit >= 0xE000 ? unit - 0x800 : unit + 0x2000;
}

std::strong_ordering compareCodePoints(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return codePointOrderKey(a[i].unicode()) <=> codePointOrderKey(b[i].unicode());
    }
    // When one text begins with the other, the shorter comes first.
    return a.size() <=> b.size();
}

// One collator per thread, made again when the default locale changes. The C locale is replaced by
// English: QCollator compares plain code units in the C locale, which would lose the numeric and
// case-insensitive order.
const QCollator &fileNameCollator()
{
    // A change of locale rebuilds the collator in place, so callers should use the returned
    // reference at once and not hand it to another thread.
    thread_local QLocale collatorLocale;
    thread_local std::optional<QCollator> collator;
    const QLocale current;
    if (!collator || collatorLocale != current) {
        // Remembers the default locale itself, not the English one used instead of C. Otherwise
        // the comparison above would differ on every call under C and rebuild the collator each
        // time.
        collatorLocale = current;
        collator.emplace(current.language() == QLocale::C ? QLocale(QLocale::English) : current);
        collator->setNumericMode(true);
        collator->setCaseSensitivity(Qt::CaseInsensitive); // ICU then ignores width as well
    }
    return *collator;
}

} // namespace

namespace VLString {

std::optional<QString> stringWithCString(const char *cString, QStringConverter::Encoding encoding,
                                         qint64 length)
{
    if (!cString)
        return std::nullopt;
    // Reads up to the first zero byte or length bytes, whichever comes first, so the buffer needs
    // no terminator if it holds length bytes. A length of zero or less gives an empty text, not a
    // failure.
    const qsizetype byteCount = length > 0 ? qsizetype(::strnlen(cString, size_t(length))) : 0;
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    // The decoder converts when its result is turned into a QString. With auto here, hasError
    // would be asked before a single byte was decoded.
    QString text = decoder.decode(QByteArrayView(cString, byteCount));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString stringByRemovingNewlines(const QString &receiver)
{
    // Nearly every text has none (every link of a feed read passes through here): those are answered
    // without looking each character up in the set. The test takes the set's members, U+000A to U+000D,
    // U+0085, U+2028 and U+2029, all in the basic plane.
    const bool hasNewline = std::any_of(receiver.cbegin(), receiver.cend(), [](QChar c) {
        // If the set gains a member, this test needs it too, or a text holding just that character
        // would come back unchanged.
        const char16_t u = c.unicode();
        return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
    });
    return hasNewline ? stringByRemovingCharactersInSet(receiver, VLCharacterSet::newlineCharacterSet())
                      : receiver;
}

QString stringByRemovingControlAndIllegalCharacters(const QString &receiver)
{
    // Built on the first call, which C++ guards against concurrent threads, and then just read.
    static const VLCharacterSet removed = [] {
        VLCharacterSet set = VLCharacterSet::controlCharacterSet();
        set.insertSet(VLCharacterSet::illegalCharacterSet());
        return set;
    }();
    return stringByRemovingCharactersInSet(receiver, removed);
}

// Encodes the UTF-8 bytes one by one and leaves existing escapes alone, so that an encoded URL is
// not encoded twice. "a b%20c%" becomes "a%20b%20c%25": the space is encoded, "%20" stays, and the
// final "%" starts no escape.
QString stringByPercentEncodingURLString(const QString &receiver)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    const QByteArray bytes = receiver.toUtf8();
    QString result;
    result.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar byte = uchar(bytes[i]);
        const bool startsEscape = byte == '%' && i + 2 < bytes.size() && isTextHexDigit(bytes[i + 1]) &&
                                  isTextHexDigit(bytes[i + 2]);
        if (mayStandInURL(byte) || startsEscape) {
            result.append(QLatin1Char(char(byte)));
        } else {
            result.append(QLatin1Char('%'));
            result.append(QLatin1Char(hexDigits[byte >> 4]));
            result.append(QLatin1Char(hexDigits[byte & 0xF]));
        }
    }
    return result;
}

QString stringByRemovingCharactersInSet(const QString &receiver, const VLCharacterSet &set)
{
    return replacingCharactersInSet(receiver, set, {});
}

// A terminator at the end opens one more, empty line: "a\n" gives "a" and "". An empty text gives
// no lines.
QStringList componentsSeparatedByLineSeparators(const QString &receiver)
{
    QStringList lines;
    if (receiver.isEmpty())
        return lines;
    qsizetype start = 0;
    for (;;) {
        qsizetype end = start;
        while (end < receiver.size() && !isLineTerminator(receiver[end]))
            ++end;
        lines.append(receiver.sliced(start, end - start));
        if (end == receiver.size())
            return lines;
        // "\r\n" is one terminator; taken as two, it would add an empty line between "a" and "b"
        // in "a\r\nb".
        const bool crlf = receiver[end] == u'\r' && end + 1 < receiver.size() && receiver[end + 1] == u'\n';
        start = end + (crlf ? 2 : 1);
    }
}

bool startsWith(const QString &receiver, const QString &string)
{
    return receiver.startsWith(string, Qt::CaseInsensitive);
}

bool endsWith(const QString &receiver, const QString &string)
{
    return receiver.endsWith(string, Qt::CaseInsensitive);
}

bool containsString(const QString &receiver, const QString &string)
{
    // QString::contains finds an empty string in every text; here it counts as not contained.
    return !string.isEmpty() && receiver.contains(string, Qt::CaseInsensitive);
}

bool isCaseInsensitiveEqualToString(const QString &receiver, const QString &string)
{
    return receiver.compare(string, Qt::CaseInsensitive) == 0;
}

// Counts occurrences that do not overlap, so "aa" is in "aaa" once. Unlike the searches above,
// letter case matters.
quint64 numberOfOccurencesOfString(const QString &receiver, const QString &string)
{
    // An empty string would be found at the same place again and again, and the loop would not
    // end.
    if (string.isEmpty())
        return 0;
    quint64 count = 0;
    for (qsizetype at = receiver.indexOf(string); at >= 0; at = receiver.indexOf(string, at + string.size()))
        ++count;
    return count;
}

QString UUIDString()
{
    // A version 4 UUID needs uniqueness, not secrecy: each thread draws from its own generator, seeded once
    // from the system's random source, instead of asking the system for every identifier (reading a feed
    // makes two for every item). The 128 random bits are written straight into upper-case text.
    thread_local std::mt19937_64 generator = [] {
        std::array<quint32, 8> seed;
        QRandomGenerator::system()->fillRange(seed.data(), qsizetype(seed.size()));
        std::seed_seq sequence(seed.begin(), seed.end());
        return std::mt19937_64(sequence);
    }();
    const std::array<quint64, 2> words = {generator(), generator()};
    std::array<unsigned char, 16> bytes;
    std::memcpy(bytes.data(), words.data(), bytes.size());
    // The upper half of byte 6 holds the version and the top two bits of byte 8 the variant. The
    // 15th character is therefore "4" and the 20th one of 8, 9, A or B.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;
    bytes[8] = (bytes[8] & 0x3F) | 0x80;

    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    // 32 digits and 4 hyphens. The text starts uninitialized, so the loop has to write every one
    // of its 36 units.
    QString string(36, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(string.data());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = u'-';
        *out++ = Digits[bytes[i] >> 4];
        *out++ = Digits[bytes[i] & 0x0F];
    }
    return string;
}

// Accepts the form UUIDString writes, with upper-case digits; lower-case ones are refused. Version
// and variant are not checked.
bool isUUIDString(const QString &string)
{
    constexpr qsizetype Length = 36;
    if (string.size() != Length)
        return false;
    for (qsizetype i = 0; i < Length; ++i) {
        const char16_t c = string.at(i).unicode();
        const bool isSeparatorPosition = i == 8 || i == 13 || i == 18 || i == 23;
        const bool fits =
            isSeparatorPosition ? c == u'-' : (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
        if (!fits)
            return false;
    }
    return true;
}

// Numbers inside names compare by value, so "file2" comes before "File10". Names the collator
// treats as equal, such as "A" and "a", are then ordered by code point, which leaves equality to
// identical texts and keeps sorting stable between runs.
std::strong_ordering filenameCompare(const QString &receiver, const QString &string)
{
    const int order = fileNameCollator().compare(receiver, string);
    if (order != 0)
        return order < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    return compareCodePoints(receiver, string);
}

void appendLine(QString &receiver, const QString &line)
{
    receiver.append(line);
    receiver.append(QLatin1Char('\n'));
}

void replaceCharactersInSet(QString &receiver, const VLCharacterSet &set, const QString &string)
{
    receiver = replacingCharactersInSet(receiver, set, string);
}

// Shrinks each run of the string to a single occurrence: with ",", the text "a,,,b" becomes "a,b".
void removeDuplicateConsecutiveOccurrencesOfString(QString &receiver, const QString &string)
{
    if (string.isEmpty())
        return;
    // A view into the receiver's own data, so the receiver must not change before the last slice
    // has been copied.
    const QStringView text(receiver);
    QString result;
    qsizetype copiedUpTo = 0;
    for (qsizetype at = text.indexOf(string); at >= 0;) {
        const qsizetype afterFirst = at + string.size();
        qsizetype runEnd = afterFirst;
        while (text.sliced(runEnd).startsWith(string))
            runEnd += string.size();
        if (runEnd > afterFirst) {
            // Copies up to the end of the run's first occurrence and resumes behind the run. In
            // "a,,,b" that is "a," from 0 to 2, with copying resumed at 4.
            result.append(text.sliced(copiedUpTo, afterFirst - copiedUpTo));
            copiedUpTo = runEnd;
        }
        at = text.indexOf(string, runEnd);
    }
    if (copiedUpTo == 0)
        return;
    result.append(text.sliced(copiedUpTo));
    receiver = result;
}

// Takes line breaks off both ends as well as spaces and tabs.
void trimWhitespace(QString &receiver)
{
    receiver = receiver.trimmed();
}

} // namespace VLString
