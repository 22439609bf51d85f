#include "VLAlert.h"

#include "VLLog.h"

#include <mutex>

namespace {

std::mutex presenterMutex;
VLAlert::Presenter presenter;

} // namespace

int VLAlert::runModal() const
{
    Presenter current;
    {
        std::lock_guard lock(presenterMutex);
        current = presenter;
    }
    if (!current) {
        VLLog::log("No one to answer the alert: %@ %@", messageText, informativeText);
        return NoAnswer;
    }
    return current(*this);
}

VLAlert::Presenter VLAlert::setPresenter(Presenter newPresenter)
{
    std::lock_guard lock(presenterMutex);
    return std::exchange(presenter, std::move(newPresenter));
}
