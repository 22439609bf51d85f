/*
 * Signs requests to the Twitter API with OAuth, sends them and turns the answers into delegate
 * reports. Authorization is a chain: authenticateWithService asks for a request token, the
 * delegate opens the web page, a notification brings the callback link, an access token is
 * requested, and the credentials are verified before account and token are saved. Posting starts
 * in shareText or sendFullText and ends in postStatus. Requests go through sendRequest, which
 * drops an answer whose connection is gone. The short-link lengths are shared by the process.
 */
#include "VLTwitterConnection.h"

#include "VLBitlyURLShortenerConnection.h"
#include "VLSharingServiceSession.h"
#include "VLTweetText.h"
#include "VLTwitterSettings.h"

#include "VLBuildSettings.h"
#include "model/VLApplicationInfo.h"
#include "platform/VLLog.h"
#include "platform/VLURLError.h"
#include "platform/VLURLSessionTask.h"
#include "platform/VLUserDefaults.h"
#include "servers/VLKeychainHelpers.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QUrlQuery>

#include <atomic>

namespace {

QString twitterTr(const char *text)
{
    return QCoreApplication::translate("VLTwitterConnection", text);
}

// The process's short-link lengths, replaced once by the service's configuration.
std::atomic<qsizetype> httpShortURLLength{20};
std::atomic<qsizetype> httpsShortURLLength{21};
// Set by the first connection that can send the configuration request and kept when that request
// fails, so the lengths above then stay as they are until resetServiceConfiguration.
std::atomic<bool> configurationRequested{false};

const QString Ellipsis = QStringLiteral("\u2026 ");

QString twitterSetting(const char *key, const char *defaultValue)
{
    const QString value = VLUserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(key));
    return value.isEmpty() ? QString::fromUtf8(defaultValue) : value;
}

// The headers as one line, the values of those that carry credentials masked.
QString maskedHeaders(const VLURLRequest &request)
{
    QStringList lines;
    for (const auto &[name, value] : request.headers) {
        const QByteArray lower = name.toLower();
        const bool secret = lower == "authorization" || lower == "cookie";
        lines.append(QStringLiteral("%1: %2").arg(QString::fromLatin1(name),
                                                  secret ? QStringLiteral("********") : QString::fromUtf8(value)));
    }
    return QStringLiteral("{%1}").arg(lines.join(QStringLiteral("; ")));
}

// A form-encoded token answer with the secret's value written as "********".
QString maskedTokenAnswer(const QByteArray &data)
{
    QStringList parts;
    for (const QString &part : QString::fromUtf8(data).split(QLatin1Char('&'))) {
        if (part.startsWith(QLatin1String("oauth_token_secret=")))
            parts.append(QStringLiteral("oauth_token_secret=********"));
        else
            parts.append(part);
    }
    return parts.join(QLatin1Char('&'));
}

VLError noAccessTokenError()
{
    return VLError::withDescription(VLTwitterConnection::ErrorDomain, VLTwitterConnection::NoAccessTokenError,
                                    twitterTr("No Twitter access token."));
}

// The address of a path on the Twitter API host of the setting.
QUrl twitterServiceURL(const QString &path)
{
    QUrl url = VLSharingServiceSession::serviceURLForSetting(QStringLiteral("VLTwitterAPIURL"),
                                                             QStringLiteral(VELMOR_TWITTER_API_URL));
    // One slash is dropped from the base path, since each path brings its own: the base path
    // /proxy/ and /oauth/authorize give /proxy/oauth/authorize. An empty path gives the bare base,
    // which checkService judges.
    QString basePath = url.path();
    if (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    return url;
}

VLError unreadableAnswerError()
{
    return VLError::withDescription(VLTwitterConnection::ErrorDomain, VLTwitterConnection::UnreadableAnswerError,
                                    twitterTr("The answer from Twitter could not be read."));
}

// The cut position at or before the limit that splits no character: a grapheme boundary.
qsizetype graphemeBoundaryAtOrBefore(const QString &text, qsizetype limit)
{
    // A text within the limit needs no cut. Otherwise a limit inside a combined character moves
    // back: with a letter at 9 and its combining accent at 10, a limit of 10 becomes 9. A limit of
    // 0 is a boundary and stays.
    if (limit >= text.size())
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(limit);
    if (finder.isAtBoundary())
        return limit;
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? 0 : previous;
}

} // namespace

