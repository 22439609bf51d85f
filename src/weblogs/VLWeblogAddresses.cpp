/*
 * Resolves the addresses that weblog documents link to and compares or classifies them by scheme,
 * host and port. The functions keep no state, so they can be called in any order.
 */
#include "VLWeblogAddresses.h"

#include <QHostAddress>

QUrl VLWeblogAddresses::linkedURL(const QUrl &documentURL, const QString &reference)
{
    if (reference.isNull())
        return {};
    const QUrl url = documentURL.resolved(QUrl(reference.trimmed()));
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {};
    return url;
}

QList<VLXMLElement> VLWeblogAddresses::headLinks(const VLXMLDocument &page)
{
    return page.rootElement()
        .firstChildForName(QStringLiteral("head"))
        .childElementsNamed(QStringLiteral("link"));
}

bool VLWeblogAddresses::isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool VLWeblogAddresses::isSameOrigin(const QUrl &one, const QUrl &other)
{
    return one.scheme().compare(other.scheme(), Qt::CaseInsensitive) == 0 &&
           one.host().compare(other.host(), Qt::CaseInsensitive) == 0 &&
           one.port(one.scheme() == QLatin1String("https") ? 443 : 80) ==
               other.port(other.scheme() == QLatin1String("https") ? 443 : 80);
}

bool VLWeblogAddresses::isUnencryptedRemoteURL(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
           !isLoopbackHost(url.host());
}
