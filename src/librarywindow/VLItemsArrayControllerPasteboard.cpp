// Cut, copy and paste of items, dragging them out of the list, and what a drop on the list makes.

#include "VLItemsArrayController.h"

#include "VLItemDrops.h"
#include "VLItemsFeedBatch.h"
#include "VLItemsListModel.h"
#include "VLLibraryItemsController.h"

#include "editors/VLItemEditManager.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLLibraryManager.h"
#include "model/VLPasteboardTypes.h"
#include "platform/VLUndoManager.h"

#include <QClipboard>
#include <QMimeData>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

using namespace VLPasteboardTypes;

} // namespace

// Feeds and folders are not among these formats, and validateDrop() refuses data that carries them
// even beside a format listed here.
QStringList VLItemsArrayController::itemsTableDragTypes()
{
    return {ItemMimeType, RSSItemsMimeType, URIListMimeType, MozURLMimeType};
}

// --- Cut, copy and paste

bool VLItemsArrayController::tableViewCanCopySelectedItemsToPasteboard(QClipboard *) const
{
    // The clipboard plays no part: a selection is all that copying or cutting needs.
    return !m_selectedObjects.isEmpty();
}

bool VLItemsArrayController::tableViewCanCutSelectedItemsToPasteboard(QClipboard *) const
{
    return !m_selectedObjects.isEmpty();
}

bool VLItemsArrayController::tableViewCanPasteDataFromPasteboard(QClipboard *clipboard) const
{
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    return data && canPasteData(*data);
}

void VLItemsArrayController::tableViewCopySelectedItemsToPasteboard(QClipboard *clipboard)
{
    // The clipboard takes ownership of the data, hence release(). An empty selection is stopped
    // here because copySelectedItems() would answer empty data, which would replace what the
    // clipboard holds.
    if (clipboard && !m_selectedObjects.isEmpty())
        clipboard->setMimeData(copySelectedItems(false).release());
}

void VLItemsArrayController::tableViewCutSelectedItemsToPasteboard(QClipboard *clipboard)
{
    if (clipboard && !m_selectedObjects.isEmpty())
        clipboard->setMimeData(copySelectedItems(true).release());
}

void VLItemsArrayController::tableViewPasteDataFromPasteboard(QClipboard *clipboard)
{
    if (const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr)
        pasteData(*data);
}

bool VLItemsArrayController::canPasteData(const QMimeData &data) const
{
    return m_selectedFeed && VLItemDrops::offersItems(data);
}

std::unique_ptr<QMimeData> VLItemsArrayController::copySelectedItems(bool cut)
{
    auto data = std::make_unique<QMimeData>();
    const std::shared_ptr<VLFeed> feed = m_selectedFeed;
    // These shared pointers keep cut items alive after the feed has let go of them;
    // writeItemsToPasteboard() still reads them below.
    const QList<std::shared_ptr<VLFeedItem>> items = m_selectedObjects;
    // The data is empty then, and the pane's copiedItems stay as they were.
    if (!feed || items.isEmpty())
        return data;
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    if (cut)
        VLItemEditManager::sharedManager().closeAndRemoveEditorsForItems(items);
    // A copy changes nothing, so it leaves no undo step.
    std::optional<VLItemsFeedBatch> batch;
    if (cut)
        batch.emplace(*feed);
    QList<std::shared_ptr<VLFeedItem>> copies;
    for (const std::shared_ptr<VLFeedItem> &item : items) {
        std::shared_ptr<VLFeedItem> copy = item->copy();
        // Undo actions registered on the copy are dropped, so that no undo step reaches into an
        // object that stands outside the feed.
        if (undoManager)
            undoManager->removeAllActionsWithTarget(copy.get());
        copies.append(copy);
        // Removed only after its copy is made, so the copy is taken while the item still belongs
        // to the feed.
        if (cut)
            feed->removeItem(item);
    }
    if (batch)
        batch->finish(tr("Cut"));
    if (m_libraryItemsController)
        m_libraryItemsController->setCopiedItems(copies);
    data->setData(ItemMimeType, {});
    feed->writeItemsToPasteboard(items, *data);
    if (cut)
        reloadContent();
    return data;
}

void VLItemsArrayController::pasteData(const QMimeData &data)
{
    const std::shared_ptr<VLFeed> feed = m_selectedFeed;
    if (!feed || !VLItemDrops::offersItems(data))
        return;
    // Without a pane there are no copied items to hand over, and an empty list goes in their
    // place.
    VLItemDrops::pasteItems(
        feed, data, m_libraryItemsController ? m_libraryItemsController->copiedItems() : QList<std::shared_ptr<VLFeedItem>>(),
        tr("Paste"));
    reloadContent();
}

// --- Dragging out

std::unique_ptr<QMimeData> VLItemsArrayController::mimeDataForRows(QList<int> rows)
{
    auto data = std::make_unique<QMimeData>();
    // Rows may come in the order they were selected; sorting puts the items in the order shown.
    // Rows 5, 2, 3 with a season header at 2 give the items of rows 3 and 5.
    std::sort(rows.begin(), rows.end());
    QList<std::shared_ptr<VLFeedItem>> items;
    for (const int row : std::as_const(rows)) {
        if (m_model->itemAt(row))
            items.append(m_model->objectAt(row));
    }
    if (m_libraryItemsController)
        m_libraryItemsController->setDraggedItems(items);
    data->setData(ItemMimeType, {});
    if (m_selectedFeed)
        m_selectedFeed->writeItemsToPasteboard(items, *data);
    return data;
}

// --- Dropping

