/*
 * Passes an alert to whichever presenter is installed, kept in two slots, one for modal alerts and
 * one for sheets. A sheet without a sheet presenter falls back to runModal(), which logs the texts
 * and gives NoAnswer when it has no presenter either.
 */
#include "VLAlert.h"

#include "VLLog.h"
#include "VLPresenterSlot.h"

namespace {

VLPresenterSlot<VLAlert::Presenter> alertPresenterSlot;
VLPresenterSlot<VLAlert::SheetPresenter> alertSheetPresenterSlot;

} // namespace

int VLAlert::runModal() const
{
    const Presenter current = alertPresenterSlot.current();
    if (!current) {
        VLLog::log("No one to answer the alert: %@ %@", messageText, informativeText);
        return NoAnswer;
    }
    return current(*this);
}

VLAlert::Presenter VLAlert::setPresenter(Presenter newPresenter)
{
    return alertPresenterSlot.exchange(std::move(newPresenter));
}

void VLAlert::beginSheetModalForWindow(QObject *window, CompletionHandler handler) const
{
    if (const SheetPresenter sheetPresenter = alertSheetPresenterSlot.current()) {
        sheetPresenter(*this, window, std::move(handler));
        return;
    }
    // The check box state is the alert's own, since a modal presenter returns just a button index.
    handler({runModal(), checkboxState});
}

VLAlert::SheetPresenter VLAlert::setSheetPresenter(SheetPresenter newPresenter)
{
    return alertSheetPresenterSlot.exchange(std::move(newPresenter));
}