const QString VLTwitterAuthorizationCallbackReceivedNotification =
    QStringLiteral("VLTwitterAuthorizationCallbackReceivedNotification");
const QString VLTwitterConnection::ErrorDomain = QStringLiteral("VLTwitterConnection");
const QString VLTwitterConnection::TokenKeychainAccount = QStringLiteral("Velmor");

std::shared_ptr<VLTwitterConnection> VLTwitterConnection::connectionWithDelegate(
    std::weak_ptr<VLSharingConnectionDelegate> delegate, std::shared_ptr<VLTwitterSettings> settings)
{
    std::shared_ptr<VLTwitterConnection> connection(new VLTwitterConnection(std::move(delegate), std::move(settings)));
    // The request needs weak_from_this, which is empty until a shared_ptr owns the object, so it
    // is sent here and not in the constructor. The exchange comes last in the condition: a
    // connection without a token or with a refused service must not use up the one request of the
    // process.
    if (connection->m_accessToken && connection->checkService(nullptr) && !configurationRequested.exchange(true))
        connection->requestConfiguration();
    return connection;
}

VLTwitterConnection::VLTwitterConnection(std::weak_ptr<VLSharingConnectionDelegate> delegate,
                                         std::shared_ptr<VLTwitterSettings> settings)
    : VLSharingConnection(std::move(delegate), settings),
      m_consumerKey(twitterSetting("VLTwitterConsumerKey", VELMOR_TWITTER_CONSUMER_KEY)),
      m_consumerSecret(twitterSetting("VLTwitterConsumerSecret", VELMOR_TWITTER_CONSUMER_SECRET)),
      m_session(std::make_unique<VLSharingServiceSession>())
{
    // The parameter is still valid here because the base class got a copy of the pointer. Without
    // settings, or with an empty keychain identifier, the connection starts without a token, and
    // shareText and sendFullText refuse until one has been obtained.
    const QString identifier = settings ? settings->keychainIdentifier() : QString();
    if (!identifier.isEmpty()) {
        const QString stored = VLKeychainGenericPassword(tokenKeychainService(identifier), TokenKeychainAccount);
        m_accessToken = VLOAuthToken::tokenFromFormEncodedBody(stored.toUtf8());
    }
}

VLTwitterConnection::~VLTwitterConnection()
{
    // The observer and the timer capture the bare pointer this, so both have to be gone before the
    // object is.
    stopWaitingForCallback();
}

std::shared_ptr<VLTwitterConnection> VLTwitterConnection::sharedTwitterConnection()
{
    return std::static_pointer_cast<VLTwitterConnection>(shared_from_this());
}

std::shared_ptr<VLTwitterSettings> VLTwitterConnection::twitterSettings() const
{
    return std::static_pointer_cast<VLTwitterSettings>(settings());
}

QString VLTwitterConnection::tokenKeychainService(const QString &keychainIdentifier)
{
    // Reading, saving and removing the token all build the service name here; a change to the
    // format would leave tokens already stored unfound.
    return QStringLiteral("%1::OAuth::%2").arg(VLApplicationInfo::applicationName(), keychainIdentifier);
}

qsizetype VLTwitterConnection::shortURLLengthForURL(const QUrl &url)
{
    // Any scheme but https, an empty URL included, gets the http length;
    // lengthOfStringWithTwitterShortURLs relies on that for links it cannot parse.
    return url.scheme() == QLatin1String("https") ? httpsShortURLLength.load() : httpShortURLLength.load();
}

void VLTwitterConnection::resetServiceConfiguration()
{
    httpShortURLLength = 20;
    httpsShortURLLength = 21;
    configurationRequested = false;
}

QString VLTwitterConnection::pathOfEndpoint(Endpoint endpoint)
{
    switch (endpoint) {
    case Endpoint::RequestToken:
        return QStringLiteral("/oauth/request_token");
    case Endpoint::AccessToken:
        return QStringLiteral("/oauth/access_token");
    case Endpoint::VerifyCredentials:
        return QStringLiteral("/1.1/account/verify_credentials.json");
    case Endpoint::StatusUpdate:
        return QStringLiteral("/1.1/statuses/update.json");
    case Endpoint::Configuration:
        return QStringLiteral("/1.1/help/configuration.json");
    }
    return {};
}

