#pragma once

#include <QByteArray>
#include <QString>

// Whether a ping service took a ping, judged from its HTTP answer, read by the XML-RPC codec.
class VLPingResponse
{
public:
    // Why the answer refuses the ping; empty when the service took it. A status outside 200 to 299, a body
    // that is no XML-RPC methodResponse, a fault, or a struct whose "flerror" is true all refuse it.
    static QString failureReason(int httpStatus, const QByteArray &answer);
};
