#pragma once

#include "platform/VLAlert.h"

#include <QUrl>

#include <optional>

// Whether the host of a URL can be reached before anything is sent to it, and what to tell the user when it
// cannot; the publish sheet asks before it publishes to a network server. Both block while the host name is
// resolved.
namespace VLConnectionCheck {

// None when the URL's host can be reached now; else the alert that says why not.
std::optional<VLAlert> alertForConnectionToURL(const QUrl &url);

// YES when the URL's host can be reached; else runs the alert modally and answers NO.
bool checkConnectionToURL(const QUrl &url);

} // namespace VLConnectionCheck
