#include "VLLibraryController.h"

#include "VLSidebarController.h"

#include "feedxml/VLFeedXMLFileManager.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLLibraryManager.h"

void VLLibraryController::observeNotifications()
{
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    // Every post names its feed; only those about the selected one concern the window.
    const auto feedDidChange = [this](const VLNotification &notification) {
        if (isSelectedFeed(notification.object)) {
            updateViewButtons();
            setCommandsNeedValidation();
        }
    };
    for (const QString &name : {VLFeedDidCheckValidationNotification, VLFeedItemsDidChangeNotification,
                                VLFeedDidLoadNotification, VLFeedPublishStatusSettingsDidChangeNotification})
        m_observers.append(center.addObserver(name, nullptr, feedDidChange));

    // Posted by the draft, whose feed is the one to compare.
    const auto draftsDidChange = [this](const VLNotification &notification) {
        const VLFeedItem *draft = notification.objectAs<VLFeedItem>();
        if (draft && isSelectedFeed(draft->feed().get()))
            updateViewButtons();
    };
    for (const QString &name : {VLFeedDidAddDraftItemNotification, VLFeedDidRemoveDraftItemNotification})
        m_observers.append(center.addObserver(name, nullptr, draftsDidChange));

    // A saved feed is validated again; the validation's own notification then updates the view buttons.
    m_observers.append(
        center.addObserver(VLFeedDidSaveNotification, nullptr, [this](const VLNotification &n) {
            if (isSelectedFeed(n.object))
                m_sidebarController->selectedFeed()->validate();
        }));

    observePublishJobs();

    // The window outlives a closing library; it must not follow the feeds of the next one.
    m_observers.append(center.addObserver(VLLibraryManagerWillCloseLibraryNotification, nullptr,
                                          [this](const VLNotification &) { stopObservingNotifications(); }));
}

void VLLibraryController::stopObservingNotifications()
{
    for (const VLNotificationCenter::Token token : std::exchange(m_observers, {}))
        VLNotificationCenter::defaultCenter().removeObserver(token);
}

bool VLLibraryController::isSelectedFeed(const void *feed) const
{
    const std::shared_ptr<VLFeed> selectedFeed = m_sidebarController->selectedFeed();
    return selectedFeed && feed == static_cast<const void *>(selectedFeed.get());
}
