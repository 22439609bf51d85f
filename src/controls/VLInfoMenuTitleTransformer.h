#pragma once

#include <QVariant>

// The title of the menu item that shows or hides the feed information.
namespace VLInfoMenuTitleTransformer {

// "Hide Feed Info" while it is shown, "Show Feed Info" while it is hidden.
QVariant transformedValue(const QVariant &value);

} // namespace VLInfoMenuTitleTransformer
