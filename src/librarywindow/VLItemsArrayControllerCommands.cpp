/*
 * Carries out the commands that change the selected feed: removing, duplicating and moving items,
 * plus the Delete and Space keys. A change takes hold of the feed, edits it inside a
 * VLItemsFeedBatch whose finish() names the undo step, and leaves the batch's block before
 * reloadContent() reads the feed again. Duplicating and moving then set the selection by object,
 * which has to come after that reload, since the list must hold the objects first. Removing can
 * pass through a panel, so removeItems() takes its items as an argument and does not look at the
 * selection.
 */
#include "VLItemsArrayController.h"

#include "VLItemsFeedBatch.h"
#include "VLItemsTableView.h"
#include "VLLibraryItemsController.h"
#include "VLRemoveItemsPanel.h"

#include "editing/ui/VLPreviewView.h"
#include "editors/VLItemEditManager.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUserDefaults.h"
#include "weblogs/VLWeblogManager.h"

#include <QWidget>

#include <algorithm>

QWidget *VLItemsArrayController::parentWindow() const
{
    // The table's window comes first; the pane's window stands in while no table is set, and
    // without a pane the answer is null.
    if (m_itemsTable)
        return m_itemsTable->window();
    return m_libraryItemsController ? m_libraryItemsController->window() : nullptr;
}

void VLItemsArrayController::tableViewDeleteSelection()
{
    remove();
}

void VLItemsArrayController::tableViewSpaceKeyPressed(bool shiftKeyDown)
{
    if (!m_previewView)
        return;
    if (shiftKeyDown)
        m_previewView->scrollPreviewUp();
    else
        m_previewView->scrollPreviewDown();
}

void VLItemsArrayController::remove()
{
    if (!m_selectedFeed || m_selectedObjects.isEmpty())
        return;
    // A list of its own: removeItems() reloads the content, which can change m_selectedObjects
    // while the items are still being walked, and the panel's answer comes after this method may
    // have returned.
    const QList<std::shared_ptr<VLFeedItem>> items = m_selectedObjects;
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    if (!defaults.boolForKey(QStringLiteral("VLAskBeforeRemovingItems"))) {
        removeItems(items, defaults.boolForKey(QStringLiteral("VLAlsoRemoveFromWeblog")));
        return;
    }
    VLRemoveItemsPanel &panel = VLRemoveItemsPanel::sharedPanel();
    // The controller may be destroyed while the panel is open; the guarded pointer is then null
    // and the answer is ignored. The panel's weblog choice is read when it answers, not when it
    // opens.
    QPointer<VLItemsArrayController> controller(this);
    panel.showPanelToRemoveItems(items, m_selectedFeed, parentWindow(), [controller, items](int returnCode) {
        if (controller && returnCode == 1)
            controller->removeItems(items, VLRemoveItemsPanel::sharedPanel().removeOnWeblog());
    });
}

void VLItemsArrayController::removeItems(const QList<std::shared_ptr<VLFeedItem>> &items, bool removeFromWeblog)
{
    const std::shared_ptr<VLFeed> feed = m_selectedFeed;
    if (!feed || items.isEmpty())
        return;
    // Drafts were never posted. The posts go in the background, by the items' GUIDs.
    const std::shared_ptr<VLWeblog> &weblog = feed->feedAttributes()->weblog();
    if (removeFromWeblog && weblog && !m_boundToDrafts) {
        QStringList guids;
        for (const std::shared_ptr<VLFeedItem> &item : items) {
            // Posts are looked up by GUID, so an item without one is left out here; it still
            // leaves the feed below.
            if (!item->guid().isEmpty())
                guids.append(item->guid());
        }
        VLWeblogManager::sharedManager().removePostsWithIDs(guids, weblog);
    }
    // Editors close before their items leave the feed, so that none stays open on a removed item.
    VLItemEditManager::sharedManager().closeAndRemoveEditorsForItems(items);
    {
        VLItemsFeedBatch batch(*feed);
        for (const std::shared_ptr<VLFeedItem> &item : items) {
            if (m_boundToDrafts)
                feed->removeDraft(item);
            else
                feed->removeItem(item);
        }
        batch.finish(items.size() == 1 ? tr("Remove Item") : tr("Remove Items"));
    }
    reloadContent();
}

void VLItemsArrayController::duplicateItems()
{
    const std::shared_ptr<VLFeed> feed = m_selectedFeed;
    if (!feed || m_selectedObjects.isEmpty())
        return;
    QList<std::shared_ptr<VLFeedItem>> copies;
    {
        VLItemsFeedBatch batch(*feed);
        for (const std::shared_ptr<VLFeedItem> &item : std::as_const(m_selectedObjects)) {
            // Looked up anew for each item, because every copy inserted shifts the items after it.
            // With A and B at 0 and 1, A's copy goes in at 0, B is then found at 2 and its copy
            // goes in there: A', A, B', B. An item that is not among the feed's items, such as a
            // draft, is skipped.
            const qsizetype index = feed->items().indexOf(item);
            if (index < 0)
                continue;
            std::shared_ptr<VLFeedItem> copy = VLItemsFeedBatch::freshCopy(*item);
            // The copy stands just before the item it was made from.
            feed->insertObjectInItemsAtIndex(copy, index);
            copies.append(copy);
        }
        feed->adjustNumberOfItems();
        batch.finish(copies.size() == 1 ? tr("Duplicate Item") : tr("Duplicate Items"));
    }
    reloadContent();
    setSelectedObjects(copies);
    refreshView();
}

void VLItemsArrayController::moveItemUp()
{
    moveSelectedItems(-1);
}

void VLItemsArrayController::moveItemDown()
{
    moveSelectedItems(+1);
}

void VLItemsArrayController::moveSelectedItems(int offset)
{
    const std::shared_ptr<VLFeed> feed = m_selectedFeed;
    // The predicate is tested here as well, so a call that did not come from an enabled control
    // cannot push an item past the feed's end.
    if (!feed || !(offset < 0 ? canMoveItemUp() : canMoveItemDown()))
        return;
    const QList<std::shared_ptr<VLFeedItem>> selected = m_selectedObjects;
    // In the feed's order, the leading item first, so that neighbours keep their order.
    QList<std::pair<qsizetype, std::shared_ptr<VLFeedItem>>> items;
    for (const std::shared_ptr<VLFeedItem> &item : selected)
        items.append({feed->items().indexOf(item), item});
    // The indexes are taken before any move, so the sort decides whether they still hold. Moving
    // up items at 2 and 3, the first goes to 1 and the second to 2; the other way round, the
    // second would change places with the first and they would end up apart.
    std::sort(items.begin(), items.end(), [offset](const auto &a, const auto &b) {
        return offset < 0 ? a.first < b.first : a.first > b.first;
    });
    {
        VLItemsFeedBatch batch(*feed);
        for (const auto &[index, item] : std::as_const(items)) {
            // The feed's move posts nothing: the list is read again below.
            if (index >= 0)
                feed->moveItem(item, index + offset);
        }
        batch.finish(tr("Reorder Item"));
    }
    // The moved items stay selected; their rows need not have moved by the offset (a list grouped by season).
    reloadContent();
    setSelectedObjects(selected);
    refreshView();
}
