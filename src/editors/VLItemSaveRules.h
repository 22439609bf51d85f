#pragma once

#include "model/VLValidationErrors.h"
#include "platform/VLAlert.h"

#include <QStringList>

class VLFeedItem;

// What an item editor's save checks of the edited item, apart from any window.
namespace VLItemSaveRules {

// Drops the errors the user is not expected to fix while typing: the title, the source and its address
// always, the enclosure's type while it has none, and the whole enclosure of an appcast while it has no
// address.
void removeTransientErrors(VLValidationErrors &errors, const VLFeedItem &item);

// The names of the fields that the feed's settings forbid to be empty and that are, in the order "Title",
// "Article Link" (never for a feed that posts to a weblog), "Description".
QStringList emptyRequiredFieldNames(const VLFeedItem &item);

// The message that refuses a save for the empty fields (at least one).
VLAlert emptyFieldsAlert(const QStringList &fieldNames);

} // namespace VLItemSaveRules
