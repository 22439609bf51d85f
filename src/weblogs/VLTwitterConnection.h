#pragma once

#include "VLOAuthSigner.h"
#include "VLSharingConnection.h"

#include "platform/VLNotificationCenter.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QTimer;
class VLBitlyURLShortenerConnection;
class VLSharingServiceSession;
class VLTwitterSettings;
class VLURLSessionTask;
struct VLURLRequest;

// Posted by the program's URL handler for every "x-velmor-tw" link, the link (a QUrl) under the user-info
// key "URL"; a connection waiting for the browser continues its authorization with it.
extern const QString VLTwitterAuthorizationCallbackReceivedNotification;

// The Twitter client of one feed: the authorization with OAuth 1.0a in the browser, the credentials check,
// status updates (the link shortened through bit.ly when the settings ask for it, the text cut to the
// service's limit) and the service's short-link lengths. The API's address, the consumer key and secret
// are the settings "VLTwitterAPIURL", "VLTwitterConsumerKey" and "VLTwitterConsumerSecret". The access
// token is kept in the secret store: generic item "Velmor::OAuth::Twitter:<account id>", account "Velmor",
// value "oauth_token=…&oauth_token_secret=…". Errors of the service are of the domain
// "VLTwitterConnection" with the service's code and message. Main thread only.
class VLTwitterConnection : public VLSharingConnection
{
public:
    static const QString ErrorDomain;
    enum ErrorCode : qint64 {
        NoAccessTokenError = 10002,
        NoConsumerError = 10003,
        AuthorizationTimedOutError = 10004,
        UnreadableAnswerError = 10005,
    };
    static constexpr qsizetype StatusLengthLimit = 280;
    // How long a started authorization waits for the browser's callback, by default.
    static constexpr int DefaultCallbackTimeLimitMilliseconds = 10 * 60 * 1000;

    static std::shared_ptr<VLTwitterConnection> connectionWithDelegate(
        std::weak_ptr<VLSharingConnectionDelegate> delegate, std::shared_ptr<VLTwitterSettings> settings);
    ~VLTwitterConnection() override;

    // The length a link counts in a status: the https length when its scheme is exactly "https", else the
    // other (20 and 21 until the service's configuration says otherwise).
    static qsizetype shortURLLengthForURL(const QUrl &url);
    // For tests: forgets the configuration, so the next connection with a token asks again.
    static void resetServiceConfiguration();

    // The status posted for a text and a link: "text link", cut with "… " when it counts more than 280.
    static QString statusForTextAndLink(const QString &text, const QUrl &link);

    bool needsToAuthenticateWithService() const override { return !m_accessToken; }
    bool authenticateWithService(VLError *error) override;
    bool verifyAuthorizationWithService(VLError *error) override;
    bool shareText(const QString &text, const QUrl &link, const QUrl &thumbnail, VLError *error) override;
    // Posts the text unchanged as one update.
    bool sendFullText(const QString &text, VLError *error);
    // Forgets the access token (its secret-store item is deleted) and the record's account.
    void resetAuthorizationData();

    // The secret store's service of the access token for a keychain identifier.
    static QString tokenKeychainService(const QString &keychainIdentifier);
    static const QString TokenKeychainAccount;

    std::shared_ptr<VLTwitterSettings> twitterSettings() const;
    bool isWaitingForCallback() const { return m_callbackObserver != 0; }
    // After this long without the callback the authorization fails (10004).
    void setCallbackTimeLimitMilliseconds(int milliseconds) { m_callbackTimeLimitMilliseconds = milliseconds; }

private:
    enum class Endpoint { RequestToken, AccessToken, VerifyCredentials, StatusUpdate, Configuration };
    using Completion = std::function<void(const QByteArray &data, const VLError &error)>;

    VLTwitterConnection(std::weak_ptr<VLSharingConnectionDelegate> delegate,
                        std::shared_ptr<VLTwitterSettings> settings);
    static QString pathOfEndpoint(Endpoint endpoint);
    std::shared_ptr<VLTwitterConnection> sharedTwitterConnection();

    // NO with the error when the consumer or the address is missing or refused.
    bool checkService(VLError *error) const;
    void sendRequest(Endpoint endpoint, const QByteArray &method, const std::optional<VLOAuthToken> &token,
                     const VLOAuthSigner::Parameters &parameters, Completion completion);
    void logResponse(Endpoint endpoint, int statusCode, const QByteArray &data) const;
    static VLError checkReply(Endpoint endpoint, int statusCode, const QByteArray &data);
    void requestConfiguration();

    void requestTokenDidArrive(const QByteArray &data, const VLError &error);
    void startWaitingForCallback();
    void stopWaitingForCallback();
    void callbackDidArrive(const QUrl &link);
    void accessTokenDidArrive(const QByteArray &data, const VLError &error);
    void credentialsDidArrive(const QByteArray &data, const VLError &error);
    void queueAuthorizationError(const VLError &error);

    void postStatus(const QString &status);

    QString m_consumerKey;
    QString m_consumerSecret;
    std::optional<VLOAuthToken> m_requestToken;
    std::optional<VLOAuthToken> m_accessToken;
    std::unique_ptr<VLBitlyURLShortenerConnection> m_urlShortener;
    std::unique_ptr<VLSharingServiceSession> m_session;
    QPointer<VLURLSessionTask> m_currentTask;
    VLNotificationCenter::Token m_callbackObserver = 0;
    std::unique_ptr<QTimer> m_callbackTimer;
    int m_callbackTimeLimitMilliseconds = DefaultCallbackTimeLimitMilliseconds;
};
