/*
 * Converts typed XML-RPC values to XML elements and back. Reading starts at valueWithXMLElement,
 * which picks the type from the first meaningful child, hands arrays and structs to their own
 * classes and leaves the rest to plainValue. Writing starts at addElement, which makes the "value"
 * wrapper and lets the virtual writeContent fill it, so that a subclass replaces only the inside.
 * elementName and plainValue must agree on the type names, since one writes what the other reads.
 */
#include "VLXMLRPCValue.h"

#include "VLXMLRPCArrayValue.h"
#include "VLXMLRPCStructValue.h"

#include "feedxml/VLXMLDateExtensions.h"
#include "platform/VLXML.h"

#include <QLocale>

#include <cstdlib>

namespace {

const QString MaskedText = QStringLiteral("********");

// The integer the text starts with, as a C library reads it: leading blanks, a sign, digits; 0 when none.
qint64 leadingInteger(const QString &text)
{
    // strtoll stops at the first character that is no digit: "12abc" gives 12 and "abc" gives 0. A
    // number too large for 64 bits is held at the nearest limit.
    const QByteArray latin1 = text.trimmed().toLatin1();
    return qint64(std::strtoll(latin1.constData(), nullptr, 10));
}

// Text that does not start with a number gives 0.0, so a malformed double is read as zero, not
// refused.
double leadingDouble(const QString &text)
{
    const QByteArray latin1 = text.trimmed().toLatin1();
    return std::strtod(latin1.constData(), nullptr);
}

QString elementName(qint32 valueType)
{
    switch (valueType) {
    case VLXMLRPCValue::I4Type:
        return QStringLiteral("i4");
    case VLXMLRPCValue::BooleanType:
        return QStringLiteral("boolean");
    case VLXMLRPCValue::StringType:
        return QStringLiteral("string");
    case VLXMLRPCValue::DoubleType:
        return QStringLiteral("double");
    case VLXMLRPCValue::DateType:
        return QStringLiteral("dateTime.iso8601");
    case VLXMLRPCValue::Base64Type:
        return QStringLiteral("base64");
    // An unknown type number is written as "int", matching the int that plainValue makes of an
    // unknown element name.
    default:
        return QStringLiteral("int");
    }
}

// A missing object still gives text through QVariant's conversions: "0" for an int or a boolean,
// nothing for a string.
QString textOfObject(qint32 valueType, const QVariant &object)
{
    switch (valueType) {
    case VLXMLRPCValue::IntType:
    case VLXMLRPCValue::I4Type:
        return QString::number(object.toLongLong());
    case VLXMLRPCValue::BooleanType:
        return object.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // For example, 0.0000001 is written in full, not as 1e-07.
    case VLXMLRPCValue::DoubleType:
        // Shortest text that reads back as the same number, never with an exponent (XML-RPC has none).
        return QString::number(object.toDouble(), 'f', QLocale::FloatingPointShortest);
    case VLXMLRPCValue::DateType:
        return VLXMLDateExtensions::stringInXMLRPCISO8601Format(object.toDateTime());
    case VLXMLRPCValue::Base64Type:
        return QString::fromLatin1(object.toByteArray().toBase64());
    default:
        return object.toString();
    }
}

VLXMLRPCValuePointer plainValue(const QString &typeName, const QString &text)
{
    if (typeName == QLatin1String("int"))
        return VLXMLRPCValue::valueWithValueType(VLXMLRPCValue::IntType, leadingInteger(text));
    if (typeName == QLatin1String("i4"))
        return VLXMLRPCValue::valueWithValueType(VLXMLRPCValue::I4Type, leadingInteger(text));
    // Only the number 1 is true: "1" gives true, while the word "true" has no leading digits,
    // reads as 0 and gives false.
    if (typeName == QLatin1String("boolean"))
        return VLXMLRPCValue::valueWithBoolValue(leadingInteger(text) == 1);
    if (typeName == QLatin1String("string"))
        return VLXMLRPCValue::valueWithStringValue(text);
    if (typeName == QLatin1String("double"))
        return VLXMLRPCValue::valueWithValueType(VLXMLRPCValue::DoubleType, leadingDouble(text));
    if (typeName == QLatin1String("dateTime.iso8601")) {
        // An unreadable date keeps its type but gets an invalid object, so it cannot be mistaken
        // for a real moment.
        const QDateTime date = VLXMLDateExtensions::dateFromXMLRPCISO8601String(text);
        return VLXMLRPCValue::valueWithValueType(VLXMLRPCValue::DateType,
                                                 date.isValid() ? QVariant(date) : QVariant());
    }
    if (typeName == QLatin1String("base64"))
        return VLXMLRPCValue::valueWithValueType(VLXMLRPCValue::Base64Type,
                                                 QByteArray::fromBase64(text.toLatin1()));
    // An unknown type name gives an int without object, not a null pointer.
    return VLXMLRPCValue::valueWithValueType(VLXMLRPCValue::IntType, {});
}

} // namespace

