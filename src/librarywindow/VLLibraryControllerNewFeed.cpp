/*
 * Runs the sheet for making a feed and acts on the code it ends with: a created feed is selected
 * in the sidebar, and the two import choices go on to importFile() or importURL(). m_newFeedPanel
 * serves as the guard against a second sheet, and the callback clears it when the sheet ends.
 */
#include "VLLibraryController.h"

#include "VLNewFeedPanel.h"
#include "VLSidebarController.h"

#include "model/VLFeed.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"

VLNewFeedPanel *VLLibraryController::newFeedPanel() const
{
    return m_newFeedPanel;
}

void VLLibraryController::newFeed(QObject *sender)
{
    // One sheet at a time on the window.
    if (m_newFeedPanel)
        return;
    const std::shared_ptr<VLLibrary> library = VLLibraryManager::sharedManager().library();
    const bool libraryIsEmpty = !library || !library->rootFolder() || library->rootFolder()->allFeeds().isEmpty();
    // A first run needs both: the window itself as sender and no feeds. A missing library or root
    // folder counts as no feeds.
    const bool firstRun = sender == this && libraryIsEmpty;
    auto *panel = new VLNewFeedPanel(this);
    m_newFeedPanel = panel;
    panel->showNewFeedSheetForWindow(this, firstRun, m_sidebarController->selectedFolder(), [this, panel](int code) {
        // The feed is taken out before the panel is let go, and the guard is cleared before the
        // switch, so newFeed() can open a sheet again whatever the code was.
        const std::shared_ptr<VLFeed> feed = panel->newFeed();
        m_newFeedPanel = nullptr;
        panel->deleteLater();
        switch (code) {
        case VLNewFeedPanel::Created:
            m_sidebarController->reloadData();
            m_sidebarController->selectObject(feed);
            // Undo actions recorded before the feed was made are dropped, so Undo cannot step back
            // past its creation.
            if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
                undoManager->removeAllActions();
            break;
        case VLNewFeedPanel::ImportFileChosen:
            importFile();
            break;
        case VLNewFeedPanel::DownloadFeedChosen:
            importURL();
            break;
        default:
            break;
        }
    });
}