// --- Requests

bool VLTwitterConnection::checkService(VLError *error) const
{
    // A feed without sharing settings has no account to post with.
    if (!settings()) {
        VLError::set(error, noAccessTokenError());
        return false;
    }
    if (m_consumerKey.isEmpty() || m_consumerSecret.isEmpty()) {
        VLError::set(error, VLError::withDescription(
                                ErrorDomain, NoConsumerError,
                                twitterTr("This copy of Velmor has no Twitter consumer key and secret. Set "
                                          "\"VLTwitterConsumerKey\" and \"VLTwitterConsumerSecret\".")));
        return false;
    }
    // The address is read from the setting anew at each call. sendRequest does no check of its
    // own, so a new caller of it has to pass here first.
    const QUrl base = twitterServiceURL(QString());
    if (!VLSharingServiceSession::isAcceptableServiceURL(base)) {
        VLError::set(error, VLSharingServiceSession::unacceptableServiceURLError(base));
        return false;
    }
    return true;
}

void VLTwitterConnection::sendRequest(Endpoint endpoint, const QByteArray &method,
                                      const std::optional<VLOAuthToken> &token,
                                      const VLOAuthSigner::Parameters &parameters, Completion completion)
{
    const QUrl url = twitterServiceURL(pathOfEndpoint(endpoint));
    writeLineToLog(QStringLiteral("Sending Twitter Request: %1").arg(url.toString()));

    VLURLRequest request(url);
    request.method = method;
    // Signing comes after address and method are set, as OAuth signs both, and before the logging
    // below, which reads headers and body from the prepared request.
    VLOAuthSigner(m_consumerKey, m_consumerSecret).prepareRequest(request, token, parameters);
    if (debugMode())
        VLLog::log("Twitter request headers: %@", maskedHeaders(request));
    if (method == "POST")
        writeLineToLog(QStringLiteral("Request Body: %1").arg(QString::fromUtf8(request.body)));

    // The completion holds the connection weakly: the session belongs to the connection, so a
    // strong pointer in a running task would tie the two into a cycle.
    m_currentTask = m_session->session().dataTaskWithRequest(
        request, [weakSelf = weak_from_this(), endpoint, completion = std::move(completion)](
                     const QByteArray &data, const VLURLResponse &response, const VLError &transportError) {
            const auto self = std::static_pointer_cast<VLTwitterConnection>(weakSelf.lock());
            if (!self)
                return;
            self->logResponse(endpoint, response.statusCode, data);
            const VLError replyError =
                transportError.isNull() ? checkReply(endpoint, response.statusCode, data) : transportError;
            completion(data, replyError);
        });
    queueReport([](VLSharingConnectionDelegate &delegate, VLSharingConnection &connection) {
        delegate.sharingConnectionDidStart(connection);
    });
}

void VLTwitterConnection::logResponse(Endpoint endpoint, int statusCode, const QByteArray &data) const
{
    writeLineToLog(QStringLiteral("Response From Twitter: %1 (%2)")
                       .arg(statusCode)
                       .arg(VLURLError::localizedStringForStatusCode(statusCode)));
    if (data.isEmpty())
        return;
    // Both token answers are form-encoded and carry a secret, so they go through the mask; the
    // others are logged as received.
    const bool tokenEndpoint = endpoint == Endpoint::RequestToken || endpoint == Endpoint::AccessToken;
    writeLineToLog(tokenEndpoint ? maskedTokenAnswer(data) : QString::fromUtf8(data));
}

