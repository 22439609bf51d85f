/*
 * Carries one request to a single completion, over either a Qt reply or a file upload attempt.
 * Qt's signals feed the progress, the inactivity timer and the end of a reply. Time-outs, cancels
 * and oversized answers are first recorded in m_abortError, which outranks what the reply reports,
 * and then end the task from the event loop. Both ways meet in finish(), where m_ended keeps a
 * second ending from having any effect.
 */
#include "VLURLSessionTask.h"

#include "VLURLError.h"
#include "VLURLFileUpload.h"
#include "VLURLSession.h"

#include <QCoreApplication>
#include <QMimeType>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

VLURLError::Code URLErrorCodeForNetworkError(QNetworkReply::NetworkError error, bool sawCertificateErrors)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return VLURLError::CannotConnectToHost;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return VLURLError::NetworkConnectionLost;
    case QNetworkReply::HostNotFoundError:
        return VLURLError::CannotFindHost;
    case QNetworkReply::TimeoutError:
        return VLURLError::TimedOut;
    case QNetworkReply::OperationCanceledError:
        return VLURLError::Cancelled;
    case QNetworkReply::SslHandshakeFailedError:
        // The handshake error alone does not say whether the certificate was the cause; an earlier
        // sslErrors signal does.
        return sawCertificateErrors ? VLURLError::ServerCertificateUntrusted : VLURLError::SecureConnectionFailed;
    case QNetworkReply::TooManyRedirectsError:
        return VLURLError::HTTPTooManyRedirects;
    case QNetworkReply::InsecureRedirectError:
        return VLURLError::RedirectRefused;
    case QNetworkReply::ProtocolUnknownError:
        return VLURLError::UnsupportedURL;
    case QNetworkReply::ProtocolFailure:
        return VLURLError::BadServerResponse;
    default:
        return VLURLError::Unknown;
    }
}

} // namespace

// m_currentURL is read from m_request, not from the moved-from parameter, so m_request must stay
// declared before it.
VLURLSessionTask::VLURLSessionTask(VLURLSession &session, VLURLRequest request, Completion completion)
    : QObject(&session), m_session(session), m_request(std::move(request)), m_completion(std::move(completion)),
      m_currentURL(m_request.url)
{
    m_inactivityTimer.setSingleShot(true);
    connect(&m_inactivityTimer, &QTimer::timeout, this, [this] {
        abortWithError(VLURLError::errorWithCode(VLURLError::TimedOut,
                                                 QCoreApplication::translate("VLURLSession", "The request timed out.")));
    });
}

// The upload outlives this object until its thread ends; abandoning it keeps onProgress from
// calling into a destroyed task.
VLURLSessionTask::~VLURLSessionTask()
{
    if (m_upload)
        m_upload->abandon();
}

void VLURLSessionTask::startUploadAttempt(VLURLFileUpload *upload)
{
    if (m_upload)
        m_upload->abandon();
    m_upload = upload;
    // Set before start(), so that no progress is missed. m_inactivityTimer is not armed here: an
    // attempt carries its own inactivity limit in its parameters.
    upload->onProgress = [this](qint64 sent, qint64 total) { emit didSendBodyData(sent, total); };
    upload->start();
}

void VLURLSessionTask::start(QNetworkReply *reply, qint64 maximumBodySize, int inactivityTimeoutMilliseconds)
{
    m_reply = reply;
    m_maximumBodySize = maximumBodySize;
    m_inactivityTimer.setInterval(inactivityTimeoutMilliseconds);
    m_inactivityTimer.start();
    connect(reply, &QNetworkReply::downloadProgress, this, &VLURLSessionTask::handleProgress);
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        // Each start() restarts the countdown, so the limit is on silence, not on total time: with
        // 60 s allowed, bytes sent at 50 s move the deadline to 110 s.
        m_inactivityTimer.start();
        emit didSendBodyData(sent, total);
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { m_inactivityTimer.start(); });
    // Certificates are never accepted against Qt's verdict: the handshake then fails and the task with it.
    connect(reply, &QNetworkReply::sslErrors, this, [this] { m_sawCertificateErrors = true; });
    connect(reply, &QNetworkReply::finished, this, &VLURLSessionTask::handleFinished);
}

void VLURLSessionTask::cancel()
{
    abortWithError(VLURLError::cancelledError());
}

void VLURLSessionTask::abortWithError(const VLError &error)
{
    // The first reason wins: a cancel() that follows a time-out still completes with TimedOut.
    if (m_ended || !m_abortError.isNull())
        return;
    m_abortError = error;
    m_inactivityTimer.stop();
    // Queued: the task may be asked to end from inside one of Qt's own callbacks (a log-in, a redirect), and the
    // completion never runs inside cancel().
    QTimer::singleShot(0, this, [this] {
        // The reply may have finished by itself before this queued call ran.
        if (m_ended)
            return;
        // Aborting makes the reply emit finished, which leads to handleFinished(); without a
        // reply, as with a file upload, it has to be called directly.
        if (m_reply)
            m_reply->abort();
        else
            handleFinished();
    });
}

