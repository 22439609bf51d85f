/*
 * Runs one browser sign-in to Google and hands back a stored authorization or an error. start sets
 * up the local listener, the OAuth flow and the waiting sheet, then has the flow open the browser;
 * the browser's answer, the token answer and the user-info answer follow as separate events.
 * Success, failure, cancelling and the time limit all end in finish, where the first to arrive
 * wins. m_finished is set there and not reset, so one object serves one sign-in.
 */
#include "VLGoogleSignIn.h"

#include "platform/VLURLSession.h"
#include "weblogs/VLWeblogSettings.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QOAuth2AuthorizationCodeFlow>
#include <QOAuthHttpServerReplyHandler>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace {

const QString GoogleSignInErrorDomain = QStringLiteral("VLGoogleSignIn");
// Blogger's scope and the account's e-mail address.
const QString BloggerScopes = QStringLiteral("https://www.googleapis.com/auth/blogger email");

QByteArray base64URL(const QByteArray &bytes)
{
    // The "+", "/" and "=" of plain base64 are replaced or dropped, which leaves only characters
    // that a PKCE verifier may contain.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray randomVerifier()
{
    // 32 bytes are filled as eight 32-bit words and become 43 characters of base64url, the
    // shortest verifier PKCE allows.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return base64URL(bytes);
}

} // namespace

VLGoogleSignIn::VLGoogleSignIn(QObject *parent) : QObject(parent)
{
    m_timeLimit.setSingleShot(true);
    connect(&m_timeLimit, &QTimer::timeout, this,
            [this] { finish(std::nullopt, signInError(tr("The sign-in in the browser did not finish in time."))); });
}

VLGoogleSignIn::~VLGoogleSignIn()
{
    // The sheet's parent is the window given to start, not this object, so it has to be deleted
    // here. The guarded pointer is null when the window has already taken the sheet with it.
    delete m_sheet.data();
}

QByteArray VLGoogleSignIn::codeChallengeForVerifier(const QByteArray &verifier)
{
    // The hash covers the verifier's encoded text, not the random bytes behind it, because the
    // server hashes the text it receives.
    return base64URL(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256));
}

VLError VLGoogleSignIn::signInError(const QString &description)
{
    return VLError::withDescription(GoogleSignInErrorDomain, 1, description);
}

void VLGoogleSignIn::start(QWidget *window, Handler handler)
{
    // Kept before the first check, since finish passes even an immediate error to it; the handler
    // can therefore run before start returns.
    m_handler = std::move(handler);
    if (VLWeblogSettings::googleOAuthClientID().isEmpty()) {
        finish(std::nullopt, signInError(tr("This build of Velmor has no Google client identifier.")));
        return;
    }
    m_codeVerifier = randomVerifier();
    // Port 0 lets the system pick a free port. The listener must exist before the flow asks for
    // authorization, as the redirect address is taken from it.
    m_replyHandler = new QOAuthHttpServerReplyHandler(QHostAddress(QHostAddress::LocalHost), 0, this);
    if (!m_replyHandler->isListening()) {
        finish(std::nullopt, signInError(tr("The sign-in could not listen for the browser's answer.")));
        return;
    }
    m_replyHandler->setCallbackText(tr("Velmor is signed in to Blogger. You can close this page."));
    m_flow = new QOAuth2AuthorizationCodeFlow(this);
    m_flow->setAuthorizationUrl(VLWeblogSettings::googleOAuthAuthorizationURL());
    m_flow->setAccessTokenUrl(VLWeblogSettings::googleOAuthTokenURL());
    m_flow->setClientIdentifier(VLWeblogSettings::googleOAuthClientID());
    m_flow->setClientIdentifierSharedKey(VLWeblogSettings::googleOAuthClientSecret());
    m_flow->setScope(BloggerScopes);
    m_flow->setReplyHandler(m_replyHandler);
    // Qt's flow knows no PKCE: the challenge goes with the authorization, the verifier with the token request.
    m_flow->setModifyParametersFunction([this](QAbstractOAuth::Stage stage, QMultiMap<QString, QVariant> *parameters) {
        if (stage == QAbstractOAuth::Stage::RequestingAuthorization) {
            parameters->insert(QStringLiteral("code_challenge"), codeChallengeForVerifier(m_codeVerifier));
            parameters->insert(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
        } else if (stage == QAbstractOAuth::Stage::RequestingAccessToken) {
            // Must be the verifier whose challenge went out with the authorization: the server
            // hashes it and compares the two.
            parameters->insert(QStringLiteral("code_verifier"), m_codeVerifier);
        }
    });
    // The flow only announces the address to open; without this connection no browser would
    // appear.
    connect(m_flow, &QAbstractOAuth::authorizeWithBrowser, this, [this](const QUrl &url) {
        if (!QDesktopServices::openUrl(url))
            finish(std::nullopt, signInError(tr("The browser could not be opened.")));
    });
    // The listener takes one answer, and closes once the flow has taken the code from it (the token request
    // names the listener's address). The flow ignores an answer whose state is not its own; here it ends the
    // sign-in.
    connect(m_replyHandler, &QAbstractOAuthReplyHandler::callbackReceived, this, [this](const QVariantMap &values) {
        QMetaObject::invokeMethod(m_replyHandler, &QOAuthHttpServerReplyHandler::close, Qt::QueuedConnection);
        // The state is compared first, so that an error text from an answer belonging elsewhere is
        // not shown as this sign-in's own.
        if (values.value(QStringLiteral("state")).toString() != m_flow->state())
            finish(std::nullopt, signInError(tr("The browser's answer did not belong to this sign-in.")));
        else if (values.contains(QStringLiteral("error")))
            finish(std::nullopt, signInError(values.value(QStringLiteral("error")).toString()));
    });
    // The flow reports no failed token request: its answer is checked here.
    auto *network = new QNetworkAccessManager(m_flow);
    // Set so that finished can be watched for the token request. The user-info request goes
    // through m_session and does not pass here.
    m_flow->setNetworkAccessManager(network);
    connect(network, &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
        if (reply->url() == m_flow->accessTokenUrl())
            tokenAnswerArrived(reply);
    });
    // The description is optional in OAuth errors; without one the bare error code is shown.
    connect(m_flow, &QAbstractOAuth2::error, this, [this](const QString &error, const QString &description, const QUrl &) {
        finish(std::nullopt, signInError(description.isEmpty() ? error : description));
    });
    // Having the tokens does not end the sign-in yet: the account's address must still be fetched
    // and the authorization stored.
    connect(m_flow, &QAbstractOAuth::granted, this, &VLGoogleSignIn::fetchUserInfo);

    m_sheet = new QDialog(window);
    m_sheet->setWindowTitle(tr("Sign In to Blogger"));
    // Without a window to attach to, the sheet blocks the whole application instead.
    m_sheet->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(m_sheet);
    layout->addWidget(new QLabel(tr("Sign in to your Google account in the browser window that opened."), m_sheet));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, m_sheet);
    layout->addWidget(buttons);
    // The button reports through the button box, while Escape or closing the sheet reports through
    // the dialog, so both are connected.
    connect(buttons, &QDialogButtonBox::rejected, this, &VLGoogleSignIn::cancel);
    connect(m_sheet, &QDialog::rejected, this, &VLGoogleSignIn::cancel);
    m_sheet->open();
    m_timeLimit.start(m_timeLimitMilliseconds);
    // Comes last because the flow can ask for the browser at once; if opening it fails, finish
    // must find the sheet and the timer in place to end them.
    m_flow->grant();
}

