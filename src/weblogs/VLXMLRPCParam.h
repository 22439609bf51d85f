#pragma once

#include "VLXMLRPCValue.h"

#include "platform/VLXML.h"

// One parameter of a method call or response: a "param" element holding one value.
class VLXMLRPCParam
{
public:
    explicit VLXMLRPCParam(VLXMLRPCValuePointer value) : m_value(std::move(value)) {}

    static std::shared_ptr<VLXMLRPCParam> paramWithValue(const VLXMLRPCValuePointer &value)
    {
        return std::make_shared<VLXMLRPCParam>(value);
    }
    // The parameter of a "param" element; none when it holds no readable value.
    static std::shared_ptr<VLXMLRPCParam> paramWithXMLElement(const VLXMLElement &element)
    {
        const QList<VLXMLElement> children = element.childElements();
        VLXMLRPCValuePointer value =
            children.isEmpty() ? nullptr : VLXMLRPCValue::valueWithXMLElement(children.first());
        return value ? paramWithValue(value) : nullptr;
    }

    const VLXMLRPCValuePointer &value() const { return m_value; }

    void addXMLElementTo(VLXMLElement &parent, bool masked) const
    {
        VLXMLElement param = parent.addElementWithName(QStringLiteral("param"));
        if (masked)
            m_value->addDescriptionXMLElementTo(param);
        else
            m_value->addXMLElementTo(param);
    }

private:
    VLXMLRPCValuePointer m_value;
};

using VLXMLRPCParamPointer = std::shared_ptr<VLXMLRPCParam>;
