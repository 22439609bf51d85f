/*
 * Reads, builds and writes an array by leaving each element to VLXMLRPCValue, which lets arrays
 * and structs nest. Elements can drop out on reading and again in objectValue, so positions may
 * shift.
 */
#include "VLXMLRPCArrayValue.h"

#include "platform/VLXML.h"

#include <QVariantList>

std::shared_ptr<VLXMLRPCArrayValue> VLXMLRPCArrayValue::arrayValueWithElement(const VLXMLElement &element,
                                                                              int depth)
{
    const QList<VLXMLElement> children = element.childElements();
    // The emptiness test has to come first, as first() needs a non-empty list.
    if (children.isEmpty() || children.first().name() != QLatin1String("data"))
        return nullptr;
    auto value = std::make_shared<VLXMLRPCArrayValue>();
    for (const VLXMLElement &child : children.first().childElements()) {
        // The depth is passed on unchanged; this class does not count nesting itself.
        if (VLXMLRPCValuePointer element = VLXMLRPCValue::valueWithXMLElement(child, depth))
            value->m_values.append(element);
    }
    return value;
}

std::shared_ptr<VLXMLRPCArrayValue> VLXMLRPCArrayValue::arrayWithStrings(const QStringList &strings)
{
    auto value = std::make_shared<VLXMLRPCArrayValue>();
    for (const QString &string : strings)
        value->addValue(VLXMLRPCValue::valueWithStringValue(string));
    return value;
}

QVariant VLXMLRPCArrayValue::objectValue() const
{
    QVariantList list;
    for (const VLXMLRPCValuePointer &value : m_values) {
        const QVariant object = value->objectValue();
        // If the second of three values has no valid object, the third ends up at index 1.
        if (object.isValid())
            list.append(object);
    }
    return list;
}

void VLXMLRPCArrayValue::writeContent(VLXMLElement &valueElement, bool masked) const
{
    VLXMLElement data =
        valueElement.addElementWithName(QStringLiteral("array")).addElementWithName(QStringLiteral("data"));
    for (const VLXMLRPCValuePointer &value : m_values) {
        // The flag is applied at every level, so secure values inside nested arrays are masked as
        // well.
        if (masked)
            value->addDescriptionXMLElementTo(data);
        else
            value->addXMLElementTo(data);
    }
}
