#pragma once

#include "model/VLValidationErrors.h"
#include "platform/VLError.h"

#include <QMap>

class VLFeed;

// The error a feed's error button shows in the error popup: the feed's single validation error itself,
// else a summary that says where to look. Null when the feed has no validation errors.
namespace VLSidebarItemError {

VLError errorForFeed(const VLFeed &feed);
// A dictionary's single entry when it is an error, or the single error of its single nested dictionary;
// null otherwise.
VLError singleError(const VLValidationErrors &errors);
// The same from the feed's validation state: whether it has channel errors, the channel's dictionary of
// errors and the item dictionaries by item number.
VLError errorForValidationErrors(bool hasChannelErrors, const VLValidationErrors &channelErrors,
                                 const QMap<qsizetype, VLValidationErrors> &itemErrors);

} // namespace VLSidebarItemError
