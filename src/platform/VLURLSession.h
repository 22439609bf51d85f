#pragma once

#include "VLURLCredentialStorage.h"
#include "VLURLFileUpload.h"
#include "VLURLRequest.h"
#include "VLURLSessionConfiguration.h"
#include "VLURLSessionTask.h"

#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkReply;
class VLURLSessionDelegate;

// The program's HTTP layer: one QNetworkAccessManager per session, in memory only (no cache, no cookies),
// certificates always verified (a certificate Qt does not trust fails the transfer; nothing asks the user
// to accept it), only http and https addresses, each redirect checked and shown to the delegate before it
// is followed, HTTP log-ins answered through the delegate and the session's credential storage, a cap on the
// answer's size and a limit on the time without data. A request whose body is a file is sent by libcurl
// instead (see VLURLRequest::bodyFilePath), under the same rules, with the certificates Qt trusts
// (QSslConfiguration::defaultConfiguration()) beside the system's; a redirect it is allowed to follow sends
// the same request with the file again to the new address. Main thread only.
class VLURLSession : public QObject
{
    Q_OBJECT

public:
    using Configuration = VLURLSessionConfiguration;

    explicit VLURLSession(VLURLSessionDelegate *delegate = nullptr, Configuration configuration = {},
                          QObject *parent = nullptr);
    ~VLURLSession() override;

    // Starts the request at once. The completion runs later, once, on the main thread; also for an address
    // the session refuses (VLURLError::UnsupportedURL) and after the session is invalidated (Cancelled).
    VLURLSessionTask *dataTaskWithRequest(const VLURLRequest &request, VLURLSessionTask::Completion completion);

    // Cancels every running task; the session stays usable.
    void invalidateAndCancel();

    VLURLCredentialStorage &credentialStorage() { return m_credentialStorage; }
    const Configuration &configuration() const { return m_configuration; }

    // Whether the session loads the address: http or https (https only when required), with a host.
    bool isSupportedURL(const QUrl &url) const;
    // The user-facing error for an address the session refuses.
    VLError unsupportedURLError(const QUrl &url) const;

private:
    friend class VLURLSessionTask;

    void handleAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator);
    void handleRedirected(VLURLSessionTask &task, const QUrl &target);
    // The delegate's answer to a log-in asked for at the address: the credential to send, or none when the
    // server's refusal becomes the response or the task has ended.
    std::optional<VLURLCredential> credentialForChallenge(VLURLSessionTask &task, const QUrl &url,
                                                          const QString &realm);
    // Whether the task goes on to the new address (shown to the delegate); ends the task when not.
    bool mayFollowRedirect(VLURLSessionTask &task, const VLURLResponse &response, const QUrl &newURL);
    // Sends a file body (again), with the credential when it is not null.
    void startUploadAttempt(VLURLSessionTask &task, const VLURLCredential &credential = {},
                            VLURLFileUpload::AuthenticationScheme scheme = VLURLFileUpload::AuthenticationScheme::Basic);
    void handleUploadAttemptEnded(VLURLSessionTask &task, const VLURLResponse &response, const QByteArray &data,
                                  const VLError &error);
    void taskDidEnd(VLURLSessionTask &task);

    VLURLSessionDelegate *m_delegate;
    Configuration m_configuration;
    QNetworkAccessManager *m_manager;
    VLURLCredentialStorage m_credentialStorage;
    QList<VLURLSessionTask *> m_tasks;
    // Shared with the file uploads still running, which may outlive the session.
    std::shared_ptr<VLURLFileUpload::HandlePool> m_uploadHandles = std::make_shared<VLURLFileUpload::HandlePool>();
};
