/*
 * Turns a ping's HTTP status and body into a reason for failure, or into an empty string when the
 * ping was taken. The checks go from the outside in, and the first one that refuses supplies the
 * text.
 */
#include "VLPingResponse.h"

#include "weblogs/VLXMLRPCResponse.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace {

QString pingResponseTr(const char *text)
{
    return QCoreApplication::translate("VLPingResponse", text);
}

// Services answer a struct with "flerror" (a boolean, true when refused) and a "message".
QString flerrorReason(const QVariant &result)
{
    // A result that is no struct gives an empty map; without "flerror" the ping counts as taken.
    const QVariantMap members = result.toMap();
    const QVariant flerror = members.value(QStringLiteral("flerror"));
    // Some services send the flag as text.
    const bool refused =
        flerror.typeId() == QMetaType::QString
            ? flerror.toString().trimmed() == QLatin1String("1") ||
                  flerror.toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            : flerror.toBool();
    if (!refused)
        return {};
    const QString message = members.value(QStringLiteral("message")).toString().trimmed();
    return message.isEmpty() ? pingResponseTr("The service refused the ping.")
                             : pingResponseTr("The service refused the ping: %1").arg(message);
}

} // namespace

QString VLPingResponse::failureReason(int httpStatus, const QByteArray &answer)
{
    if (httpStatus < 200 || httpStatus > 299)
        return pingResponseTr("The server answered with HTTP status %1.").arg(httpStatus);

    const std::shared_ptr<VLXMLRPCResponse> response = VLXMLRPCResponse::initWithXMLData(answer);
    // Tested before the parameters: a fault has none and would otherwise be reported as no XML-RPC
    // response.
    if (response && response->faultCode() != 0)
        return pingResponseTr("The service answered with fault %1: %2")
            .arg(QString::number(response->faultCode()), response->faultString());
    if (response && !response->params().isEmpty())
        return flerrorReason(response->paramsObjectValue());
    return pingResponseTr("The answer is not an XML-RPC response.");
}
