#include "VLConnectionCheck.h"

#include "platform/VLHost.h"

#include <QCoreApplication>

namespace {

QString connectionCheckTr(const char *text)
{
    return QCoreApplication::translate("VLConnectionCheck", text);
}

} // namespace

namespace VLConnectionCheck {

std::optional<VLAlert> alertForConnectionToURL(const QUrl &url)
{
    const VLHost host(url.host());
    if (!host.name().isEmpty() && VLHost::localhostHasAvailableConnectionToHost(host))
        return std::nullopt;
    // A host the system can route to but cannot reach without the user's help (a link to be dialled).
    if (host.isReachable())
        return VLAlert{connectionCheckTr("No network connection exists."),
                       connectionCheckTr("Connect to the network and try again."),
                       {connectionCheckTr("OK")}};
    // The display form leaves out a password the URL may carry.
    return VLAlert{
        connectionCheckTr("No network connection available."),
        connectionCheckTr("No network connection is available to connect to %1.").arg(url.toDisplayString()),
        {connectionCheckTr("OK")}};
}

bool checkConnectionToURL(const QUrl &url)
{
    const std::optional<VLAlert> alert = alertForConnectionToURL(url);
    if (!alert)
        return true;
    alert->runModal();
    return false;
}

} // namespace VLConnectionCheck
