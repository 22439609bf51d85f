#include "VLPingSender.h"

#include "VLPingResponse.h"
#include "platform/VLMainQueue.h"
#include "platform/VLURLSession.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// One session for every ping, made on the first one; it goes with the application object. Its defaults are
// the pings' rules: no cookies, no cache, certificates verified, 60 s without data at most.
VLURLSession &pingSession()
{
    static QPointer<VLURLSession> session;
    if (!session)
        session = new VLURLSession(nullptr, {}, QCoreApplication::instance());
    return *session;
}

VLPingSender::Outcome outcomeOfPing(const QByteArray &data, const VLURLResponse &response, const VLError &error)
{
    VLPingSender::Outcome outcome;
    outcome.answered = response.isHTTPResponse();
    outcome.answer = data;
    if (!outcome.answered) {
        outcome.failureReason = error.localizedDescription();
        return outcome;
    }
    // A success status with an error is an answer cut off part-way.
    const int code = response.statusCode;
    const bool success = code >= 200 && code <= 299;
    outcome.failureReason = success && !error.isNull() ? error.localizedDescription()
                                                       : VLPingResponse::failureReason(code, outcome.answer);
    return outcome;
}

} // namespace

void VLPingSender::post(const QUrl &url, const QByteArray &body, Completion completion)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        Outcome refused;
        refused.failureReason =
            url.isEmpty()
                ? QCoreApplication::translate("VLPingSender", "The service has no URL.")
                : QCoreApplication::translate("VLPingSender", "Only http and https URLs can be pinged: %1")
                      .arg(url.toString(QUrl::FullyEncoded));
        VLMainQueue::post([refused, completion = std::move(completion)] { completion(refused); });
        return;
    }
    VLURLRequest request(url);
    request.method = "POST";
    request.body = body;
    // Every XML-RPC server expects this type.
    request.setHeader("Content-Type", "text/xml");
    pingSession().dataTaskWithRequest(
        request, [completion = std::move(completion)](const QByteArray &data, const VLURLResponse &response,
                                                       const VLError &error) {
            completion(outcomeOfPing(data, response, error));
        });
}