VLError VLTwitterConnection::checkReply(Endpoint endpoint, int statusCode, const QByteArray &data)
{
    // The order matters: a status of 400 to 599 is reported as such even when the body holds an
    // errors list, so Twitter's own codes are seen only with other statuses.
    if (statusCode >= 400 && statusCode <= 599)
        return VLURLError::errorForStatusCode(statusCode);
    // This answer is form-encoded, so it is not parsed as JSON; accessTokenDidArrive finds out
    // whether a token is in it.
    if (endpoint == Endpoint::AccessToken)
        return {};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    // A request token answer is form-encoded when it succeeds, so failing to parse is the good
    // case there; when it does parse, its errors are read like the others.
    if (parseError.error != QJsonParseError::NoError) {
        if (endpoint == Endpoint::RequestToken)
            return {};
        return VLError::withDescription(VLErrorDomain::Cocoa, 3840,
                                        twitterTr("The answer from Twitter is not JSON: %1")
                                            .arg(parseError.errorString()));
    }
    // JSON that is no object, such as [], yields an empty object here and passes as free of
    // errors, as do missing, null or empty errors. Only the first entry becomes the error:
    // {"errors":[{"code":7,"message":"Busy"}]} gives code 7 with the text Busy, while an entry
    // lacking either value gives UnreadableAnswerError.
    const QJsonValue errors = document.object().value(QLatin1String("errors"));
    if (errors.isUndefined() || errors.isNull())
        return {};
    if (!errors.isArray())
        return unreadableAnswerError();
    const QJsonArray list = errors.toArray();
    if (list.isEmpty())
        return {};
    const QJsonObject first = list.first().toObject();
    const QJsonValue code = first.value(QLatin1String("code"));
    const QJsonValue message = first.value(QLatin1String("message"));
    if (!code.isDouble() || !message.isString())
        return unreadableAnswerError();
    return VLError::withDescription(ErrorDomain, code.toInteger(), message.toString());
}

void VLTwitterConnection::requestConfiguration()
{
    sendRequest(Endpoint::Configuration, "GET", m_accessToken, {}, [](const QByteArray &data, const VLError &error) {
        if (!error.isNull()) {
            if (error.domain() == ErrorDomain)
                VLLog::log("Error returned when getting Twitter configuration info: %@", QString::fromUtf8(data));
            else if (error.domain() == VLErrorDomain::Cocoa)
                VLLog::log("Cannot parse response data as JSON: %@ Error: %@", QString::fromUtf8(data),
                           error.localizedDescription());
            return;
        }
        // Each length is taken by itself. A missing or non-numeric value reads as 0 and leaves the
        // current length, so {"short_url_length":22} sets http to 22, if that is under
        // StatusLengthLimit, and https stays at 21.
        const QJsonObject configuration = QJsonDocument::fromJson(data).object();
        const qint64 httpLength = configuration.value(QLatin1String("short_url_length")).toInteger();
        const qint64 httpsLength = configuration.value(QLatin1String("short_url_length_https")).toInteger();
        // Lengths beyond a status's limit are as unreadable as none.
        if (httpLength > 0 && httpLength < StatusLengthLimit)
            httpShortURLLength = httpLength;
        if (httpsLength > 0 && httpsLength < StatusLengthLimit)
            httpsShortURLLength = httpsLength;
    });
}

// --- Authorization

bool VLTwitterConnection::authenticateWithService(VLError *error)
{
    if (!checkService(error))
        return false;
    // Nothing is dropped before the check has passed, so a refusal leaves the saved account
    // usable. After it, an earlier attempt stops listening and the old token is removed, even if
    // the new attempt then fails.
    stopWaitingForCallback();
    resetAuthorizationData();
    sendRequest(Endpoint::RequestToken, "POST", std::nullopt, {},
                [weakSelf = weak_from_this()](const QByteArray &data, const VLError &error) {
                    if (const auto self = std::static_pointer_cast<VLTwitterConnection>(weakSelf.lock()))
                        self->requestTokenDidArrive(data, error);
                });
    return true;
}

void VLTwitterConnection::queueAuthorizationError(const VLError &error)
{
    queueReport([error](VLSharingConnectionDelegate &delegate, VLSharingConnection &connection) {
        delegate.sharingConnectionDidEncounterAuthorizationError(connection, error);
    });
}

