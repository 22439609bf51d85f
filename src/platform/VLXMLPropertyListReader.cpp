/*
 * Turns the tokens of a QXmlStreamReader into a tree of QVariants, keeping the open containers on
 * an explicit stack. readDocument runs the token loop; a start tag either pushes a container or,
 * for a key or scalar, reads on through its end tag. Finished scalars and closed containers both
 * go through deliver, which puts them into the container on top of the stack or makes them the
 * root. A dictionary alternates between waiting for a key and waiting for its value, tracked by
 * hasKey. The first failure stores m_error and travels up as false or an invalid QVariant, which
 * ends the reading.
 */
#include "VLXMLPropertyListReader.h"

#include "VLHexDigit.h"

#include <QDateTime>

#include <charconv>
#include <limits>

namespace {

// Decimal, or hexadecimal after "0x", with an optional sign; from the lowest qint64 to the highest quint64.
bool parseInteger(QStringView text, QVariant *value)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    int base = 10;
    // At least one character must follow the prefix; a bare "0x" stays decimal and fails at the
    // "x".
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty())
        return false;
    quint64 magnitude = 0;
    for (QChar c : text) {
        const int digit = VLHexDigitValue(c);
        // The overflow test comes before the multiplication, which would otherwise wrap unnoticed.
        // In decimal, after 1844674407370955161 a digit 5 still passes, since (max - 5) / 10 is
        // that same number, while a digit 6 lowers the bound to 1844674407370955160 and is
        // refused.
        if (digit < 0 || digit >= base ||
            magnitude > (std::numeric_limits<quint64>::max() - quint64(digit)) / quint64(base))
            return false;
        magnitude = magnitude * quint64(base) + quint64(digit);
    }
    constexpr quint64 largestSigned = quint64(std::numeric_limits<qint64>::max());
    if (negative) {
        // The negative range reaches one further than the positive: 9223372036854775808 is allowed
        // after a minus sign. Subtracting from zero in unsigned arithmetic avoids the signed
        // overflow that negating the lowest qint64 would cause.
        if (magnitude > largestSigned + 1)
            return false;
        *value = QVariant(qint64(0 - magnitude));
    } else {
        *value = magnitude <= largestSigned ? QVariant(qint64(magnitude)) : QVariant(magnitude);
    }
    return true;
}

// Independent of the user's locale, which QGuiApplication installs for the C library.
bool parseReal(QStringView text, double *value)
{
    const QByteArray characters = text.trimmed().toLatin1();
    const char *begin = characters.constData();
    const char *end = begin + characters.size();
    // std::from_chars takes a minus sign but no plus sign, so a plus is skipped here. In "+-5" it
    // is left in place, so that the text fails instead of reading as -5.
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    const auto [stop, status] = std::from_chars(begin, end, *value);
    // The whole text must be used up, so "1.5x" fails, and so does "1e999", which is out of range
    // for a double.
    return begin != end && status == std::errc() && stop == end;
}

// Takes ASCII digits alone, with no sign or space, so "+5" cannot pass as a two-digit month. The
// caller checks beforehand that the range lies within the text.
bool parseDigits(QStringView text, qsizetype from, qsizetype length, int *value)
{
    int result = 0;
    for (QChar c : text.mid(from, length)) {
        if (c < u'0' || c > u'9')
            return false;
        result = result * 10 + (c.unicode() - u'0');
    }
    *value = result;
    return true;
}

// The one form writers use: "2024-05-06T12:34:56Z".
bool parseDate(QStringView text, QDateTime *date)
{
    text = text.trimmed();
    // The length is tested first, which keeps the fixed positions after it in range.
    if (text.size() != 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        text[16] != u':' || text[19] != u'Z')
        return false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!parseDigits(text, 0, 4, &year) || !parseDigits(text, 5, 2, &month) ||
        !parseDigits(text, 8, 2, &day) || !parseDigits(text, 11, 2, &hour) ||
        !parseDigits(text, 14, 2, &minute) || !parseDigits(text, 17, 2, &second))
        return false;
    // The digits may still name no real moment: 30 February, month 13 and hour 24 are refused
    // here.
    const QDate calendarDate(year, month, day);
    const QTime time(hour, minute, second);
    if (!calendarDate.isValid() || !time.isValid())
        return false;
    *date = QDateTime(calendarDate, time, Qt::UTC);
    return true;
}