void VLURLSessionTask::handleProgress(qint64 received, qint64 expected)
{
    // Late progress must not restart the timer that abortWithError() stopped.
    if (m_ended || !m_abortError.isNull())
        return;
    m_inactivityTimer.start();
    m_bytesReceived = received;
    // Checking the announced size ends an oversized answer before its body is received. An unknown
    // size, -1, passes, and then the received count decides. A body of exactly the limit is
    // accepted.
    if (received > m_maximumBodySize || expected > m_maximumBodySize) {
        abortWithError(VLURLError::errorWithCode(
            VLURLError::DataLengthExceedsMaximum,
            QCoreApplication::translate("VLURLSession", "The server's answer is larger than %1 MB.")
                .arg(m_maximumBodySize / (1024 * 1024))));
        return;
    }
    emit didReceiveData(received, expected);
}

VLURLResponse VLURLSessionTask::responseOfReply() const
{
    VLURLResponse response;
    // A user and password in the address are not passed on to the completion.
    response.url = m_currentURL.adjusted(QUrl::RemoveUserInfo);
    if (!m_reply)
        return response;
    response.statusCode = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray contentType = m_reply->rawHeader("Content-Type");
    // For example, 'Text/HTML; charset="UTF-8"' gives the type "text/html" and the encoding
    // "UTF-8": the name is matched without regard to case, mid(8) skips "charset=", and the quotes
    // are removed while the value keeps its case.
    const QList<QByteArray> parameters = contentType.split(';');
    response.MIMEType = QString::fromLatin1(parameters.first().trimmed()).toLower();
    for (qsizetype index = 1; index < parameters.size(); ++index) {
        const QByteArray parameter = parameters.at(index).trimmed();
        if (parameter.toLower().startsWith("charset="))
            response.textEncodingName = QString::fromLatin1(parameter.mid(8)).remove(QLatin1Char('"'));
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    response.expectedContentLength = length.isValid() ? length.toLongLong() : -1;
    response.headers = m_reply->rawHeaderPairs();
    return response;
}

// m_reply is dereferenced once no abort error is found; abortWithError() reaches this without a
// reply only after recording its error.
VLError VLURLSessionTask::transportError() const
{
    if (!m_abortError.isNull())
        return m_abortError;
    const QNetworkReply::NetworkError error = m_reply->error();
    if (error == QNetworkReply::NoError)
        return {};
    // Qt reports statuses of 400 and more as content or server errors; those are answers, told by their
    // status. Errors below 200 are the connection's own.
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Both conditions are needed: a 404 reported as ContentNotFoundError is an answer, but a 404
    // whose connection drops midway is still a failure.
    if (status >= 400 && error >= QNetworkReply::ContentAccessDenied)
        return {};
    return VLURLError::errorWithCode(URLErrorCodeForNetworkError(error, m_sawCertificateErrors),
                                     m_reply->errorString());
}

void VLURLSessionTask::handleFinished()
{
    if (m_ended)
        return;
    const VLURLResponse response = responseOfReply();
    const VLError error = transportError();
    // A failed transfer hands over no partial body, though its response is still filled in.
    const QByteArray data = m_reply && error.isNull() ? m_reply->readAll() : QByteArray();
    // Deferred, because this can run inside the reply's own finished signal.
    if (m_reply)
        m_reply->deleteLater();
    finish(data, response, error);
}

void VLURLSessionTask::finish(const QByteArray &data, const VLURLResponse &response, const VLError &error)
{
    if (m_ended)
        return;
    // Set before anything else is called, so that a cancel() or another ending from the calls
    // below does nothing.
    m_ended = true;
    m_inactivityTimer.stop();
    if (m_upload) {
        m_upload->abandon();
        m_upload = nullptr;
    }
    // The credential is stored only once an answer other than a log-in refusal arrives; a 404
    // counts, since the log-in itself got through.
    if (error.isNull() && !m_pendingCredential.isNull() && response.statusCode != 401 && response.statusCode != 407)
        m_session.credentialStorage().setDefaultCredential(m_pendingCredential, m_pendingCredentialSpace);
    m_session.taskDidEnd(*this);
    deleteLater();
    // Runs last, when the session has already been told of the end; deleteLater() keeps the task
    // alive during the call.
    if (m_completion)
        m_completion(data, response, error);
}

// Also records the new challenge, so call it once per challenge. The first for a space returns 0
// and stores 1, the second returns 1 and stores 2; another realm or port starts again at 0.
int VLURLSessionTask::previousFailureCount(const VLURLProtectionSpace &space)
{
    for (auto &[knownSpace, count] : m_challengeCounts) {
        if (knownSpace == space)
            return count++;
    }
    m_challengeCounts.append({space, 1});
    return 0;
}

// Holds only the latest answer; finish() decides whether it is stored.
void VLURLSessionTask::rememberPendingCredential(const VLURLCredential &credential, const VLURLProtectionSpace &space)
{
    m_pendingCredential = credential;
    m_pendingCredentialSpace = space;
}
