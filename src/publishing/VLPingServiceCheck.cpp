/*
 * Tests an edited ping service in a fixed order and stops at the first gap, so a service lacking
 * several fields is told about one at a time.
 */
#include "VLPingServiceCheck.h"

#include "VLPingService.h"

#include <QCoreApplication>

namespace {

VLAlert missingFieldAlert(const char *message, const char *information)
{
    return VLAlert{QCoreApplication::translate("VLPingServerController", message),
                   QCoreApplication::translate("VLPingServerController", information),
                   {QCoreApplication::translate("VLPingServerController", "OK")}};
}

} // namespace

std::optional<VLAlert> VLPingServiceCheck::alertForCommittingService(const VLPingService *service)
{
    // Has to come before the field tests: a new service without a URL would otherwise be held back
    // by the URL alert.
    if (!service || service->isEmpty())
        return std::nullopt;
    if (service->name().isEmpty())
        return missingFieldAlert("No Name entered.", "Enter a descriptive name for this service.");
    if (service->url().isEmpty())
        return missingFieldAlert("No URL entered.", "Enter the URL for this service.");
    if (service->methodName().isNull())
        return missingFieldAlert("No Method Name entered.", "Enter the method name for this service.");
    return std::nullopt;
}
