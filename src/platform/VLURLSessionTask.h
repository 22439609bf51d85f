#pragma once

#include "VLError.h"
#include "VLURLCredential.h"
#include "VLURLProtectionSpace.h"
#include "VLURLRequest.h"
#include "VLURLResponse.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QNetworkReply;
class VLURLFileUpload;
class VLURLSession;

// One transfer of a URL session. It belongs to its session and is deleted after its completion has run, so
// keep a QPointer to it, not a plain pointer. Main thread only.
class VLURLSessionTask : public QObject
{
    Q_OBJECT

public:
    // The answer's body, the response and, when the transfer failed, the error (VLURLError's domain). HTTP
    // statuses of 400 and more are responses, not errors: the caller decides what they mean.
    using Completion =
        std::function<void(const QByteArray &data, const VLURLResponse &response, const VLError &error)>;

    // The request as given; its address keeps any user and password.
    const VLURLRequest &originalRequest() const { return m_request; }
    // The address now being loaded: the original one, or the target of the last redirect followed.
    QUrl currentURL() const { return m_currentURL; }
    qint64 countOfBytesReceived() const { return m_bytesReceived; }

    // Ends the transfer; the completion then runs (later, never inside this call) with VLURLError::Cancelled.
    // Nothing happens once the task has ended.
    void cancel();

signals:
    // Bytes received and expected (-1 when unknown) of the answer's body.
    void didReceiveData(qint64 received, qint64 expected);
    // Bytes of the request's body sent so far, and their total.
    void didSendBodyData(qint64 sent, qint64 total);

private:
    friend class VLURLSession;

    VLURLSessionTask(VLURLSession &session, VLURLRequest request, Completion completion);
    ~VLURLSessionTask() override;
    void start(QNetworkReply *reply, qint64 maximumBodySize, int inactivityTimeoutMilliseconds);
    // Runs one attempt of a file body's transfer; it replaces any attempt still running.
    void startUploadAttempt(VLURLFileUpload *upload);
    // Ends the transfer for a reason of our own: the error the completion gets instead of Qt's.
    void abortWithError(const VLError &error);
    void handleProgress(qint64 received, qint64 expected);
    void handleFinished();
    // Ends the task once: the completion runs with these.
    void finish(const QByteArray &data, const VLURLResponse &response, const VLError &error);
    VLURLResponse responseOfReply() const;
    VLError transportError() const;

    // The challenges of each protection space met so far, to count the refused answers.
    int previousFailureCount(const VLURLProtectionSpace &space);
    void rememberPendingCredential(const VLURLCredential &credential, const VLURLProtectionSpace &space);

    VLURLSession &m_session;
    VLURLRequest m_request;
    Completion m_completion;
    QUrl m_currentURL;
    QPointer<QNetworkReply> m_reply;
    // The running attempt of a file body's transfer (owned: abandoned when replaced or ended).
    VLURLFileUpload *m_upload = nullptr;
    int m_redirectCount = 0;
    QTimer m_inactivityTimer;
    qint64 m_maximumBodySize = 0;
    qint64 m_bytesReceived = 0;
    VLError m_abortError;
    bool m_sawCertificateErrors = false;
    bool m_ended = false;
    QList<std::pair<VLURLProtectionSpace, int>> m_challengeCounts;
    // A credential answered to a challenge; kept by the session once the server has taken it.
    VLURLCredential m_pendingCredential;
    VLURLProtectionSpace m_pendingCredentialSpace;
};
