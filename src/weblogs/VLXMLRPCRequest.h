#pragma once

#include "VLWeblogRequest.h"
#include "VLXMLRPCParam.h"

#include <QByteArray>
#include <QList>
#include <QString>

// An XML-RPC method call: its method name and parameters, written as a pretty-printed "methodCall"
// document.
class VLXMLRPCRequest : public VLWeblogRequest
{
public:
    const QString &methodName() const { return m_methodName; }
    void setMethodName(const QString &methodName) { m_methodName = methodName; }

    const QList<VLXMLRPCParamPointer> &params() const { return m_params; }
    void addParam(const VLXMLRPCParamPointer &param) { m_params.append(param); }
    void addParamWithValue(const VLXMLRPCValuePointer &value)
    {
        addParam(VLXMLRPCParam::paramWithValue(value));
    }
    void removeParam(const VLXMLRPCParamPointer &param) { m_params.removeAll(param); }

    // The call document as UTF-8, for the HTTP body: the real values.
    QByteArray xmlData() const { return document(false); }
    // The same document with secure values written as "********", for logs.
    QString description() const { return QString::fromUtf8(document(true)); }

private:
    QByteArray document(bool masked) const;

    QString m_methodName;
    QList<VLXMLRPCParamPointer> m_params;
};