// Has no effect once the sign-in has ended, as finish ignores later calls.
void VLGoogleSignIn::cancel()
{
    finish(std::nullopt, signInError(tr("The sign-in was cancelled.")));
}

// Reports failures only; a good answer is left to the flow, whose granted signal leads to
// fetchUserInfo. Only the error and the header are looked at, because reading the body here would
// take it away from the flow.
void VLGoogleSignIn::tokenAnswerArrived(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        finish(std::nullopt, signInError(tr("Google refused the sign-in: %1").arg(reply->errorString())));
        return;
    }
    // The flow reads only JSON answers and drops any other silently.
    if (!reply->header(QNetworkRequest::ContentTypeHeader).toString().contains(QLatin1String("json")))
        finish(std::nullopt, signInError(tr("Google's token answer could not be read.")));
}

void VLGoogleSignIn::fetchUserInfo()
{
    // The tokens can arrive after a cancel or the time limit. Without this check a new request
    // would start although the handler has already been told of the failure.
    if (m_finished)
        return;
    m_authorization.accessToken = m_flow->token();
    m_authorization.refreshToken = m_flow->refreshToken();
    m_authorization.scope = BloggerScopes;
    m_authorization.expiresAt = m_flow->expirationAt().toUTC();
    VLURLRequest request(VLWeblogSettings::googleUserInfoURL());
    request.setHeader("Authorization", "Bearer " + m_authorization.accessToken.toUtf8());
    m_session = new VLURLSession(nullptr, {}, this);
    m_session->dataTaskWithRequest(request, [this](const QByteArray &data, const VLURLResponse &response,
                                                   const VLError &error) {
        if (!error.isNull()) {
            finish(std::nullopt, error);
            return;
        }
        // Unreadable JSON gives an empty object and so an empty address, which the next test turns
        // into an error.
        m_authorization.email = QJsonDocument::fromJson(data).object().value(QStringLiteral("email")).toString();
        if (response.statusCode >= 400 || m_authorization.email.isEmpty()) {
            finish(std::nullopt, signInError(tr("Google did not tell the account's address.")));
            return;
        }
        // Storing comes before success is reported, so an authorization the handler receives has
        // already been stored.
        if (!m_authorization.storeInKeychain()) {
            finish(std::nullopt, signInError(tr("The authorization could not be kept in the secret store.")));
            return;
        }
        finish(m_authorization, VLError());
    });
}

void VLGoogleSignIn::finish(const std::optional<VLBloggerAuthorization> &authorization, const VLError &error)
{
    if (m_finished)
        return;
    // Set before the clean-up, so that anything the steps below trigger cannot enter finish a
    // second time.
    m_finished = true;
    m_timeLimit.stop();
    if (m_replyHandler)
        m_replyHandler->close();
    if (m_session)
        m_session->invalidateAndCancel();
    if (m_sheet) {
        // Disconnected before hiding, so that the sheet's end is not taken for a cancel. Deletion
        // is deferred because finish may be running inside a signal that came from the sheet.
        m_sheet->disconnect(this);
        m_sheet->hide();
        m_sheet->deleteLater();
    }
    // The member is emptied before the call, so the handler and what it captured are released
    // afterwards, and the call is the last step here.
    if (m_handler)
        std::exchange(m_handler, {})(authorization, error);
}
