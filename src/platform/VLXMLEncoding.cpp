#include "VLXMLEncoding.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace {

constexpr QByteArrayView UTF8ByteOrderMark = "\xEF\xBB\xBF";

// Windows-1252 at 0x80-0x9F; its other bytes are the Latin-1 code points.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The names under which browsers read a document as Windows-1252.
bool namesWindows1252(const QByteArray &encoding)
{
    static constexpr QByteArrayView names[] = {
        "ansi_x3.4-1968", "ascii",        "cp1252",   "cp819",      "csisolatin1",     "ibm819", "iso-8859-1",
        "iso-ir-100",     "iso8859-1",    "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1",     "latin1",
        "us-ascii",       "windows-1252", "x-cp1252",
    };
    return std::find(std::begin(names), std::end(names), QByteArrayView(encoding)) != std::end(names);
}

bool isDeclarationSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the value of the XML declaration's encoding pseudo-attribute stands, between its quotes; none
// without a declaration or an encoding in it.
std::optional<std::pair<qsizetype, qsizetype>> encodingValueRange(const QByteArray &data)
{
    const qsizetype start = data.startsWith(UTF8ByteOrderMark) ? UTF8ByteOrderMark.size() : 0;
    if (!QByteArrayView(data).sliced(start).startsWith("<?xml") || start + 5 >= data.size() ||
        !isDeclarationSpace(data[start + 5]))
        return std::nullopt;
    const qsizetype end = data.indexOf("?>", start);
    if (end < 0)
        return std::nullopt;
    const qsizetype found = QByteArrayView(data).sliced(start, end - start).indexOf("encoding");
    if (found < 0)
        return std::nullopt;
    const qsizetype key = start + found;
    qsizetype i = key + 8;
    while (i < end && (isDeclarationSpace(data[i]) || data[i] == '='))
        ++i;
    if (i >= end || (data[i] != '"' && data[i] != '\''))
        return std::nullopt;
    const qsizetype close = data.indexOf(data[i], i + 1);
    return std::make_pair(i + 1, close < 0 || close > end ? end : close);
}

// The UTF-8 data with its declaration naming UTF-8, so that the parser does not convert it again.
QByteArray withUTF8Declaration(QByteArray data)
{
    if (const auto range = encodingValueRange(data))
        data.replace(range->first, range->second - range->first, "utf-8");
    return data;
}

// UTF-32 by its byte order mark.
std::optional<QStringConverter::Encoding> UTF32Encoding(const QByteArray &data)
{
    if (data.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)))
        return QStringConverter::Utf32LE;
    if (data.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
        return QStringConverter::Utf32BE;
    return std::nullopt;
}

QByteArray UTF8FromWindows1252(const QByteArray &data)
{
    QString text(data.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : data) {
        const uchar byte = uchar(c);
        *out++ = QChar(byte < 0x80 ? char16_t(byte) : VLXMLEncoding::windows1252Character(byte));
    }
    return text.toUtf8();
}

} // namespace

QByteArray VLXMLEncoding::dataForParser(const QByteArray &data)
{
    if (const std::optional<QStringConverter::Encoding> encoding = UTF32Encoding(data)) {
        // The decoder drops the byte order mark; a unit that is no character becomes U+FFFD.
        QStringDecoder decoder(*encoding);
        const QString text = decoder.decode(data);
        return withUTF8Declaration(text.toUtf8());
    }
    // Pure ASCII reads the same either way; a UTF-8 byte order mark says what the data is, whatever the
    // declaration claims.
    if (data.startsWith(UTF8ByteOrderMark) || !namesWindows1252(declaredEncoding(data)) ||
        std::none_of(data.begin(), data.end(), [](char c) { return uchar(c) >= 0x80; }))
        return data;
    return withUTF8Declaration(UTF8FromWindows1252(data));
}

QByteArray VLXMLEncoding::declaredEncoding(const QByteArray &data)
{
    const auto range = encodingValueRange(data);
    return range ? data.mid(range->first, range->second - range->first).trimmed().toLower() : QByteArray();
}

char16_t VLXMLEncoding::windows1252Character(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? Windows1252High[byte - 0x80] : char16_t(byte);
}
