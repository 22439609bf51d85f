#pragma once

#include <QVariant>

#include <memory>

class VLXMLElement;
class VLXMLRPCValue;

using VLXMLRPCValuePointer = std::shared_ptr<VLXMLRPCValue>;

// One XML-RPC value with its type: what a method call's parameters and a struct's members hold. Writes
// itself as a "value" element and is read from one. Structs and arrays are the subclasses.
class VLXMLRPCValue
{
public:
    enum ValueType : qint32 {
        IntType = 0,     // "int": qint64
        I4Type = 1,      // "i4": qint64
        BooleanType = 2, // "boolean": bool
        StringType = 3,  // "string": QString
        DoubleType = 4,  // "double": double
        DateType = 5,    // "dateTime.iso8601": QDateTime in UTC
        Base64Type = 6,  // "base64": QByteArray
    };

    // Values nested deeper than this in an answer are left out, as unreadable ones are.
    static constexpr int MaximumNestingDepth = 64;

    VLXMLRPCValue(qint32 valueType, QVariant objectValue)
        : m_valueType(valueType), m_objectValue(std::move(objectValue))
    {
    }
    virtual ~VLXMLRPCValue() = default;

    static VLXMLRPCValuePointer valueWithValueType(qint32 valueType, const QVariant &objectValue);
    static VLXMLRPCValuePointer valueWithStringValue(const QString &value);
    static VLXMLRPCValuePointer valueWithBoolValue(bool value);
    static VLXMLRPCValuePointer valueWithIntegerValue(qint64 value);
    static VLXMLRPCValuePointer valueWithISO8601DateValue(const QDateTime &value);
    // The value a "value" element holds; none for an array without "data" or one nested too deep. An
    // untyped value is a string, as XML-RPC says, and so is an empty one.
    static VLXMLRPCValuePointer valueWithXMLElement(const VLXMLElement &element, int depth = 0);

    qint32 valueType() const { return m_valueType; }
    // A plain value's object; a struct's map and an array's list of their parts' objects, leaving out
    // parts without one. Invalid when the value has none.
    virtual QVariant objectValue() const { return m_objectValue; }

    // A secure value (a password) is written as "********" in descriptions.
    bool isSecureValue() const { return m_isSecureValue; }
    void setIsSecureValue(bool secure) { m_isSecureValue = secure; }

    // Appends the value's "value" element to the parent: the real text, or, masked, the description's.
    void addXMLElementTo(VLXMLElement &parent) const { addElement(parent, false); }
    void addDescriptionXMLElementTo(VLXMLElement &parent) const { addElement(parent, true); }

protected:
    // Writes the type element into the "value" element.
    virtual void writeContent(VLXMLElement &valueElement, bool masked) const;

private:
    void addElement(VLXMLElement &parent, bool masked) const;

    qint32 m_valueType;
    QVariant m_objectValue;
    bool m_isSecureValue = false;
};
