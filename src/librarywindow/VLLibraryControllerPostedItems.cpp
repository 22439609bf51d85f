// The library window's part that takes items other programs post.
#include "VLLibraryController.h"
#include "VLPostedItem.h"
#include "VLSidebarController.h"

#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLLibraryManager.h"
#include "platform/VLAlert.h"
#include "platform/VLLog.h"
#include "platform/VLUndoManager.h"

#include <QTimer>

// Returns true once the item is in the selected feed. Without a selected feed it returns false and
// the fields are not read.
bool VLLibraryController::addWeblogItem(const QHash<QString, QString> &fields)
{
    const std::shared_ptr<VLFeed> feed = m_sidebarController ? m_sidebarController->selectedFeed() : nullptr;
    if (!feed) {
        // The alert blocks until it is dismissed, so it waits for the next pass of the event loop
        // and the caller gets its false at once. With the window as context, the call is dropped
        // if the window is destroyed first.
        QTimer::singleShot(0, this, [] {
            VLAlert(tr("Cannot add the item because no feed is currently selected."),
                    tr("Select a feed in the sidebar and try again."), {tr("OK")})
                .runModal();
        });
        return false;
    }
    const std::shared_ptr<VLFeedItem> item = VLPostedItem::itemFromFields(fields, feed);
    VLLog::log("Adding the posted item \"%@\" to the feed \"%@\".", item->title(), feed->title());
    feed->addItem(item);
    if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
        undoManager->setActionName(tr("Add Posted Item"));
    return true;
}
