#pragma once

#include "VLXMLRPCValue.h"

#include <QMap>
#include <QString>

// An XML-RPC struct: values by member name.
class VLXMLRPCStructValue : public VLXMLRPCValue
{
public:
    VLXMLRPCStructValue() : VLXMLRPCValue(IntType, {}) {}

    // Reads a "struct" element: members without a name, or whose value cannot be read, are left out; a
    // member without a value holds an int without object; a later member replaces an earlier namesake.
    static std::shared_ptr<VLXMLRPCStructValue> structValueWithElement(const VLXMLElement &element,
                                                                       int depth = 0);

    const QMap<QString, VLXMLRPCValuePointer> &members() const { return m_members; }
    void setValueForMemberName(const VLXMLRPCValuePointer &value, const QString &name)
    {
        m_members.insert(name, value);
    }
    void removeValueForMemberName(const QString &name) { m_members.remove(name); }
    VLXMLRPCValuePointer valueForMemberName(const QString &name) const { return m_members.value(name); }
    QVariant objectValueForMemberName(const QString &name) const;

    // A QVariantMap.
    QVariant objectValue() const override;

protected:
    void writeContent(VLXMLElement &valueElement, bool masked) const override;

private:
    QMap<QString, VLXMLRPCValuePointer> m_members;
};
