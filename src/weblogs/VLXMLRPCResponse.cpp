/*
 * Turns a server's answer into parameters or a fault. Size and syntax problems end in one logged
 * failure without a response, while any well-formed document yields one, even if it holds neither
 * parameters nor a fault. Callers tell a fault by a non-zero faultCode.
 */
#include "VLXMLRPCResponse.h"

#include "VLXMLRPCStructValue.h"

#include "platform/VLLog.h"
#include "platform/VLXML.h"

std::shared_ptr<VLXMLRPCResponse> VLXMLRPCResponse::initWithXMLData(const QByteArray &data)
{
    auto response = std::make_shared<VLXMLRPCResponse>();
    return response->readXMLData(data) ? response : nullptr;
}

// Appends to m_params without clearing it, so it expects a freshly made response.
bool VLXMLRPCResponse::readXMLData(const QByteArray &data)
{
    VLError error;
    std::optional<VLXMLDocument> document;
    // Checked before parsing, so an oversized answer never reaches the parser; one of exactly
    // 67108864 bytes is still read.
    if (data.size() > MaximumDataSize)
        error =
            VLError::withDescription(VLXMLDocument::ErrorDomain, 0,
                                     QStringLiteral("The answer of %1 bytes is too large.").arg(data.size()));
    else
        document = VLXMLDocument::documentWithData(data, VLXMLDocument::Strict, &error);
    if (!document) {
        VLLog::log("Error parsing XML-RPC response: %@", error);
        return false;
    }
    for (const VLXMLElement &child : document->rootElement().childElements()) {
        if (child.name() == QLatin1String("params")) {
            for (const VLXMLElement &element : child.childElements()) {
                // An unreadable parameter is skipped and later ones move up, so paramsObjectValue
                // gives the first readable one.
                if (VLXMLRPCParamPointer param = VLXMLRPCParam::paramWithXMLElement(element))
                    m_params.append(param);
            }
            return true;
        }
        if (child.name() == QLatin1String("fault")) {
            readFault(child);
            return true;
        }
    }
    return true;
}

void VLXMLRPCResponse::readFault(const VLXMLElement &fault)
{
    const QList<VLXMLElement> values = fault.childElements();
    // Steps from the fault through its value to the struct. If a layer is missing, an empty struct
    // stands in, which gives code -1 and an empty text.
    const QList<VLXMLElement> structs =
        values.isEmpty() ? QList<VLXMLElement>() : values.first().childElements();
    const std::shared_ptr<VLXMLRPCStructValue> details =
        structs.isEmpty() ? std::make_shared<VLXMLRPCStructValue>()
                          : VLXMLRPCStructValue::structValueWithElement(structs.first());
    // Never 0, so that a fault is never taken for a plain answer.
    const qint64 code = details->objectValueForMemberName(QStringLiteral("faultCode")).toLongLong();
    // A missing, zero or non-numeric code arrives as 0 and becomes -1; a code of 4 stays 4.
    m_faultCode = code == 0 ? -1 : code;
    m_faultString = details->objectValueForMemberName(QStringLiteral("faultString")).toString();
}

QVariant VLXMLRPCResponse::paramsObjectValue() const
{
    return m_params.isEmpty() ? QVariant() : m_params.first()->value()->objectValue();
}
