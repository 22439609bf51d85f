#include "VLAlert.h"

#include "VLLog.h"
#include "VLPresenterSlot.h"

namespace {

VLPresenterSlot<VLAlert::Presenter> alertPresenterSlot;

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