QList<std::shared_ptr<VLFeedItem>> VLItemsArrayController::draggedItems() const
{
    return m_libraryItemsController ? m_libraryItemsController->draggedItems() : QList<std::shared_ptr<VLFeedItem>>();
}

VLItemsArrayController::DropProposal VLItemsArrayController::validateDrop(const QMimeData &data, int proposedRow) const
{
    if (!m_selectedFeed || data.hasFormat(FeedMimeType) || data.hasFormat(FolderMimeType))
        return {};
    const bool hasItemType = data.hasFormat(ItemMimeType);
    if (hasItemType && canReorderItems()) {
        const QList<std::shared_ptr<VLFeedItem>> dragged = draggedItems();
        // Dragging every item leaves nothing to move them past, so with three items two can be
        // dragged but not three. Testing the first item's feed is enough for a drag begun by
        // mimeDataForRows(), which takes its items from one list.
        if (dragged.isEmpty() || dragged.size() >= m_selectedFeed->countOfItems() ||
            dragged.first()->feed() != m_selectedFeed)
            return {};
        const int rows = int(m_model->countOfRows());
        // No proposed row means the end, and the row count itself is a valid answer, standing
        // below the last row. With 12 rows, -1 and 20 become 12, while 4 stays 4.
        return {Qt::MoveAction, std::clamp(proposedRow < 0 ? rows : proposedRow, 0, rows)};
    }
    if (!hasItemType && (data.hasFormat(RSSItemsMimeType) || !webLinks(data).isEmpty()))
        return {Qt::CopyAction, -1};
    if (!localFilePaths(data).isEmpty())
        return {Qt::CopyAction, -1};
    return {};
}

// The formats are tried one after another and the first that fits decides, so the order of the
// tests matters for data that offers several. The item type comes first and goes to
// reorderDraggedItems(), whose answer is final.
bool VLItemsArrayController::acceptDrop(const QMimeData &data, int row)
{
    const std::shared_ptr<VLFeed> feed = m_selectedFeed;
    if (!feed)
        return false;
    if (data.hasFormat(ItemMimeType))
        return reorderDraggedItems(row);
    if (data.hasFormat(RSSItemsMimeType)) {
        VLItemDrops::importRSSItems(feed, data, tr("Drop"));
        reloadContent();
        return true;
    }
    if (const QStringList paths = localFilePaths(data); !paths.isEmpty()) {
        // This branch opens editors and does not read the list again, unlike the ones that add
        // items to the feed.
        VLItemDrops::openEditorsForFiles(feed, paths, this);
        return true;
    }
    if (const QList<WebLink> links = webLinks(data); !links.isEmpty()) {
        VLItemDrops::addItemsForLinks(feed, links);
        reloadContent();
        return true;
    }
    return false;
}

bool VLItemsArrayController::reorderDraggedItems(int row)
{
    const std::shared_ptr<VLFeed> feed = m_selectedFeed;
    const QList<std::shared_ptr<VLFeedItem>> dragged = draggedItems();
    if (dragged.isEmpty() || !canReorderItems())
        return false;
    // The set makes the membership tests below quick. Its bare pointers stay valid because the
    // dragged list holds the items.
    const QSet<const VLFeedItem *> draggedSet = [&dragged] {
        QSet<const VLFeedItem *> set;
        for (const std::shared_ptr<VLFeedItem> &item : dragged)
            set.insert(item.get());
        return set;
    }();
    // Noted before the reload: the selection is set again only if the first dragged item was part
    // of it.
    const bool selectionFollows = m_selectedObjects.contains(dragged.first());
    const QList<std::shared_ptr<VLFeedItem>> selection = m_selectedObjects;

    // The drop lands above the item shown at the row (a season's header row stands for the item below
    // it); the index counts with the dragged items in place: only those above it move it up.
    QList<std::shared_ptr<VLFeedItem>> order = feed->items();
    const qsizetype rows = m_model->countOfRows();
    qsizetype arrangedRow = std::max(row, 0);
    while (arrangedRow < rows && !m_model->itemAt(arrangedRow))
        ++arrangedRow;
    // The row shown is turned into a position in the feed, as the two differ once headers are
    // among the rows. Past the last row it is the feed's end; an item the feed does not hold gives
    // -1, and the drop is refused.
    row = arrangedRow < rows ? int(order.indexOf(m_model->objectAt(arrangedRow))) : int(order.size());
    if (row < 0)
        return false;
    // With A, B, C, D, E and B and D dropped above E, the row is 4 and two dragged items stand
    // above it. Without them A, C, E remain, and inserting at 4 - 2 = 2 gives A, C, B, D, E.
    const auto above = std::count_if(order.cbegin(), order.cbegin() + row,
                                     [&draggedSet](const auto &item) { return draggedSet.contains(item.get()); });
    order.removeIf([&draggedSet](const auto &item) { return draggedSet.contains(item.get()); });
    for (qsizetype i = 0; i < dragged.size(); ++i)
        order.insert(row - above + i, dragged.at(i));
    {
        // Moves keep every item's draft and record.
        VLItemsFeedBatch batch(*feed);
        // Positions before the index already match the wanted order, and a move to the index
        // disturbs only later ones. Items that already stand right are not moved: in the example
        // above, moving C to 1 is enough.
        for (qsizetype index = 0; index < order.size(); ++index) {
            if (feed->items().at(index) != order.at(index))
                feed->moveItem(order.at(index), index);
        }
        batch.finish(tr("Reorder Item"));
    }
    reloadContent();
    if (selectionFollows)
        setSelectedObjects(selection);
    refreshView();
    return true;
}
