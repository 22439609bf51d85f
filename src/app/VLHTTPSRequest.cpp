#include "VLHTTPSRequest.h"

#include "model/VLApplicationInfo.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

const QString VLHTTPSRequest::ErrorDomain = QStringLiteral("VLHTTPSRequestErrorDomain");

namespace {

constexpr int TransferTimeoutMilliseconds = 30000;
// Answers of the servers we post to are acknowledgements; nobody reads more than this of them.
constexpr qint64 MaximumAcknowledgementSize = 64 * 1024;

QNetworkRequest requestForURL(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, VLApplicationInfo::userAgent());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(TransferTimeoutMilliseconds);
    return request;
}

VLError requestError(VLHTTPSRequest::ErrorCode code, const QString &description)
{
    return VLError::withDescription(VLHTTPSRequest::ErrorDomain, code, description);
}

// The requests are rare (a check a day, a report after a crash), so each has a manager of its own, freed with
// its reply: nothing network-related outlives the request or the application object.
void finishReply(QNetworkReply *reply, qint64 maximumSize, const VLHTTPSRequest::Completion &completion)
{
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maximumSize, tooLarge](qint64 received, qint64) {
                         if (received > maximumSize && !*tooLarge) {
                             *tooLarge = true;
                             reply->abort();
                         }
                     });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, tooLarge, completion] {
        reply->manager()->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*tooLarge) {
            completion({}, requestError(VLHTTPSRequest::TooLarge,
                                        QCoreApplication::translate("VLHTTPSRequest",
                                                                    "The server's answer is too large.")));
        } else if (status >= 400) {
            completion({}, requestError(VLHTTPSRequest::ServerRefused,
                                        QCoreApplication::translate("VLHTTPSRequest",
                                                                    "The server answered with status %1.")
                                            .arg(status)));
        } else if (reply->error() != QNetworkReply::NoError) {
            completion({}, VLError::withDescription(QStringLiteral("QNetworkReply"), reply->error(),
                                                    reply->errorString()));
        } else {
            completion(reply->readAll(), {});
        }
    });
}

// Refuses an address that is not https: before anything is sent; answers whether to go on.
bool acceptsAddress(const QUrl &url, const VLHTTPSRequest::Completion &completion)
{
    if (VLHTTPSRequest::isHTTPSAddress(url))
        return true;
    const VLError error = requestError(
        VLHTTPSRequest::NotHTTPS,
        QCoreApplication::translate("VLHTTPSRequest", "The address \"%1\" is not an https: address.")
            .arg(url.toDisplayString()));
    QTimer::singleShot(0, QCoreApplication::instance(), [completion, error] { completion({}, error); });
    return false;
}

} // namespace

bool VLHTTPSRequest::isHTTPSAddress(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

void VLHTTPSRequest::get(const QUrl &url, qint64 maximumSize, Completion completion)
{
    if (acceptsAddress(url, completion))
        finishReply((new QNetworkAccessManager)->get(requestForURL(url)), maximumSize, completion);
}

void VLHTTPSRequest::post(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                          Completion completion)
{
    if (!acceptsAddress(url, completion))
        return;
    QNetworkRequest request = requestForURL(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    finishReply((new QNetworkAccessManager)->post(request, body), MaximumAcknowledgementSize, completion);
}
