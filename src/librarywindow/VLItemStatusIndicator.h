#pragma once

#include "model/VLValidationErrors.h"
#include "platform/VLError.h"

#include <QString>

// What the status mark of an item row shows: a warning that opens the item's errors, else the item's
// publication status. Shared by the item cells of the three lists.
struct VLItemStatusIndicator
{
    bool shown = false;
    // The image's name; drawn as a mask in the text colour when asTemplate.
    QString imageName;
    bool asTemplate = false;
    // Also the mark's accessible name.
    QString toolTip;
    // A click shows the item's errors.
    bool showsErrors = false;

    bool operator==(const VLItemStatusIndicator &) const = default;

    // Status 0 published, 1 not yet published, 2 scheduled, 3 draft; an emphasised row is a selected row in
    // the active window.
    static VLItemStatusIndicator forItem(quint64 itemStatus, bool hasValidationErrors, bool emphasised);
    // The landscape list's status column: the status alone, published and unknown statuses showing nothing.
    static VLItemStatusIndicator forStatusColumn(quint64 itemStatus, bool emphasised);

    // The error the popup shows for the item's validation errors: a single error (also when it is the only
    // entry of a single nested dictionary) with its description as it was before the feed numbered it;
    // for more, a summary that sends the user to the editor. Null without errors.
    static VLError errorForItemErrors(const VLValidationErrors &errors);
};
