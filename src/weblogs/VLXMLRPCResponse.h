#pragma once

#include "VLXMLRPCParam.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// An XML-RPC method response as read from the server's answer: its parameters or its fault.
class VLXMLRPCResponse
{
public:
    // Answers larger than this are not read.
    static constexpr qint64 MaximumDataSize = qint64(64) << 20;

    // The answer read from the data; none, with "Error parsing XML-RPC response: %@" in the application
    // log, when the data is not well-formed XML. The first "params" or "fault" child of the root decides;
    // an answer with neither has no parameters and no fault.
    static std::shared_ptr<VLXMLRPCResponse> initWithXMLData(const QByteArray &data);

    virtual ~VLXMLRPCResponse() = default;

    const QList<VLXMLRPCParamPointer> &params() const { return m_params; }
    // The object value of the first parameter; invalid without parameters.
    QVariant paramsObjectValue() const;
    // 0 when the answer is no fault; a fault without a (non-zero) code reads as -1.
    qint64 faultCode() const { return m_faultCode; }
    const QString &faultString() const { return m_faultString; }

protected:
    // Reads the data into the response; NO when it is not XML.
    bool readXMLData(const QByteArray &data);

private:
    void readFault(const VLXMLElement &fault);

    QList<VLXMLRPCParamPointer> m_params;
    qint64 m_faultCode = 0;
    QString m_faultString;
};
