#include "VLPingResponse.h"

#include "platform/VLXML.h"

#include <QCoreApplication>

namespace {

QString pingResponseTr(const char *text)
{
    return QCoreApplication::translate("VLPingResponse", text);
}

// The text of the struct's member of that name; null when there is none. Members hold a value element,
// typed (<boolean>, <string>, <int>) or bare.
QString memberValue(const VLXMLElement &structElement, const QString &name)
{
    for (const VLXMLElement &member : structElement.childElementsNamed(QStringLiteral("member"))) {
        if (member.firstChildForName(QStringLiteral("name")).stringValue().trimmed() == name)
            return member.firstChildForName(QStringLiteral("value")).stringValue().trimmed();
    }
    return {};
}

QString faultReason(const VLXMLElement &fault)
{
    const VLXMLElement details =
        fault.firstChildForName(QStringLiteral("value")).firstChildForName(QStringLiteral("struct"));
    return pingResponseTr("The service answered with fault %1: %2")
        .arg(memberValue(details, QStringLiteral("faultCode")),
             memberValue(details, QStringLiteral("faultString")));
}

// Services answer a struct with "flerror" (a boolean, "1" when refused) and a "message".
QString flerrorReason(const VLXMLElement &params)
{
    const VLXMLElement result = params.firstChildForName(QStringLiteral("param"))
                                    .firstChildForName(QStringLiteral("value"))
                                    .firstChildForName(QStringLiteral("struct"));
    const QString flerror = memberValue(result, QStringLiteral("flerror"));
    if (flerror != QLatin1String("1") && flerror.compare(QLatin1String("true"), Qt::CaseInsensitive) != 0)
        return {};
    const QString message = memberValue(result, QStringLiteral("message"));
    return message.isEmpty() ? pingResponseTr("The service refused the ping.")
                             : pingResponseTr("The service refused the ping: %1").arg(message);
}

} // namespace

QString VLPingResponse::failureReason(int httpStatus, const QByteArray &answer)
{
    if (httpStatus < 200 || httpStatus > 299)
        return pingResponseTr("The server answered with HTTP status %1.").arg(httpStatus);

    VLError error;
    const std::optional<VLXMLDocument> document =
        VLXMLDocument::documentWithData(answer, VLXMLDocument::Strict, &error);
    const VLXMLElement response =
        document ? document->firstChildForName(QStringLiteral("methodResponse")) : VLXMLElement();
    if (const VLXMLElement fault = response.firstChildForName(QStringLiteral("fault")))
        return faultReason(fault);
    if (const VLXMLElement params = response.firstChildForName(QStringLiteral("params")))
        return flerrorReason(params);
    return pingResponseTr("The answer is not an XML-RPC response.");
}