// Base64 as writers lay it out, broken into indented lines.
bool parseData(QStringView text, QByteArray *data)
{
    QByteArray compact;
    compact.reserve(text.size());
    for (QChar c : text) {
        // Strict decoding would abort at white space, so it is dropped first. A character outside
        // ASCII becomes "?", which is not in the Base64 alphabet, so the block fails instead of
        // losing the character silently.
        if (!c.isSpace())
            compact.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
    }
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    *data = std::move(*decoded);
    return true;
}

} // namespace

VLXMLPropertyListReader::VLXMLPropertyListReader(const QByteArray &data) : m_xml(data) {}

QVariant VLXMLPropertyListReader::read(const QByteArray &data, VLError *error)
{
    VLXMLPropertyListReader reader(data);
    QVariant root = reader.readDocument();
    // Every value the reader can deliver is a valid QVariant, even an empty string or container,
    // so an invalid root means failure.
    if (!root.isValid())
        VLError::set(error, reader.m_error);
    return root;
}

bool VLXMLPropertyListReader::fail(VLPropertyList::ErrorCode code, const QString &reason)
{
    // Answers false in every case, so that callers can record the error and leave in one
    // statement.
    m_error = VLPropertyList::errorWithReason(code, reason);
    return false;
}

bool VLXMLPropertyListReader::failWithXMLError()
{
    return fail(VLPropertyList::ReadCorruptError, QStringLiteral("Line %1, column %2: %3")
                                                      .arg(m_xml.lineNumber())
                                                      .arg(m_xml.columnNumber())
                                                      .arg(m_xml.errorString()));
}

QVariant VLXMLPropertyListReader::readDocument()
{
    // atEnd also turns true after a parse error, so the loop ends on malformed XML too and the
    // error is looked at afterwards.
    while (!m_xml.atEnd()) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::DTD:
            // The bracket opens an internal subset, so a subset is refused even when it declares
            // no entities.
            if (!m_xml.entityDeclarations().isEmpty() || m_xml.text().contains(u'[')) {
                fail(VLPropertyList::ReadCorruptError,
                     QStringLiteral("The property list declares its own document type or entities."));
                return {};
            }
            break;
        case QXmlStreamReader::StartElement:
            if (!readStartElement())
                return {};
            break;
        case QXmlStreamReader::EndElement:
            // The end tags of keys and scalars are consumed by readText, so a "dict" or "array"
            // ending here matches the container on top of the stack.
            if ((m_xml.name() == u"dict" || m_xml.name() == u"array") && !endContainer())
                return {};
            break;
        case QXmlStreamReader::Characters:
            // Indentation between elements arrives as characters too and is skipped.
            if (!m_xml.isWhitespace()) {
                fail(VLPropertyList::ReadCorruptError,
                     QStringLiteral("Line %1: text stands outside a value.").arg(m_xml.lineNumber()));
                return {};
            }
            break;
        case QXmlStreamReader::EntityReference:
            fail(VLPropertyList::ReadCorruptError, QStringLiteral("Line %1: the entity “%2” is not declared.")
                                                       .arg(m_xml.lineNumber())
                                                       .arg(m_xml.name()));
            return {};
        default:
            break;
        }
    }
    if (m_xml.hasError()) {
        failWithXMLError();
        return {};
    }
    // Reached by well-formed XML without a value, such as an empty "plist" element.
    if (!m_hasRoot) {
        fail(VLPropertyList::ReadCorruptError, QStringLiteral("The property list holds no value."));
        return {};
    }
    return m_root;
}

bool VLXMLPropertyListReader::readStartElement()
{
    const QStringView name = m_xml.name();
    // The "plist" wrapper is optional, as it is for other readers, but only as the document element.
    const bool isFirstElement = !m_sawElement;
    m_sawElement = true;
    if (name == u"plist" && isFirstElement)
        return true;
    // The root is set once its value is complete, so a further element with no container open
    // would be a second root.
    if (m_hasRoot && m_stack.empty())
        return fail(
            VLPropertyList::ReadCorruptError,
            QStringLiteral("Line %1: the property list holds more than one value.").arg(m_xml.lineNumber()));
    if (name == u"dict" || name == u"array") {
        // The stack size is the number of containers already open, so exactly MaximumDepth levels
        // are accepted, the same bound the writer applies.
        if (m_stack.size() >= size_t(VLPropertyList::MaximumDepth))
            return fail(VLPropertyList::NestingTooDeepError,
                        QStringLiteral("The property list nests containers more than %1 levels deep.")
                            .arg(VLPropertyList::MaximumDepth));
        m_stack.emplace_back().isDictionary = name == u"dict";
        return true;
    }
    if (name == u"key") {
        // A key must stand directly in a dictionary that has none pending; two keys in a row or a
        // key in an array fail.
        if (m_stack.empty() || !m_stack.back().isDictionary || m_stack.back().hasKey)
            return fail(
                VLPropertyList::ReadCorruptError,
                QStringLiteral("Line %1: a key stands where a value belongs.").arg(m_xml.lineNumber()));
        m_stack.back().hasKey = true;
        return readText(&m_stack.back().key);
    }
    QVariant value;
    return readScalar(name, &value) && deliver(value);
}

