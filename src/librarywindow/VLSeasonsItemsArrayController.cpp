/*
 * Groups the selected feed's arranged items into season rows and removes the item of a swiped row,
 * either at once or after a panel has asked. A row whose object is null offers no removal and
 * ignores the swipe. The panel answers later through a callback, which works from the item rather
 * than from the row number of the swipe.
 */
#include "VLSeasonsItemsArrayController.h"

#include "VLItemsTableView.h"
#include "VLRemoveItemsPanel.h"

#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLFeed.h"
#include "platform/VLUserDefaults.h"

#include <QPointer>

std::optional<VLSeasonsArrangement::Rows>
VLSeasonsItemsArrayController::arrangeObjects(const VLItemsArrangement::Arranged &arranged) const
{
    // The search and errors-only filters have already run over the items.
    const std::shared_ptr<VLFeed> &feed = selectedFeed();
    // Without a feed, or without iTunes attributes on it, the items are grouped as not serial.
    const bool serial =
        feed && feed->iTunesAttributes() &&
        feed->iTunesAttributes()->podcastType() == VLiTunesChannelAttributes::SerialPodcastType;
    return VLSeasonsArrangement::group(arranged.objects(), serial);
}

bool VLSeasonsItemsArrayController::rowOffersRemoveAction(qsizetype row) const
{
    // The range check must come first, since at() needs an index within the list.
    return row >= 0 && row < arrangedObjects().size() && arrangedObjects().at(row);
}

void VLSeasonsItemsArrayController::removeRowItemBySwipe(qsizetype row)
{
    if (!rowOffersRemoveAction(row) || !selectedFeed())
        return;
    const std::shared_ptr<VLFeedItem> item = arrangedObjects().at(row);
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    if (!defaults.boolForKey(QStringLiteral("VLAskBeforeRemovingItems"))) {
        removeItems({item}, defaults.boolForKey(QStringLiteral("VLAlsoRemoveFromWeblog")));
        return;
    }
    const bool wasSelected = selectedObjects().contains(item);
    QPointer<VLItemsTableView> table(itemsTable());
    if (table)
        table->setRowHidden(int(row), true);
    // Controller and table may be destroyed while the panel is open, so the callback holds them
    // weakly; the item is held strongly.
    QPointer<VLSeasonsItemsArrayController> controller(this);
    VLRemoveItemsPanel::sharedPanel().showPanelToRemoveItems(
        {item}, selectedFeed(), parentWindow(), [controller, table, item, wasSelected](int returnCode) {
            if (!controller)
                return;
            if (returnCode == 1) {
                controller->removeItems({item}, VLRemoveItemsPanel::sharedPanel().removeOnWeblog());
                return;
            }
            // The list may have changed meanwhile, so the row is looked up again; -1 means the
            // item is no longer shown.
            const qsizetype shownRow = controller->arrangedObjects().indexOf(item);
            if (table && shownRow >= 0)
                table->setRowHidden(int(shownRow), false);
            if (wasSelected)
                controller->setSelectedObjects({item});
            controller->refreshView();
        });
}
