/*
 * Runs HTTP requests as tasks along two routes: QNetworkAccessManager when the body is in memory
 * or absent, VLURLFileUpload when it is a file. On the first route Qt handles redirects and
 * log-ins within one reply and asks through signals; on the second, handleUploadAttemptEnded()
 * looks at each answer and starts another attempt after a redirect or a 401. Both routes meet in
 * mayFollowRedirect() and credentialForChallenge(), which ask the delegate. The delegate may end
 * the task while it is being asked, so the task's state is checked again after each such call.
 * m_tasks holds the started tasks until taskDidEnd().
 */
#include "VLURLSession.h"

#include "VLURLError.h"
#include "VLURLSessionDelegate.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <algorithm>

namespace {

QNetworkRequest networkRequestForURLRequest(const VLURLRequest &request,
                                            const VLURLSession::Configuration &configuration)
{
    // Credentials in the address are answered through the session's challenge handling, so Qt never sends
    // them on its own (to a redirect target, say).
    QNetworkRequest networkRequest(request.url.adjusted(QUrl::RemoveUserInfo));
    // With this policy the reply emits redirected() and waits; it goes on only when
    // handleRedirected() emits redirectAllowed().
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::UserVerifiedRedirectPolicy);
    networkRequest.setMaximumRedirectsAllowed(configuration.maximumRedirects);
    // Manual keeps Qt's cookie jar out of both directions: no stored cookies are sent and none
    // from answers are saved.
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!configuration.userAgent.isEmpty())
        networkRequest.setRawHeader("User-Agent", configuration.userAgent);
    if (request.ignoresCachedData) {
        networkRequest.setRawHeader("Cache-Control", "no-cache");
        networkRequest.setRawHeader("Pragma", "no-cache");
    }
    // Set last because setRawHeader() replaces an earlier value: a User-Agent or Cache-Control
    // given with the request wins over the ones above.
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    return networkRequest;
}

// The log-in a server asks for in its WWW-Authenticate headers: Digest when offered, else Basic.
struct FileUploadChallenge
{
    VLURLFileUpload::AuthenticationScheme scheme = VLURLFileUpload::AuthenticationScheme::Basic;
    QString realm;
};

// Goes through all the headers, since a server may offer several schemes in separate ones. Basic
// with realm "a" followed by Digest with realm "b" gives Digest and "b"; once a Digest is found,
// later headers no longer change the result. Schemes other than these two are passed over, and
// none found gives an empty optional.
std::optional<FileUploadChallenge> fileUploadChallengeOfResponse(const VLURLResponse &response)
{
    static const QRegularExpression realmPattern(QStringLiteral("realm=\"([^\"]*)\""),
                                                 QRegularExpression::CaseInsensitiveOption);
    std::optional<FileUploadChallenge> found;
    for (const auto &[name, value] : response.headers) {
        if (name.compare("WWW-Authenticate", Qt::CaseInsensitive) != 0)
            continue;
        const QString text = QString::fromLatin1(value);
        const QString scheme = text.section(QLatin1Char(' '), 0, 0).toLower();
        const bool digest = scheme == QLatin1String("digest");
        if (!digest && scheme != QLatin1String("basic"))
            continue;
        if (found && found->scheme == VLURLFileUpload::AuthenticationScheme::Digest)
            continue;
        // A realm that is missing or not in quotes comes out as an empty string.
        found = FileUploadChallenge{digest ? VLURLFileUpload::AuthenticationScheme::Digest
                                           : VLURLFileUpload::AuthenticationScheme::Basic,
                                    realmPattern.match(text).captured(1)};
    }
    return found;
}

// Other 3xx statuses, such as 304, are handed to the caller as ordinary answers.
bool isFollowableRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

VLURLSession::VLURLSession(VLURLSessionDelegate *delegate, Configuration configuration, QObject *parent)
    : QObject(parent), m_delegate(delegate), m_configuration(std::move(configuration)),
      m_manager(new QNetworkAccessManager(this))
{
    // Qt reads the authenticator as soon as the signal returns, so the slot must run directly,
    // never queued.
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, this,
            &VLURLSession::handleAuthenticationRequired);
}

