/*
 * Keeps the sidebar in step with the library by turning notifications into three kinds of refresh.
 * Changes that can alter the tree or a feed's state queue a full reload, and several in one turn
 * of the event loop share it. Changes to a single feed reread its row, and upload progress only
 * repaints a row on screen. Many notifications are taken from any sender, so several reactions use
 * isInTree to drop feeds that do not belong to this sidebar.
 */
#include "VLSidebarController.h"

#include "VLLibrarySidebarNotifications.h"
#include "VLSidebarControllerDelegate.h"
#include "VLSidebarModel.h"
#include "VLSidebarOutlineView.h"

#include "controls/VLOutlineViewExtensions.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"

#include <QAbstractButton>
#include <QAbstractItemView>

void VLSidebarController::registerObservers()
{
    // Undo and redo are watched only for the library's own undo manager, which is why its address
    // is passed as the sender.
    const void *undoManager = VLLibraryManager::undoManager();
    observe(VLUndoManagerDidUndoChangeNotification, undoManager, &VLSidebarController::reloadOutline);
    observe(VLUndoManagerDidRedoChangeNotification, undoManager, &VLSidebarController::reloadOutline);
    observe(VLFeedDidCheckValidationNotification, nullptr, &VLSidebarController::reloadOutlineForFeed);
    observe(VLPublishJobWillStartNotification, nullptr, &VLSidebarController::reloadOutlineForJob);
    observe(VLPublishJobDidUpdateProgressNotification, nullptr, &VLSidebarController::updateProgress);
    observe(VLPublishJobDidEncounterErrorNotification, nullptr, &VLSidebarController::reloadOutlineForJob);
    observe(VLPublishJobDidCancelNotification, nullptr, &VLSidebarController::reloadOutlineForJob);
    observe(VLPublishJobDidEndNotification, nullptr, &VLSidebarController::reloadOutlineForJob);
    observe(VLFeedPublishFutureItemsDidChangeNotification, nullptr, &VLSidebarController::reloadRowOfFeed);
    observe(VLFeedPublishStatusSettingsDidChangeNotification, nullptr, &VLSidebarController::reloadRowOfFeed);
    observe(VLFeedItemsDidChangeNotification, nullptr, &VLSidebarController::reloadRowOfFeed);
    observe(VLFeedDidLoadNotification, nullptr, &VLSidebarController::reloadRowOfFeed);
    observe(VLFolderNameDidChangeNotification, nullptr, &VLSidebarController::reloadOutline);
    observe(VLFeedNameDidChangeNotification, nullptr, &VLSidebarController::feedNameDidChange);
    // The feed has left the tree already: it is no longer there to be found.
    observe(VLLibraryManagerDidRemoveFeedNotification, nullptr, &VLSidebarController::reloadOutline);
    // The library must be set before this method runs; otherwise its update notification is not
    // observed.
    if (m_library)
        observe(VLLibraryDidUpdateNotification, m_library.get(), &VLSidebarController::reloadOutline);
    // The button appears before the sidebar starts to expand and goes only after it has collapsed,
    // so it is there during both movements.
    observe(VLLibrarySidebarWillExpandNotification, nullptr, &VLSidebarController::showSidebarButton);
    observe(VLLibrarySidebarDidCollapseNotification, nullptr, &VLSidebarController::hideSidebarButton);
}

// Registers one reaction, given as a member function, and keeps what addObserver returns in
// m_observers. A null sender accepts the notification from every sender.
void VLSidebarController::observe(const QString &name, const void *sender,
                                  void (VLSidebarController::*reaction)(const VLNotification &))
{
    m_observers.append(VLNotificationCenter::defaultCenter().addObserver(
        name, sender,
        [this, reaction](const VLNotification &notification) { (this->*reaction)(notification); }));
}

// Asks for a full reload on a later turn. Five notifications in one turn give one reload: the
// first sets the flag and queues the call, the other four return at the flag.
void VLSidebarController::setNeedsReload()
{
    // A reload under way already reads everything afresh.
    if (m_reloadQueued || m_isReloading)
        return;
    m_reloadQueued = true;
    QMetaObject::invokeMethod(this, &VLSidebarController::reloadIfNeeded, Qt::QueuedConnection);
}

void VLSidebarController::reloadIfNeeded()
{
    // The flag is tested again because a reload made directly in the meantime may already have
    // done the work.
    if (m_reloadQueued)
        reloadData();
}

void VLSidebarController::reloadOutline(const VLNotification &)
{
    setNeedsReload();
}

void VLSidebarController::reloadOutlineForFeed(const VLNotification &notification)
{
    // Validation results are ignored while outlineViewSelectionDidChange is selecting and loading
    // a feed; after a successful load, loadFeedData refreshes that row itself.
    if (m_ignoresValidation || !isInTree(notification.objectAs<const VLFeed>()))
        return;
    setNeedsReload();
}

void VLSidebarController::reloadOutlineForJob(const VLNotification &notification)
{
    const auto *job = notification.objectAs<const VLPublishJob>();
    // A job without a feed is dropped here too, since isInTree returns false for null.
    if (job && isInTree(job->feed().get()))
        setNeedsReload();
}

void VLSidebarController::reloadRowOfFeed(const VLNotification &notification)
{
    reloadRow(notification.objectAs<const VLFeed>());
}

void VLSidebarController::reloadRow(const VLFolderItem *item)
{
    // A pending reload reads the row as well; a row that is not there has nothing to show.
    if (m_reloadQueued || m_isReloading)
        return;
    m_model->reloadItem(item);
}

void VLSidebarController::updateProgress(const VLNotification &notification)
{
    const auto *job = notification.objectAs<const VLPublishJob>();
    if (!job)
        return;
    // The kept value is updated whether or not the row is shown, so that it is right when it comes into
    // view; only a row on screen is repainted.
    const QModelIndex index = m_model->setBytesWritten(job->feed().get(), job->bytesWritten());
    // The index is invalid when the feed has no row.
    if (!index.isValid() || !VLOutlineViewExtensions::isItemShown(*m_outline, index))
        return;
    const QRect row = m_outline->visualRect(index);
    // The row may be scrolled out of view: in a viewport 300 pixels high, a row that starts at 320
    // does not intersect it and is not repainted.
    if (row.intersects(m_outline->viewport()->rect()))
        m_outline->viewport()->update(row);
}

void VLSidebarController::feedNameDidChange(const VLNotification &notification)
{
    const auto *feed = notification.objectAs<const VLFeed>();
    if (!isInTree(feed))
        return;
    // The outline follows on a later turn, but the window title below changes at once, and only if
    // the renamed feed is the selected one.
    setNeedsReload();
    if (feed == m_selectedFeed.get() && m_delegate)
        window()->setWindowTitle(m_delegate->windowTitle());
}

void VLSidebarController::showSidebarButton(const VLNotification &)
{
    if (m_sidebarButton)
        m_sidebarButton->show();
}

void VLSidebarController::hideSidebarButton(const VLNotification &)
{
    if (m_sidebarButton)
        m_sidebarButton->hide();
}

// Walks up the parent links until it meets the root folder. A feed in a folder under the root
// takes two steps; one whose folder was removed runs out of parents and gives false. The root
// itself is not in the tree by this test, as the walk starts at its parent.
bool VLSidebarController::isInTree(const VLFolderItem *item) const
{
    if (!item || !m_rootFolder)
        return false;
    // The model's rows may be a turn behind the tree; the parent links are current.
    for (std::shared_ptr<VLFolder> folder = item->parentFolder(); folder; folder = folder->parentFolder()) {
        if (folder == m_rootFolder)
            return true;
    }
    return false;
}
