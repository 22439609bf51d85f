#pragma once

#include "VLLibraryCommandState.h"

#include <QByteArray>

// Which of the library window's commands are available in a state: menu items by their action, toolbar
// items by theirs, and the can-predicates both share. An action no rule names is always available.
namespace VLLibraryCommandValidation {

bool validateMenuItem(const QByteArray &action, const VLLibraryCommandState &state);
bool validateToolbarItem(const QByteArray &action, const VLLibraryCommandState &state);
// The predicate of that name ("canReloadFeed", ...); true for a name it does not know.
bool predicate(const QByteArray &name, const VLLibraryCommandState &state);

} // namespace VLLibraryCommandValidation