VLURLSession::~VLURLSession()
{
    // Tasks end with their completion only while the session lives; afterwards they end silently.
    for (VLURLSessionTask *task : std::as_const(m_tasks)) {
        task->m_ended = true;
        task->m_completion = nullptr;
    }
}

// Applied to redirect targets as well as to the first address, so with requiresHTTPS a redirect
// from https to http is refused too.
bool VLURLSession::isSupportedURL(const QUrl &url) const
{
    const QString scheme = url.scheme().toLower();
    const bool supportedScheme = scheme == QLatin1String("https") ||
                                 (!m_configuration.requiresHTTPS && scheme == QLatin1String("http"));
    return url.isValid() && supportedScheme && !url.host().isEmpty();
}

VLError VLURLSession::unsupportedURLError(const QUrl &url) const
{
    // The address goes into a message that people may read, so its password is left out.
    const QString address = url.toDisplayString(QUrl::RemovePassword);
    return VLURLError::errorWithCode(
        VLURLError::UnsupportedURL,
        m_configuration.requiresHTTPS
            ? QCoreApplication::translate("VLURLSession", "The address \"%1\" is not an https: address.").arg(address)
            : QCoreApplication::translate("VLURLSession", "The address \"%1\" is not an http or https address.")
                  .arg(address));
}

VLURLSessionTask *VLURLSession::dataTaskWithRequest(const VLURLRequest &request,
                                                    VLURLSessionTask::Completion completion)
{
    auto *task = new VLURLSessionTask(*this, request, std::move(completion));
    // Refused before it enters m_tasks; the caller still gets a task, which carries the error.
    if (!isSupportedURL(request.url)) {
        task->abortWithError(unsupportedURLError(request.url));
        return task;
    }
    // Listed before anything is sent, because handleAuthenticationRequired() finds the task of a
    // reply by searching this list.
    m_tasks.append(task);
    if (!request.bodyFilePath.isEmpty()) {
        startUploadAttempt(*task);
        return task;
    }
    const QNetworkRequest networkRequest = networkRequestForURLRequest(request, m_configuration);
    QNetworkReply *reply = nullptr;
    if (!request.body.isEmpty()) {
        reply = m_manager->sendCustomRequest(networkRequest, request.method, request.body);
    } else if (request.method == "HEAD") {
        // Sent as HEAD, so that the answer's Content-Length is not waited for as a body.
        reply = m_manager->head(networkRequest);
    } else {
        reply = m_manager->sendCustomRequest(networkRequest, request.method);
    }
    // The task is the connection's context object, so the connection ends with it and the captured
    // pointer is not used afterwards.
    connect(reply, &QNetworkReply::redirected, task, [this, task](const QUrl &target) {
        handleRedirected(*task, target);
    });
    task->start(reply, m_configuration.maximumBodySize, m_configuration.inactivityTimeoutMilliseconds);
    return task;
}

void VLURLSession::invalidateAndCancel()
{
    for (VLURLSessionTask *task : std::as_const(m_tasks))
        task->cancel();
    m_credentialStorage.removeSessionCredentials();
}

void VLURLSession::handleRedirected(VLURLSessionTask &task, const QUrl &target)
{
    QNetworkReply *reply = task.m_reply;
    if (reply && mayFollowRedirect(task, task.responseOfReply(), reply->url().resolved(target)))
        emit reply->redirectAllowed();
}

