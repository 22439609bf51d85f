/*
 * Keeps a struct's members by name and leaves their values to VLXMLRPCValue, so structs and arrays
 * can nest. Reading is lenient: a member without a name or with an unreadable value is left out,
 * and the rest of the struct is still used.
 */
#include "VLXMLRPCStructValue.h"

#include "platform/VLXML.h"

#include <QVariantMap>

std::shared_ptr<VLXMLRPCStructValue> VLXMLRPCStructValue::structValueWithElement(const VLXMLElement &element,
                                                                                 int depth)
{
    auto value = std::make_shared<VLXMLRPCStructValue>();
    for (const VLXMLElement &member : element.childElements()) {
        QString name;
        // Kept apart from the name itself, because an empty "name" element still counts as a name.
        bool named = false;
        VLXMLElement valueElement;
        // Name and value may come in either order; if one is repeated, the last counts.
        for (const VLXMLElement &child : member.childElements()) {
            if (child.name() == QLatin1String("name")) {
                name = child.stringValue();
                named = true;
            } else if (child.name() == QLatin1String("value")) {
                valueElement = child;
            }
        }
        if (!named)
            continue;
        // A named member without a "value" element still gets an entry, an integer value with no
        // content.
        const VLXMLRPCValuePointer memberValue = valueElement
                                                     ? VLXMLRPCValue::valueWithXMLElement(valueElement, depth)
                                                     : valueWithValueType(IntType, {});
        if (memberValue)
            value->m_members.insert(name, memberValue);
    }
    return value;
}

QVariant VLXMLRPCStructValue::objectValueForMemberName(const QString &name) const
{
    const VLXMLRPCValuePointer value = m_members.value(name);
    // An absent member and one without a valid object look the same to the caller. The fault
    // reader relies on this to treat missing details as 0 or empty text.
    return value ? value->objectValue() : QVariant();
}

QVariant VLXMLRPCStructValue::objectValue() const
{
    QVariantMap map;
    for (auto member = m_members.cbegin(); member != m_members.cend(); ++member) {
        const QVariant object = member.value()->objectValue();
        // Such a member is missing from the map, though it stays in m_members and is still written
        // out.
        if (object.isValid())
            map.insert(member.key(), object);
    }
    return map;
}

void VLXMLRPCStructValue::writeContent(VLXMLElement &valueElement, bool masked) const
{
    VLXMLElement structElement = valueElement.addElementWithName(QStringLiteral("struct"));
    for (auto member = m_members.cbegin(); member != m_members.cend(); ++member) {
        VLXMLElement memberElement = structElement.addElementWithName(QStringLiteral("member"));
        memberElement.addElementWithName(QStringLiteral("name"), member.key());
        // Passed on to each member, so a secure value deep inside is masked too.
        if (masked)
            member.value()->addDescriptionXMLElementTo(memberElement);
        else
            member.value()->addXMLElementTo(memberElement);
    }
}
