#include "VLHTTPSRequest.h"

#include "model/VLApplicationInfo.h"

#include "platform/VLURLError.h"
#include "platform/VLURLSession.h"

#include <QCoreApplication>
#include <QTimer>

const QString VLHTTPSRequest::ErrorDomain = QStringLiteral("VLHTTPSRequestErrorDomain");

namespace {

constexpr int TransferTimeoutMilliseconds = 30000;
// Answers of the servers we post to are acknowledgements; nobody reads more than this of them.
constexpr qint64 MaximumAcknowledgementSize = 64 * 1024;

VLError requestError(VLHTTPSRequest::ErrorCode code, const QString &description)
{
    return VLError::withDescription(VLHTTPSRequest::ErrorDomain, code, description);
}

// The requests are rare (a check a day, a report after a crash), so each has a session of its own, freed once
// it answered: nothing network-related outlives the request or the application object. The session refuses
// anything but https, for the request and its redirects.
void sendRequest(const VLURLRequest &request, qint64 maximumSize, const VLHTTPSRequest::Completion &completion)
{
    VLURLSession::Configuration configuration;
    configuration.userAgent = VLApplicationInfo::userAgent().toUtf8();
    configuration.maximumBodySize = maximumSize;
    configuration.inactivityTimeoutMilliseconds = TransferTimeoutMilliseconds;
    configuration.requiresHTTPS = true;
    auto *session = new VLURLSession(nullptr, configuration, QCoreApplication::instance());
    session->dataTaskWithRequest(request, [session, completion](const QByteArray &data, const VLURLResponse &response,
                                                                const VLError &error) {
        session->deleteLater();
        if (error.code() == VLURLError::DataLengthExceedsMaximum && error.domain() == VLURLError::Domain) {
            completion({}, requestError(VLHTTPSRequest::TooLarge,
                                        QCoreApplication::translate("VLHTTPSRequest", "The server's answer is too large.")));
        } else if (!error.isNull()) {
            completion({}, error);
        } else if (response.statusCode >= 400) {
            completion({}, requestError(VLHTTPSRequest::ServerRefused,
                                        QCoreApplication::translate("VLHTTPSRequest", "The server answered with status %1.")
                                            .arg(response.statusCode)));
        } else {
            completion(data, {});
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
        sendRequest(VLURLRequest(url), maximumSize, completion);
}

void VLHTTPSRequest::post(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                          Completion completion)
{
    if (!acceptsAddress(url, completion))
        return;
    VLURLRequest request(url);
    request.method = "POST";
    request.body = body;
    request.setHeader("Content-Type", contentType);
    sendRequest(request, MaximumAcknowledgementSize, completion);
}