// Shared by both routes. When it returns false the task has already ended or been given its error,
// so callers have nothing left to report.
bool VLURLSession::mayFollowRedirect(VLURLSessionTask &task, const VLURLResponse &response, const QUrl &newURL)
{
    if (!isSupportedURL(newURL)) {
        task.abortWithError(unsupportedURLError(newURL));
        return false;
    }
    // The delegate may wait for a person to decide, which must not count as silence of the server.
    // The timer is started again only if it was running before.
    const bool timing = task.m_inactivityTimer.isActive();
    task.m_inactivityTimer.stop();
    const bool allowed = !m_delegate || m_delegate->willPerformHTTPRedirection(task, response, newURL);
    // The delegate may have cancelled the task while it was asked; its answer no longer matters
    // then, and the timer must stay off.
    if (task.m_ended || !task.m_abortError.isNull())
        return false;
    if (timing)
        task.m_inactivityTimer.start();
    if (!allowed) {
        task.abortWithError(VLURLError::errorWithCode(
            VLURLError::RedirectRefused,
            QCoreApplication::translate("VLURLSession", "The redirect to \"%1\" was refused.")
                .arg(newURL.toDisplayString(QUrl::RemoveUserInfo))));
        return false;
    }
    // Changed only once the redirect is accepted: the next upload attempt, its log-in and the
    // response's address are all taken from it.
    task.m_currentURL = newURL;
    return true;
}

void VLURLSession::handleAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator)
{
    // A reply that belongs to no listed task, or to one that has ended, leaves the authenticator
    // unfilled, so no credential is sent for it.
    const auto found = std::find_if(m_tasks.cbegin(), m_tasks.cend(),
                                    [reply](const VLURLSessionTask *task) { return task->m_reply == reply; });
    if (found == m_tasks.cend() || (*found)->m_ended)
        return;
    VLURLSessionTask *task = *found;
    const std::optional<VLURLCredential> credential = credentialForChallenge(*task, reply->url(), authenticator->realm());
    if (!credential)
        return; // the server's refusal becomes the response
    authenticator->setUser(credential->user);
    authenticator->setPassword(credential->password);
}

// Shared by both routes. An empty result means either that no credential is to be sent, so the 401
// stands as the answer, or that the task ended during the question; a caller that goes on with the
// task must tell the two apart through m_ended and m_abortError.
std::optional<VLURLCredential> VLURLSession::credentialForChallenge(VLURLSessionTask &task, const QUrl &url,
                                                                    const QString &realm)
{
    VLURLAuthenticationChallenge challenge;
    // Built from the address that asks now, which after a redirect may be another server than the
    // one in the request.
    challenge.protectionSpace = VLURLProtectionSpace::forURL(url, realm);
    challenge.previousFailureCount = task.previousFailureCount(challenge.protectionSpace);
    challenge.proposedCredential = m_credentialStorage.proposedCredential(task.m_request.url, challenge.protectionSpace);

    // The user may take their time to answer: that is no silence of the server.
    const bool timing = task.m_inactivityTimer.isActive();
    task.m_inactivityTimer.stop();
    VLURLChallengeAnswer answer = m_delegate ? m_delegate->didReceiveChallenge(task, challenge)
                                             : VLURLChallengeAnswer::performDefaultHandling();
    if (task.m_ended || !task.m_abortError.isNull())
        return {};
    if (timing)
        task.m_inactivityTimer.start();
    switch (answer.disposition) {
    case VLURLChallengeAnswer::Disposition::UseCredential:
        break;
    case VLURLChallengeAnswer::Disposition::PerformDefaultHandling:
        // The proposed credential is tried only while this space has no failures; otherwise a
        // wrong password would be sent again after each refusal.
        if (challenge.previousFailureCount > 0 || !challenge.proposedCredential.hasPassword())
            return {};
        answer.credential = challenge.proposedCredential;
        break;
    case VLURLChallengeAnswer::Disposition::CancelAuthenticationChallenge:
        task.abortWithError(VLURLError::cancelledError());
        return {};
    }
    task.rememberPendingCredential(answer.credential, challenge.protectionSpace);
    return answer.credential;
}

