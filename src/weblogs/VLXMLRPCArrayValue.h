#pragma once

#include "VLXMLRPCValue.h"

#include <QList>

// An XML-RPC array: values in order.
class VLXMLRPCArrayValue : public VLXMLRPCValue
{
public:
    VLXMLRPCArrayValue() : VLXMLRPCValue(IntType, {}) {}

    // Reads an "array" element; none when its first child is not "data". Elements that cannot be read
    // are left out.
    static std::shared_ptr<VLXMLRPCArrayValue> arrayValueWithElement(const VLXMLElement &element,
                                                                     int depth = 0);
    // An array of the strings.
    static std::shared_ptr<VLXMLRPCArrayValue> arrayWithStrings(const QStringList &strings);

    const QList<VLXMLRPCValuePointer> &values() const { return m_values; }
    void addValue(const VLXMLRPCValuePointer &value) { m_values.append(value); }
    void removeValue(const VLXMLRPCValuePointer &value) { m_values.removeAll(value); }
    void setObjectValue(const QList<VLXMLRPCValuePointer> &values) { m_values = values; }

    // A QVariantList.
    QVariant objectValue() const override;

protected:
    void writeContent(VLXMLElement &valueElement, bool masked) const override;

private:
    QList<VLXMLRPCValuePointer> m_values;
};