bool VLXMLPropertyListReader::readScalar(QStringView name, QVariant *value)
{
    // Both are taken before readText moves the reader on: the line so that errors point to the
    // start tag, the name because the view refers to the reader's current token.
    const qint64 line = m_xml.lineNumber();
    const QString element = name.toString();
    QString text;
    if (!readText(&text))
        return false;
    bool valid = true;
    if (element == u"string") {
        *value = text;
    } else if (element == u"integer") {
        valid = parseInteger(text, value);
    } else if (element == u"real") {
        double real = 0;
        valid = parseReal(text, &real);
        *value = real;
    } else if (element == u"date") {
        QDateTime date;
        valid = parseDate(text, &date);
        *value = date;
    } else if (element == u"data") {
        QByteArray data;
        valid = parseData(text, &data);
        *value = data;
    } else if (element == u"true" || element == u"false") {
        // These elements carry their value in their name, so content other than white space is an
        // error.
        valid = QStringView(text).trimmed().isEmpty();
        *value = element == u"true";
    } else {
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("Line %1: <%2> is no property-list element.").arg(line).arg(element));
    }
    // The text is cut to 40 characters to keep the message short. It is filled in together with
    // the element name, so a "%3" within the text is not taken for a place marker.
    if (!valid)
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("Line %1: “%2” is no valid <%3>.").arg(line).arg(text.left(40), element));
    return true;
}

// Called with the reader on a start tag, and leaves it on the matching end tag. Since child
// elements are refused, the first end tag met is the right one. Pieces split by a comment are
// joined: "a<!-- x -->b" gives "ab".
bool VLXMLPropertyListReader::readText(QString *text)
{
    text->clear();
    for (;;) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::Characters:
            text->append(m_xml.text());
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        case QXmlStreamReader::EndElement:
            return true;
        case QXmlStreamReader::EntityReference:
            return fail(VLPropertyList::ReadCorruptError,
                        QStringLiteral("Line %1: the entity “%2” is not declared.")
                            .arg(m_xml.lineNumber())
                            .arg(m_xml.name()));
        case QXmlStreamReader::StartElement:
            return fail(VLPropertyList::ReadCorruptError,
                        QStringLiteral("Line %1: <%2> stands inside a value.")
                            .arg(m_xml.lineNumber())
                            .arg(m_xml.name()));
        default:
            // Either the XML is malformed or cut short, which the reader reports as an error, or a
            // token came that has no place in a value.
            return m_xml.hasError() ? failWithXMLError()
                                    : fail(VLPropertyList::ReadCorruptError,
                                           QStringLiteral("The property list ends inside a value."));
        }
    }
}

bool VLXMLPropertyListReader::endContainer()
{
    // The container leaves the stack before it is delivered, so that deliver finds its parent on
    // top, or an empty stack for the root.
    Container container = std::move(m_stack.back());
    m_stack.pop_back();
    if (container.hasKey)
        return fail(
            VLPropertyList::ReadCorruptError,
            QStringLiteral("Line %1: the key “%2” has no value.").arg(m_xml.lineNumber()).arg(container.key));
    return deliver(container.isDictionary ? QVariant(container.dictionary) : QVariant(container.array));
}

bool VLXMLPropertyListReader::deliver(const QVariant &value)
{
    if (m_stack.empty()) {
        m_root = value;
        m_hasRoot = true;
        return true;
    }
    Container &container = m_stack.back();
    if (!container.isDictionary) {
        container.array.append(value);
        return true;
    }
    // A nested container arrives here at its end tag, so a missing key for it is noticed only
    // after its content has been read.
    if (!container.hasKey)
        return fail(VLPropertyList::ReadCorruptError,
                    QStringLiteral("Line %1: a value in a dictionary has no key.").arg(m_xml.lineNumber()));
    // A repeated key replaces the earlier value, so the last one wins. Clearing hasKey makes the
    // next value wait for a new key.
    container.dictionary.insert(container.key, value);
    container.hasKey = false;
    return true;
}