// Starts one attempt, which sends the file from its beginning. A null credential means that the
// attempt carries no log-in.
void VLURLSession::startUploadAttempt(VLURLSessionTask &task, const VLURLCredential &credential,
                                      VLURLFileUpload::AuthenticationScheme scheme)
{
    const VLURLRequest &request = task.m_request;
    VLURLFileUpload::Parameters parameters;
    // libcurl would send a user and password found in the address by itself, without the challenge
    // handling.
    parameters.url = task.m_currentURL.adjusted(QUrl::RemoveUserInfo);
    parameters.method = request.method;
    parameters.headers = request.headers;
    if (request.ignoresCachedData) {
        parameters.headers.prepend({"Pragma", "no-cache"});
        parameters.headers.prepend({"Cache-Control", "no-cache"});
    }
    parameters.filePath = request.bodyFilePath;
    parameters.userAgent = m_configuration.userAgent;
    if (!credential.isNull())
        parameters.credential = credential;
    parameters.authenticationScheme = scheme;
    // libcurl does not know Qt's certificate list, so it is passed along as one PEM bundle;
    // certificates an application adds to Qt's default configuration then count on both routes.
    for (const QSslCertificate &certificate : QSslConfiguration::defaultConfiguration().caCertificates())
        parameters.certificateAuthorities += certificate.toPem();
    parameters.inactivityTimeoutMilliseconds = m_configuration.inactivityTimeoutMilliseconds;
    parameters.maximumBodySize = m_configuration.maximumBodySize;
    // All attempts of the session share one pool, so the repeat after a 401 can use the connection
    // that is already open.
    parameters.handles = m_uploadHandles;
    auto *upload = new VLURLFileUpload(std::move(parameters));
    // The task is captured by reference, so it must not go away while the upload can still call
    // this; VLURLFileUpload::abandon() empties the callback.
    upload->onEnd = [this, &task](const VLURLFileUpload::Outcome &outcome) {
        // Cleared first: the upload deletes itself after this callback, and the handler below may
        // already start the next one.
        task.m_upload = nullptr;
        handleUploadAttemptEnded(task, outcome.response, outcome.data, outcome.error);
    };
    task.startUploadAttempt(upload);
}

void VLURLSession::handleUploadAttemptEnded(VLURLSessionTask &task, const VLURLResponse &givenResponse,
                                            const QByteArray &data, const VLError &error)
{
    VLURLResponse response = givenResponse;
    response.url = task.m_currentURL.adjusted(QUrl::RemoveUserInfo);
    task.m_bytesReceived = data.size();
    // An error recorded on the task comes before the transport's: stopping an upload makes the
    // transfer itself report only a cancellation, while m_abortError holds the actual reason.
    if (!task.m_abortError.isNull() || !error.isNull()) {
        task.finish({}, response, task.m_abortError.isNull() ? error : task.m_abortError);
        return;
    }
    const QByteArray location = response.valueForHTTPHeaderField("Location");
    // Without a Location there is nowhere to go, so such an answer is delivered as it is.
    if (isFollowableRedirectStatus(response.statusCode) && !location.isEmpty()) {
        // Counted before the comparison: with a maximum of 5 the fifth redirect is still followed
        // and the sixth ends the task.
        if (++task.m_redirectCount > m_configuration.maximumRedirects) {
            task.finish({}, response,
                        VLURLError::errorWithCode(VLURLError::HTTPTooManyRedirects,
                                                  QCoreApplication::translate("VLURLSession", "Too many redirects.")));
            return;
        }
        // Started without a credential, so a password given to the previous server is not passed
        // on; the new one has to ask for its own.
        if (mayFollowRedirect(task, response, task.m_currentURL.resolved(QUrl::fromEncoded(location))))
            startUploadAttempt(task);
        return;
    }
    if (response.statusCode == 401) {
        // A 401 that offers neither Basic nor Digest falls through and is delivered with its body,
        // as is one for which no credential is given.
        if (const std::optional<FileUploadChallenge> challenge = fileUploadChallengeOfResponse(response)) {
            const std::optional<VLURLCredential> credential =
                credentialForChallenge(task, task.m_currentURL, challenge->realm);
            if (credential) {
                startUploadAttempt(task, *credential, challenge->scheme);
                return;
            }
            // The delegate may have cancelled during the challenge; finishing here as well would
            // report the refusal as a normal answer.
            if (task.m_ended || !task.m_abortError.isNull())
                return;
        }
    }
    // Other statuses, 404 and 500 included, end without an error; judging them is left to the
    // caller.
    task.finish(data, response, {});
}

void VLURLSession::taskDidEnd(VLURLSessionTask &task)
{
    // A task refused before it was listed is simply not found, and nothing changes.
    m_tasks.removeOne(&task);
}