VLXMLRPCValuePointer VLXMLRPCValue::valueWithValueType(qint32 valueType, const QVariant &objectValue)
{
    return std::make_shared<VLXMLRPCValue>(valueType, objectValue);
}

VLXMLRPCValuePointer VLXMLRPCValue::valueWithStringValue(const QString &value)
{
    return valueWithValueType(StringType, value);
}

VLXMLRPCValuePointer VLXMLRPCValue::valueWithBoolValue(bool value)
{
    return valueWithValueType(BooleanType, value);
}

VLXMLRPCValuePointer VLXMLRPCValue::valueWithIntegerValue(qint64 value)
{
    return valueWithValueType(IntType, value);
}

VLXMLRPCValuePointer VLXMLRPCValue::valueWithISO8601DateValue(const QDateTime &value)
{
    return valueWithValueType(DateType, value);
}

VLXMLRPCValuePointer VLXMLRPCValue::valueWithXMLElement(const VLXMLElement &element, int depth)
{
    // Bounds the recursion: arrays and structs are read with depth + 1, and a value at depth 64 is
    // still accepted while one at 65 gives null.
    if (depth > MaximumNestingDepth)
        return nullptr;
    // The first child that is an element or text other than blanks decides; indentation does not count.
    VLXMLElement typeElement;
    // Set when text comes before any element; a later child element is then ignored and the value
    // counts as untyped.
    bool startsWithText = false;
    element.enumerateChildren(
        [&](const VLXMLElement &child) {
            if (!typeElement && !startsWithText)
                typeElement = child;
        },
        [&](const QString &text) {
            if (!typeElement && !text.trimmed().isEmpty())
                startsWithText = true;
        });
    // Covers both leading text and no content at all; the text is passed on untrimmed, since
    // blanks may belong to the string.
    if (!typeElement)
        return valueWithStringValue(element.stringValue());
    const QString typeName = typeElement.name();
    if (typeName == QLatin1String("array"))
        return VLXMLRPCArrayValue::arrayValueWithElement(typeElement, depth + 1);
    if (typeName == QLatin1String("struct"))
        return VLXMLRPCStructValue::structValueWithElement(typeElement, depth + 1);
    return plainValue(typeName, typeElement.stringValue());
}

void VLXMLRPCValue::addElement(VLXMLElement &parent, bool masked) const
{
    VLXMLElement valueElement = parent.addElementWithName(QStringLiteral("value"));
    writeContent(valueElement, masked);
}

void VLXMLRPCValue::writeContent(VLXMLElement &valueElement, bool masked) const
{
    // Masking needs both the caller's request and the secure mark. The element keeps its real type
    // name, so a masked password still shows as a "string".
    const QString text = masked && m_isSecureValue ? MaskedText : textOfObject(m_valueType, m_objectValue);
    valueElement.addElementWithName(elementName(m_valueType), text);
}