void VLTwitterConnection::requestTokenDidArrive(const QByteArray &data, const VLError &error)
{
    if (!error.isNull()) {
        queueAuthorizationError(error);
        return;
    }
    if (!data.contains("oauth_callback_confirmed=true"))
        VLLog::log("Didn't verify callback.");
    // Replaces the token of an earlier attempt, whose callback is then ignored in
    // callbackDidArrive.
    m_requestToken = VLOAuthToken::tokenFromFormEncodedBody(data);
    if (!m_requestToken) {
        queueAuthorizationError(unreadableAnswerError());
        return;
    }
    QUrl page = twitterServiceURL(QStringLiteral("/oauth/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("oauth_token"), QString::fromLatin1(VLOAuthSigner::percentEncode(m_requestToken->key)));
    page.setQuery(query);

    const auto delegate = std::dynamic_pointer_cast<VLTwitterConnectionDelegate>(this->delegate());
    if (!delegate)
        return;
    // The delegate answers through the callback, perhaps later, so that holds the connection
    // weakly too. Listening starts once the page is open; if it was not opened, the request token
    // is dropped, and a callback arriving later matches nothing.
    delegate->twitterConnectionNeedsWebAuthenticationAtURL(
        *this, page, [weakSelf = weak_from_this()](bool opened) {
            const auto self = std::static_pointer_cast<VLTwitterConnection>(weakSelf.lock());
            if (!self)
                return;
            if (opened)
                self->startWaitingForCallback();
            else
                self->m_requestToken.reset();
        });
}

void VLTwitterConnection::startWaitingForCallback()
{
    // Both conditions guard against a late or repeated answer from the delegate: without a request
    // token no callback can match, and a second observer would overwrite the handle of the first,
    // which could then not be removed.
    if (!m_requestToken || m_callbackObserver)
        return;
    m_callbackObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLTwitterAuthorizationCallbackReceivedNotification, nullptr,
        [this](const VLNotification &notification) {
            callbackDidArrive(notification.userInfo.value(QStringLiteral("URL")).toUrl());
        });
    m_callbackTimer = std::make_unique<QTimer>();
    m_callbackTimer->setSingleShot(true);
    QObject::connect(m_callbackTimer.get(), &QTimer::timeout, [this] {
        // Observer and token go before the error is queued, so a delegate that starts a new
        // authorization on hearing of it meets no remains of this attempt.
        stopWaitingForCallback();
        m_requestToken.reset();
        queueAuthorizationError(VLError::withDescription(
            ErrorDomain, AuthorizationTimedOutError,
            twitterTr("Twitter did not confirm the authorization in time. Try again.")));
    });
    m_callbackTimer->start(m_callbackTimeLimitMilliseconds);
}

void VLTwitterConnection::stopWaitingForCallback()
{
    // The handle 0 means no observer, so the call may be repeated and does nothing when nobody
    // waits.
    if (m_callbackObserver) {
        VLNotificationCenter::defaultCenter().removeObserver(m_callbackObserver);
        m_callbackObserver = 0;
    }
    m_callbackTimer.reset();
}

void VLTwitterConnection::callbackDidArrive(const QUrl &link)
{
    // Only the answer to this connection's own request token continues it; any other link is ignored.
    const QUrlQuery query(link);
    if (!m_requestToken ||
        query.queryItemValue(QStringLiteral("oauth_token"), QUrl::FullyDecoded) != m_requestToken->key) {
        VLLog::log("Ignoring a Twitter authorization callback for another request.");
        return;
    }
    // Taken once: a second link finds nobody listening.
    stopWaitingForCallback();
    writeLineToLog(QStringLiteral("Continuing with callback URL %1").arg(link.toString(QUrl::FullyEncoded)));
    const QString verifier = query.queryItemValue(QStringLiteral("verifier"), QUrl::FullyDecoded);
    // sendRequest signs with the request token, so it is copied before the member is cleared;
    // clearing it makes the token count for one exchange only.
    const VLOAuthToken requestToken = *m_requestToken;
    m_requestToken.reset();
    sendRequest(Endpoint::AccessToken, "POST", requestToken, {{QStringLiteral("oauth_verifier"), verifier}},
                [weakSelf = weak_from_this()](const QByteArray &data, const VLError &error) {
                    if (const auto self = std::static_pointer_cast<VLTwitterConnection>(weakSelf.lock()))
                        self->accessTokenDidArrive(data, error);
                });
}

void VLTwitterConnection::accessTokenDidArrive(const QByteArray &data, const VLError &error)
{
    if (!error.isNull()) {
        queueAuthorizationError(error);
        return;
    }
    // A body without a readable token leaves the member empty, which
    // verifyAuthorizationWithService refuses as a missing token, so that case needs no check here.
    // The token is held in memory only until credentialsDidArrive writes it to the keychain.
    m_accessToken = VLOAuthToken::tokenFromFormEncodedBody(data);
    VLError checkError;
    if (!verifyAuthorizationWithService(&checkError))
        queueAuthorizationError(checkError);
}

bool VLTwitterConnection::verifyAuthorizationWithService(VLError *error)
{
    if (!checkService(error))
        return false;
    if (!m_accessToken) {
        VLError::set(error, noAccessTokenError());
        return false;
    }
    sendRequest(Endpoint::VerifyCredentials, "GET", m_accessToken, {},
                [weakSelf = weak_from_this()](const QByteArray &data, const VLError &error) {
                    if (const auto self = std::static_pointer_cast<VLTwitterConnection>(weakSelf.lock()))
                        self->credentialsDidArrive(data, error);
                });
    return true;
}

void VLTwitterConnection::credentialsDidArrive(const QByteArray &data, const VLError &error)
{
    if (!error.isNull()) {
        queueAuthorizationError(error);
        return;
    }
    const QJsonObject account = QJsonDocument::fromJson(data).object();
    const QJsonValue screenName = account.value(QLatin1String("screen_name"));
    const QJsonValue identifier = account.value(QLatin1String("id"));
    if (!screenName.isString() || screenName.toString().isEmpty()) {
        report([](VLSharingConnectionDelegate &delegate, VLSharingConnection &connection) {
            delegate.sharingConnectionDidEncounterAuthorizationError(connection, {});
        });
        return;
    }
    const double number = identifier.toDouble(-1);
    // The identifier must be a whole number from 0 up: 12.5 becomes 12 through qint64, which no
    // longer equals 12.5, and a string or a missing value fails isDouble. Nothing is saved before
    // this point, so a refused answer leaves settings and keychain as they were.
    if (!identifier.isDouble() || number < 0 || number != double(qint64(number))) {
        queueAuthorizationError(unreadableAnswerError());
        return;
    }
    setVerifiedAuthentication();
    const auto settings = twitterSettings();
    writeLineToLog(QStringLiteral("Saving Twitter authorization for %1").arg(settings->accountIdentifier()));
    settings->setAccountName(screenName.toString());
    settings->setAccountIdentifier(QString::number(qint64(number)));
    VLKeychainSetGenericPassword(tokenKeychainService(settings->keychainIdentifier()), TokenKeychainAccount,
                                 m_accessToken->formEncodedString());
    report([](VLSharingConnectionDelegate &delegate, VLSharingConnection &connection) {
        delegate.sharingConnectionDidEnd(connection);
    });
}

void VLTwitterConnection::resetAuthorizationData()
{
    const auto settings = twitterSettings();
    if (!settings)
        return;
    if (m_accessToken) {
        writeLineToLog(QStringLiteral("Resetting Twitter Auth Details for %1").arg(settings->accountIdentifier()));
        if (!settings->keychainIdentifier().isEmpty())
            VLKeychainRemoveGenericPassword(tokenKeychainService(settings->keychainIdentifier()), TokenKeychainAccount);
        m_accessToken.reset();
    }
    // The account fields are cleared even when no token is held, so no account name outlives its
    // token.
    settings->setAccountName(QString());
    settings->setAccountIdentifier(QString());
}

// --- Updates

QString VLTwitterConnection::statusForTextAndLink(const QString &text, const QUrl &link)
{
    const QString linkText = link.isEmpty() ? QString() : link.toString(QUrl::FullyEncoded);
    QString composed;
    if (!text.isEmpty() && !linkText.isEmpty())
        composed = text + QLatin1Char(' ') + linkText;
    else
        composed = text.isEmpty() ? linkText : text;
    if (VLTweetText::lengthOfStringWithTwitterShortURLs(composed) <= StatusLengthLimit)
        return composed;

    // What is left for the text, in UTF-16 units, after the link's counted length and the two
    // characters of the ellipsis: with an http link counted as 20, StatusLengthLimit - 22. The
    // floor of 0 matters because left() with a negative count would return the whole text.
    const qsizetype room = std::max<qsizetype>(0, StatusLengthLimit - shortURLLengthForURL(link) - Ellipsis.size());
    const qsizetype searchEnd = std::min(text.size(), room);
    qsizetype cut = -1;
    // Looks back for the last white space within the room, so that the cut falls between words and
    // the space itself is dropped. With a room of 10, "Hello big world" is cut at 9 and leaves
    // "Hello big".
    for (qsizetype i = searchEnd - 1; i >= 0; --i) {
        if (text.at(i).isSpace()) {
            cut = i;
            break;
        }
    }
    // One long word has no space to cut at, so it is cut inside, but at a grapheme boundary.
    if (cut < 0)
        cut = graphemeBoundaryAtOrBefore(text, room);
    const QString cutText = text.left(cut);
    return linkText.isEmpty() ? cutText + Ellipsis : cutText + Ellipsis + linkText;
}

bool VLTwitterConnection::shareText(const QString &text, const QUrl &link, const QUrl &thumbnail, VLError *error)
{
    if (!checkService(error))
        return false;
    if (!m_accessToken) {
        VLError::set(error, noAccessTokenError());
        return false;
    }
    const auto settings = twitterSettings();
    if (!link.isEmpty() && settings->useURLShortener() && settings->isURLShortenerConfigured()) {
        // The shortener connection is kept between calls and rebuilt when the user name or key in
        // the settings has changed.
        if (!m_urlShortener || m_urlShortener->userName() != settings->shortenerUsername() ||
            m_urlShortener->apiKey() != settings->shortenerAPIKey())
            m_urlShortener = std::make_unique<VLBitlyURLShortenerConnection>(settings->shortenerUsername(),
                                                                            settings->shortenerAPIKey());
        // This check is what ends the recursion: the completion calls shareText again with the
        // short link, which is posted once the shortener recognises it as short.
        if (!m_urlShortener->isURLShortened(link)) {
            m_urlShortener->shortenURL(link, [weakSelf = weak_from_this(), text, thumbnail](const QUrl &shortURL,
                                                                                            const VLError &shortError) {
                const auto self = std::static_pointer_cast<VLTwitterConnection>(weakSelf.lock());
                if (!self)
                    return;
                VLError failure = shortError;
                // A refusal of the second run (the token gone meanwhile) is reported too: whoever waits for
                // the update must hear of it.
                if (failure.isNull() && self->shareText(text, shortURL, thumbnail, &failure))
                    return;
                self->queueReport([failure](VLSharingConnectionDelegate &delegate, VLSharingConnection &connection) {
                    delegate.sharingConnectionDidEncounterError(connection, failure);
                });
            });
            // True although nothing has been posted yet: a failure from here on comes through the
            // delegate.
            return true;
        }
    }
    postStatus(statusForTextAndLink(text, link));
    return true;
}

bool VLTwitterConnection::sendFullText(const QString &text, VLError *error)
{
    if (!checkService(error))
        return false;
    if (!m_accessToken) {
        VLError::set(error, noAccessTokenError());
        return false;
    }
    // The text goes out as given, without shortening and without a cut at StatusLengthLimit, so a
    // text too long is left to the service to judge.
    postStatus(text);
    return true;
}

void VLTwitterConnection::postStatus(const QString &status)
{
    sendRequest(Endpoint::StatusUpdate, "POST", m_accessToken, {{QStringLiteral("status"), status}},
                [weakSelf = weak_from_this()](const QByteArray &, const VLError &error) {
                    const auto self = std::static_pointer_cast<VLTwitterConnection>(weakSelf.lock());
                    if (!self)
                        return;
                    // The error covers transport, HTTP status and the errors list in the body, all
                    // sorted out by sendRequest, so the body is not looked at again.
                    if (!error.isNull()) {
                        self->queueReport(
                            [error](VLSharingConnectionDelegate &delegate, VLSharingConnection &connection) {
                                delegate.sharingConnectionDidEncounterError(connection, error);
                            });
                        return;
                    }
                    self->report([](VLSharingConnectionDelegate &delegate, VLSharingConnection &connection) {
                        delegate.sharingConnectionDidEnd(connection);
                    });
                });
}
