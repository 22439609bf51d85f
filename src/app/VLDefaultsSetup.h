#pragma once

// The user defaults by version. Nothing is registered: each launch writes, once, the settings that the
// version which last finished launching ("VelmorVersion", 0 for a new installation) did not have yet, so a
// new installation gets every initial value and an upgrade only those added since. The launch stores the
// current version afterwards.
namespace VLDefaultsSetup {

// Runs the chain from the first step whose version is at least the stored one, then every later step; one
// correction runs on every launch. Needs the loaded library: two steps change its templates and feeds.
void setupDefaults();

} // namespace VLDefaultsSetup
