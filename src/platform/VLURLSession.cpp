#include "VLURLSession.h"

#include "VLURLError.h"
#include "VLURLSessionDelegate.h"

#include <QAuthenticator>
#include <QBuffer>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

QNetworkRequest networkRequestForURLRequest(const VLURLRequest &request,
                                            const VLURLSession::Configuration &configuration)
{
    // Credentials in the address are answered through the session's challenge handling, so Qt never sends
    // them on its own (to a redirect target, say).
    QNetworkRequest networkRequest(request.url.adjusted(QUrl::RemoveUserInfo));
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::UserVerifiedRedirectPolicy);
    networkRequest.setMaximumRedirectsAllowed(configuration.maximumRedirects);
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
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    return networkRequest;
}

} // namespace

VLURLSession::VLURLSession(VLURLSessionDelegate *delegate, Configuration configuration, QObject *parent)
    : QObject(parent), m_delegate(delegate), m_configuration(std::move(configuration)),
      m_manager(new QNetworkAccessManager(this))
{
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, this,
            &VLURLSession::handleAuthenticationRequired);
}

VLURLSession::~VLURLSession()
{
    // Tasks end with their completion only while the session lives; afterwards they end silently.
    for (VLURLSessionTask *task : std::as_const(m_tasksByReply)) {
        task->m_ended = true;
        task->m_completion = nullptr;
    }
}

bool VLURLSession::isSupportedURL(const QUrl &url) const
{
    const QString scheme = url.scheme().toLower();
    const bool supportedScheme = scheme == QLatin1String("https") ||
                                 (!m_configuration.requiresHTTPS && scheme == QLatin1String("http"));
    return url.isValid() && supportedScheme && !url.host().isEmpty();
}

VLError VLURLSession::unsupportedURLError(const QUrl &url) const
{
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
    if (!isSupportedURL(request.url)) {
        task->abortWithError(unsupportedURLError(request.url));
        return task;
    }
    const QNetworkRequest networkRequest = networkRequestForURLRequest(request, m_configuration);
    QNetworkReply *reply = nullptr;
    if (request.bodyDevice) {
        reply = m_manager->sendCustomRequest(networkRequest, request.method, request.bodyDevice.get());
    } else if (!request.body.isEmpty()) {
        reply = m_manager->sendCustomRequest(networkRequest, request.method, request.body);
    } else {
        reply = m_manager->sendCustomRequest(networkRequest, request.method);
    }
    m_tasksByReply.insert(reply, task);
    connect(reply, &QNetworkReply::redirected, task, [this, task](const QUrl &target) {
        handleRedirected(*task, target);
    });
    task->start(reply, m_configuration.maximumBodySize, m_configuration.inactivityTimeoutMilliseconds);
    return task;
}

void VLURLSession::invalidateAndCancel()
{
    for (VLURLSessionTask *task : m_tasksByReply.values())
        task->cancel();
    m_credentialStorage.removeSessionCredentials();
}

void VLURLSession::handleRedirected(VLURLSessionTask &task, const QUrl &target)
{
    QNetworkReply *reply = task.m_reply;
    if (!reply)
        return;
    const QUrl newURL = reply->url().resolved(target);
    if (!isSupportedURL(newURL)) {
        task.abortWithError(unsupportedURLError(newURL));
        return;
    }
    task.m_inactivityTimer.stop();
    const bool allowed = !m_delegate || m_delegate->willPerformHTTPRedirection(task, task.responseOfReply(), newURL);
    if (task.m_ended || !task.m_abortError.isNull())
        return;
    task.m_inactivityTimer.start();
    if (!allowed) {
        task.abortWithError(VLURLError::errorWithCode(
            VLURLError::RedirectRefused,
            QCoreApplication::translate("VLURLSession", "The redirect to \"%1\" was refused.")
                .arg(newURL.toDisplayString(QUrl::RemoveUserInfo))));
        return;
    }
    task.m_currentURL = newURL;
    emit reply->redirectAllowed();
}

void VLURLSession::handleAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator)
{
    VLURLSessionTask *task = m_tasksByReply.value(reply);
    if (!task || task->m_ended)
        return;
    VLURLAuthenticationChallenge challenge;
    challenge.protectionSpace = VLURLProtectionSpace::forURL(reply->url(), authenticator->realm());
    challenge.previousFailureCount = task->previousFailureCount(challenge.protectionSpace);
    challenge.proposedCredential =
        m_credentialStorage.proposedCredential(task->m_request.url, challenge.protectionSpace);

    // The user may take their time to answer: that is no silence of the server.
    task->m_inactivityTimer.stop();
    VLURLChallengeAnswer answer = m_delegate ? m_delegate->didReceiveChallenge(*task, challenge)
                                             : VLURLChallengeAnswer::performDefaultHandling();
    if (task->m_ended || !task->m_abortError.isNull())
        return;
    task->m_inactivityTimer.start();
    switch (answer.disposition) {
    case VLURLChallengeAnswer::Disposition::UseCredential:
        break;
    case VLURLChallengeAnswer::Disposition::PerformDefaultHandling:
        if (challenge.previousFailureCount > 0 || !challenge.proposedCredential.hasPassword())
            return; // the server's refusal becomes the response
        answer.credential = challenge.proposedCredential;
        break;
    case VLURLChallengeAnswer::Disposition::CancelAuthenticationChallenge:
        task->abortWithError(VLURLError::cancelledError());
        return;
    }
    authenticator->setUser(answer.credential.user);
    authenticator->setPassword(answer.credential.password);
    task->rememberPendingCredential(answer.credential, challenge.protectionSpace);
}

void VLURLSession::taskDidEnd(VLURLSessionTask &task)
{
    m_tasksByReply.remove(m_tasksByReply.key(&task));
}
