#include "VLSidebarController.h"

#include "VLSidebarControllerDelegate.h"
#include "VLSidebarModel.h"
#include "VLSidebarOutlineView.h"

#include "controls/VLOutlineViewExtensions.h"
#include "model/VLFeed.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/ui/VLResolveConflictPanel.h"
#include "platform/VLAlert.h"
#include "platform/VLFileVersionConflicts.h"
#include "platform/VLUndoManager.h"

void VLSidebarController::outlineViewSelectionDidChange()
{
    m_ignoresValidation = true;
    const auto feed = std::dynamic_pointer_cast<VLFeed>(selectedObject());
    if (feed) {
        setSelectedFeed(feed);
        if (!feed->fileExists() && m_delegate)
            m_delegate->showItemsView();
    } else {
        setSelectedFeed(nullptr);
        if (m_delegate)
            m_delegate->showItemsView();
    }
    m_ignoresValidation = false;
    // A file that went missing is told while the window shows; hidden (at launch), loading tells it.
    if (m_isReloading || !isLibraryWindowVisible())
        return;
    if (feed && feed == m_selectedFeed && !feed->fileExists())
        showMissingAlertForFeed(feed);
    else if (const auto folder = std::dynamic_pointer_cast<VLFolder>(selectedObject()); folder && !folder->folderExists())
        showMissingAlertForFolder(folder);
}

void VLSidebarController::setSelectedFeed(const std::shared_ptr<VLFeed> &feed)
{
    if (feed && feed == m_selectedFeed)
        return;
    m_selectedFeed = feed;
    m_selectedFeedFailedToLoad = false;
    // The library keeps the selection for the next launch.
    if (m_library)
        m_library->setSelectedFeed(feed);
    if (m_delegate)
        m_delegate->sidebarControllerSelectedFeedDidChange(this, feed);
    emit selectedFeedDidChange(feed);
    // Undo never reaches across a change of selection.
    VLLibraryManager::undoManager()->removeAllActions();
    if (!feed)
        return;
    // A missing file is reported by the row; the window, once visible, has its own alert for it. Hidden
    // (at launch), the load below fails and says which file is missing.
    if (!feed->fileExists() && isLibraryWindowVisible())
        return;
    if (!feed->isLoaded())
        loadSelectedFeed(feed);
}

void VLSidebarController::loadSelectedFeed(const std::shared_ptr<VLFeed> &feed)
{
    const QUrl fileURL = QUrl::fromLocalFile(feed->absoluteFilename());
    if (!feed->fileExists() || !VLFileVersionConflicts::hasUnresolvedConflictVersions(fileURL)) {
        loadFeedData(feed);
        return;
    }
    const std::weak_ptr<VLFeed> waiting = feed;
    VLResolveConflictPanel::sharedPanel().showConflictSheetOnWindow(m_outline->window(), fileURL,
                                                                    [this, waiting](int) {
                                                                        if (const auto feed = waiting.lock())
                                                                            loadFeedData(feed);
                                                                    });
}

void VLSidebarController::loadFeedData(const std::shared_ptr<VLFeed> &feed)
{
    VLError error;
    if (feed->loadData(&error)) {
        // The row shows what loading and validating found, on a later turn.
        const std::weak_ptr<VLFeed> loaded = feed;
        QMetaObject::invokeMethod(
            this,
            [this, loaded] {
                if (const auto feed = loaded.lock())
                    reloadRow(feed.get());
            },
            Qt::QueuedConnection);
        return;
    }
    if (feed == m_selectedFeed)
        m_selectedFeedFailedToLoad = true;
    VLAlert alert;
    alert.messageText = tr("The feed \"%1\" could not be loaded.").arg(feed->name());
    alert.informativeText = error.localizedDescription();
    alert.buttonTitles = {tr("OK")};
    alert.runModal();
}

void VLSidebarController::selectObject(const std::shared_ptr<VLFolderItem> &item)
{
    const QModelIndex index = m_model->indexOfItem(item.get());
    if (!index.isValid())
        return;
    // Every closed folder above it opens: an open folder may itself lie in a closed one.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) {
        if (!m_outline->isExpanded(parent))
            m_outline->expand(parent);
    }
    VLOutlineViewExtensions::selectItem(*m_outline, index);
}

void VLSidebarController::outlineItemDidExpand(const QModelIndex &index, bool expanded)
{
    const auto folder = std::dynamic_pointer_cast<VLFolder>(m_model->itemAtIndex(index));
    if (!folder || folder->isExpanded() == expanded)
        return;
    folder->setIsExpanded(expanded);
    // The library data file holds the flag.
    folder->dataDidChange();
}

bool VLSidebarController::isLibraryWindowVisible() const
{
    return window()->isVisible();
}
