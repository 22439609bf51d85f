#include "VLPingSender.h"

#include "VLPingResponse.h"
#include "platform/VLMainQueue.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

constexpr int TimeoutMilliseconds = 60 * 1000;

// One manager for every ping, made on the first one; it goes with the application object.
QNetworkAccessManager &networkAccessManager()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QNetworkRequest pingRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml"));
    request.setTransferTimeout(TimeoutMilliseconds);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

VLPingSender::Outcome outcomeOfReply(QNetworkReply &reply)
{
    VLPingSender::Outcome outcome;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    outcome.answered = status.isValid();
    outcome.answer = reply.readAll();
    if (!outcome.answered) {
        outcome.failureReason = reply.errorString();
        return outcome;
    }
    const int code = status.toInt();
    // Qt reports HTTP error statuses as errors too; those are told by their status instead. A success
    // status with an error is an answer cut off part-way.
    const bool success = code >= 200 && code <= 299;
    outcome.failureReason = success && reply.error() != QNetworkReply::NoError
                                ? reply.errorString()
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
    QNetworkReply *reply = networkAccessManager().post(pingRequest(url), body);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, completion = std::move(completion)] {
        reply->deleteLater();
        completion(outcomeOfReply(*reply));
    });
}
