#pragma once

#include "platform/VLAlert.h"

#include <optional>

class VLPingService;

// What the ping-service editor checks before it lets an edited service go (its commitEditing, after the
// fields were committed): none when the service may go, otherwise the alert it shows as a sheet and
// answers NO. No service, or one still empty, may always go; otherwise the first missing field is told
// (name, URL, method name; an empty method name is one).
namespace VLPingServiceCheck {

std::optional<VLAlert> alertForCommittingService(const VLPingService *service);

} // namespace VLPingServiceCheck
