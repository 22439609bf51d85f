#pragma once

#include "platform/VLError.h"
#include "weblogs/VLBloggerAuthorization.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class QDialog;
class QNetworkReply;
class QOAuth2AuthorizationCodeFlow;
class QOAuthHttpServerReplyHandler;
class QWidget;
class VLURLSession;

// Signs the user in to Google for Blogger in the user's own browser: the OAuth 2 authorization-code flow
// with PKCE (S256) and a state check, its redirect to a listener on 127.0.0.1 at a port of the system's
// choosing, which takes one request and closes. Meanwhile a window-modal sheet waits, with Cancel and a
// time limit. On success the account's address is read from the user-info endpoint and the authorisation is
// stored in the secret store (VLBloggerAuthorization); tokens are never logged. Main thread.
class VLGoogleSignIn : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const std::optional<VLBloggerAuthorization> &authorization, const VLError &error)>;

    explicit VLGoogleSignIn(QObject *parent = nullptr);
    ~VLGoogleSignIn() override;

    // How long the sheet waits for the browser; five minutes unless set.
    void setTimeLimit(int milliseconds) { m_timeLimitMilliseconds = milliseconds; }
    // Opens the authorization page in the browser; the handler runs once: the stored authorisation, or none
    // and the error (at once when the build has no client identifier).
    void start(QWidget *window, Handler handler);
    // Ends the sign-in as the sheet's Cancel does.
    void cancel();

    QDialog *sheet() const { return m_sheet; }

    // The PKCE challenge of a verifier: its SHA-256, base64url without padding.
    static QByteArray codeChallengeForVerifier(const QByteArray &verifier);

private:
    void tokenAnswerArrived(QNetworkReply *reply);
    void fetchUserInfo();
    void finish(const std::optional<VLBloggerAuthorization> &authorization, const VLError &error);
    static VLError signInError(const QString &description);

    Handler m_handler;
    int m_timeLimitMilliseconds = 5 * 60 * 1000;
    QByteArray m_codeVerifier;
    QPointer<QDialog> m_sheet;
    QOAuth2AuthorizationCodeFlow *m_flow = nullptr;
    QOAuthHttpServerReplyHandler *m_replyHandler = nullptr;
    VLURLSession *m_session = nullptr;
    QTimer m_timeLimit;
    VLBloggerAuthorization m_authorization;
    bool m_finished = false;
};
