/*
 * Offers email as the one way to share a list of texts and carries it out by opening a mailto
 * address with the desktop's handler.
 */
#include "VLSharingService.h"

#include <QCoreApplication>
#include <QDesktopServices>

QList<VLSharingService> VLSharingService::sharingServicesForItems(const QStringList &items)
{
    if (items.isEmpty())
        return {};
    return {VLSharingService(QCoreApplication::translate("VLSharingService", "Email"))};
}

bool VLSharingService::performWithItems(const QStringList &items) const
{
    return !items.isEmpty() && QDesktopServices::openUrl(mailtoURL(items));
}

QUrl VLSharingService::mailtoURL(const QStringList &items)
{
    const QString subject = items.isEmpty() ? QString() : items.first();
    // Encoding turns "a&b" into "a%26b", so the ampersand does not end the subject; fromEncoded
    // then takes the bytes as already encoded.
    const QByteArray encoded = "mailto:?subject=" + QUrl::toPercentEncoding(subject) +
                               "&body=" + QUrl::toPercentEncoding(items.join(u'\n'));
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}
