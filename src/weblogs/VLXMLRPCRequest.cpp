/*
 * One builder writes both the HTTP body and the log text, so the two cannot drift apart.
 */
#include "VLXMLRPCRequest.h"

#include "platform/VLXML.h"

QByteArray VLXMLRPCRequest::document(bool masked) const
{
    VLXMLDocument document(QStringLiteral("methodCall"));
    VLXMLElement root = document.rootElement();
    root.addElementWithName(QStringLiteral("methodName"), m_methodName);
    // Present also without parameters.
    VLXMLElement params = root.addElementWithName(QStringLiteral("params"));
    // XML-RPC parameters are positional, so they go out in the order added.
    for (const VLXMLRPCParamPointer &param : m_params)
        param->addXMLElementTo(params, masked);
    return document.XMLData(true);
}
