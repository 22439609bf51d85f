/*
 * Holds one HTTP session with a capped answer size and decides which addresses it may talk to. The
 * static functions pick an address from a setting and judge it; picking does not judge, so a
 * caller checks the address before sending. The object is its session's own delegate, which is how
 * redirects reach its check.
 */
#include "VLSharingServiceSession.h"

#include "platform/VLURLError.h"
#include "platform/VLURLSessionTask.h"
#include "platform/VLUserDefaults.h"

#include <QCoreApplication>
#include <QHostAddress>

VLSharingServiceSession::VLSharingServiceSession()
{
    VLURLSession::Configuration configuration;
    configuration.maximumBodySize = MaximumAnswerSize;
    m_session = std::make_unique<VLURLSession>(this, configuration);
}

VLSharingServiceSession::~VLSharingServiceSession()
{
    m_session->invalidateAndCancel();
}

QUrl VLSharingServiceSession::serviceURLForSetting(const QString &settingKey, const QString &defaultAddress)
{
    const QString address = VLUserDefaults::standardUserDefaults().stringForKey(settingKey);
    return QUrl(address.isEmpty() ? defaultAddress : address);
}

bool VLSharingServiceSession::isAcceptableServiceURL(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    // QUrl gives scheme and host in lower case. Besides the name localhost only loopback literals
    // pass; another host name parses to a null address and is refused.
    const QHostAddress host(url.host());
    return url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
}

VLError VLSharingServiceSession::unacceptableServiceURLError(const QUrl &url)
{
    return VLError::withDescription(
        VLURLError::Domain, VLURLError::UnsupportedURL,
        QCoreApplication::translate("VLSharingServiceSession", "The service address %1 is not a secure address.")
            .arg(url.toDisplayString(QUrl::RemoveUserInfo)));
}

bool VLSharingServiceSession::willPerformHTTPRedirection(VLURLSessionTask &task, const VLURLResponse &,
                                                         const QUrl &newURL)
{
    // Ports are compared as written: QUrl gives -1 for none, so a redirect that adds an explicit
    // 443 counts as another origin.
    const QUrl current = task.currentURL();
    return newURL.scheme() == current.scheme() && newURL.host() == current.host() &&
           newURL.port() == current.port();
}
