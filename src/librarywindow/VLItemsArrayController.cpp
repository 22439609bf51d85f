/*
 * Keeps what an item list shows and what is selected in it. The items or drafts of one feed go
 * through m_arrangement into m_model, and the selection is held as items in m_selectedObjects, so
 * it survives a new row order. A content change runs through setContent and rearrangeObjects,
 * which drops selected items no longer listed; refreshView then fits the preview and placeholder
 * to the result. syncSelectionModel carries the selection to the Qt selection model and
 * selectionModelDidChange carries it back, with m_syncingSelection stopping the echo.
 */
#include "VLItemsArrayController.h"

#include "VLItemsListModel.h"
#include "VLItemsTableView.h"
#include "VLLibraryItemsController.h"

#include "editing/ui/VLPreviewView.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "platform/VLUserDefaults.h"

#include <QItemSelectionModel>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

const QString ItemTableSortDescriptorsKey = QStringLiteral("ItemTableSortDescriptors");

// The rows of the list that hold any of the objects, ascending. The objects (a selection) are few and the
// list may be long: they are found by binary search among their sorted addresses, with no hashing per row,
// and rows outside the range of those addresses are passed over at once.
QList<qsizetype> rowsOfObjects(const VLItemsListModel &list, const QList<std::shared_ptr<VLFeedItem>> &objects)
{
    QList<qsizetype> rows;
    if (objects.isEmpty())
        return rows;
    // Sorted and without duplicates, as the binary search and the count that ends the loop below
    // both need.
    std::vector<const VLFeedItem *> wanted;
    wanted.reserve(size_t(objects.size()));
    for (const std::shared_ptr<VLFeedItem> &object : objects)
        wanted.push_back(object.get());
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    // std::less orders unrelated pointers consistently, which the language does not promise for a
    // plain <.
    const std::less<const VLFeedItem *> before;
    const VLFeedItem *lowest = wanted.front();
    const VLFeedItem *highest = wanted.back();
    const qsizetype count = list.countOfRows();
    // An item is taken to fill at most one row, so the loop can stop once as many rows are found
    // as objects are wanted: for items in rows 5 and 2 it answers 2, 5 and looks no further than
    // row 5.
    for (qsizetype row = 0; row < count && size_t(rows.size()) < wanted.size(); ++row) {
        const VLFeedItem *item = list.itemAt(row);
        if (!before(item, lowest) && !before(highest, item) &&
            std::binary_search(wanted.begin(), wanted.end(), item))
            rows.append(row);
    }
    return rows;
}

} // namespace

// The model and the selection model are children of the controller, so Qt deletes them with it.
VLItemsArrayController::VLItemsArrayController(QObject *parent)
    : QObject(parent), m_model(new VLItemsListModel(this)), m_selectionModel(new QItemSelectionModel(m_model, this))
{
    m_model->setArrayController(this);
    connect(m_selectionModel, &QItemSelectionModel::selectionChanged, this,
            &VLItemsArrayController::selectionModelDidChange);
    observeNotifications();
}

VLItemsArrayController::~VLItemsArrayController()
{
    // The observers are removed by their tokens, so that the notification centre does not call a
    // destroyed controller.
    for (VLNotificationCenter::Token token : std::as_const(m_observers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
}

void VLItemsArrayController::setSelectedFeed(const std::shared_ptr<VLFeed> &feed)
{
    if (feed == m_selectedFeed)
        return;
    m_selectedFeed = feed;
    // Cleared before the reload, so that rearrangeObjects does not look for the old feed's items
    // in the new rows.
    m_selectedObjects.clear();
    reloadContent();
}

void VLItemsArrayController::bindArrayControllerToFeedItems()
{
    m_boundToDrafts = false;
    reloadContent();
}

void VLItemsArrayController::bindArrayControllerToDrafts()
{
    m_boundToDrafts = true;
    reloadContent();
}

void VLItemsArrayController::reloadContent()
{
    // Resetting the flag cancels a queued reload: its timer still fires, but finds the flag down
    // and does nothing.
    m_contentReloadQueued = false;
    if (!m_selectedFeed)
        setContent({});
    else
        setContent(m_boundToDrafts ? m_selectedFeed->drafts() : m_selectedFeed->items());
}

void VLItemsArrayController::setContent(const QList<std::shared_ptr<VLFeedItem>> &content)
{
    m_content = content;
    // Must come before rearranging: when item texts changed inside the same list, the search would
    // otherwise reuse matches of the old texts.
    m_arrangement.contentDidChange();
    rearrangeObjects();
    refreshView();
}

void VLItemsArrayController::setNeedsContentReload()
{
    if (m_contentReloadQueued)
        return;
    m_contentReloadQueued = true;
    // Runs once control returns to the event loop, so many changes in a row cost one reload. With
    // the controller as context object, the timer does nothing after the controller is gone.
    QTimer::singleShot(0, this, [this] {
        if (m_contentReloadQueued)
            reloadContent();
    });
}

const QList<std::shared_ptr<VLFeedItem>> &VLItemsArrayController::arrangedObjects() const
{
    return m_model->arrangedObjects();
}

void VLItemsArrayController::setSearchString(const QString &searchString)
{
    // Only stores the text; the rows change when search() queues a rearrangement.
    m_arrangement.setSearchString(searchString);
}

void VLItemsArrayController::search()
{
    setNeedsRearrange();
}

void VLItemsArrayController::setShowErrorsOnly(bool showErrorsOnly)
{
    if (showErrorsOnly == m_arrangement.showErrorsOnly())
        return;
    m_arrangement.setShowErrorsOnly(showErrorsOnly);
    rearrangeObjects();
    refreshView();
}

void VLItemsArrayController::setSortDescriptors(const QList<SortDescriptor> &descriptors)
{
    // Does not write the user defaults; saveSortDescriptors does that separately, and only when
    // m_writesSortDescriptors is set.
    m_arrangement.setSortDescriptors(descriptors);
    rearrangeObjects();
}

void VLItemsArrayController::saveSortDescriptors() const
{
    if (m_writesSortDescriptors) {
        VLUserDefaults::standardUserDefaults().setObject(
            VLItemsArrangement::JSONFromSortDescriptors(sortDescriptors()), ItemTableSortDescriptorsKey);
    }
}

// Rebuilds the rows from m_content and carries the selection over. The model is filled first,
// because the selected items are then looked up in its new rows.
void VLItemsArrayController::rearrangeObjects()
{
    m_rearrangeQueued = false;
    VLItemsArrangement::Arranged arranged = m_arrangement.arrangeEntries(m_content, m_selectedFeed.get());
    // Grouped rows, when arrangeObjects answers any, replace the plain arrangement and bring their
    // own headers.
    if (std::optional<VLSeasonsArrangement::Rows> grouped = arrangeObjects(arranged))
        m_model->setArrangedObjects(grouped->items, std::move(grouped->headers));
    else
        m_model->setArrangedObjects(std::move(arranged));

    const qsizetype selectedBefore = m_selectedObjects.size();
    const QList<qsizetype> rows = rowsOfObjects(*m_model, m_selectedObjects);
    // Fewer rows than selected items means that some are no longer listed: with three selected and
    // two rows found, one is dropped. The others keep their order of selection.
    if (rows.size() != selectedBefore) {
        std::vector<const VLFeedItem *> kept;
        kept.reserve(size_t(rows.size()));
        for (qsizetype row : rows)
            kept.push_back(m_model->itemAt(row));
        std::sort(kept.begin(), kept.end());
        m_selectedObjects.removeIf([&kept](const std::shared_ptr<VLFeedItem> &item) {
            return !std::binary_search(kept.begin(), kept.end(), item.get());
        });
    }
    // Needed even when the same items stay selected, since their rows may have moved. It comes
    // before the signals so that listeners find the model, the selection and the Qt selection in
    // agreement.
    syncSelectionModel(rows);
    emit arrangedObjectsDidChange();
    if (m_selectedObjects.size() != selectedBefore)
        emit selectionDidChange();
}

std::optional<VLSeasonsArrangement::Rows>
VLItemsArrayController::arrangeObjects(const VLItemsArrangement::Arranged &) const
{
    // No grouping here: rearrangeObjects then hands the arranged entries to the model as they are.
    return std::nullopt;
}

std::shared_ptr<VLFeedItem> VLItemsArrayController::firstArrangedItem() const
{
    const qsizetype row = selectableRow(0, 1);
    return row < 0 ? nullptr : m_model->objectAt(row);
}

// Walks from the row in the direction of step until a row holds an item, passing over headers,
// which hold none. With a header in row 0 and an item in row 1, (0, 1) answers 1. Answers -1 past
// either end, also when the start is already outside. The step must not be 0, or a header row
// would loop forever.
qsizetype VLItemsArrayController::selectableRow(qsizetype row, int step) const
{
    for (; row >= 0 && row < m_model->countOfRows(); row += step) {
        if (m_model->itemAt(row))
            return row;
    }
    return -1;
}

void VLItemsArrayController::setNeedsRearrange()
{
    // Requests made before the timer fires are merged into one rearrangement, so fast typing in
    // the search does not arrange once per call.
    if (m_rearrangeQueued)
        return;
    m_rearrangeQueued = true;
    QTimer::singleShot(0, this, [this] {
        if (!m_rearrangeQueued)
            return;
        rearrangeObjects();
        refreshView();
    });
}

// --- Selection

bool VLItemsArrayController::setSelectedObjects(const QList<std::shared_ptr<VLFeedItem>> &objects)
{
    // Header rows put a null pointer into this set, which is why the loop below also tests the
    // item itself.
    QSet<const VLFeedItem *> arranged;
    for (qsizetype row = 0; row < m_model->countOfRows(); ++row)
        arranged.insert(m_model->itemAt(row));
    QList<std::shared_ptr<VLFeedItem>> selected;
    QSet<const VLFeedItem *> taken;
    // Drops null, unlisted and repeated items but keeps the caller's order, which becomes the
    // order of selection.
    for (const std::shared_ptr<VLFeedItem> &item : objects) {
        if (item && arranged.contains(item.get()) && !taken.contains(item.get())) {
            taken.insert(item.get());
            selected.append(item);
        }
    }
    // Order counts: replacing A, B by B, A is a change. An unchanged selection emits no signal.
    if (selected == m_selectedObjects)
        return false;
    m_selectedObjects = selected;
    syncSelectionModel();
    emit selectionDidChange();
    return true;
}

QList<qsizetype> VLItemsArrayController::selectionIndexes() const
{
    // Answers ascending rows, whatever the order of selection; selectNext and selectPrevious rely
    // on this for their first and last row.
    return rowsOfObjects(*m_model, m_selectedObjects);
}

void VLItemsArrayController::setSelectionIndexes(const QList<qsizetype> &indexes)
{
    QList<std::shared_ptr<VLFeedItem>> objects;
    // Rows out of range are skipped, so an index that has gone stale selects nothing.
    for (qsizetype row : indexes) {
        if (row >= 0 && row < m_model->countOfRows())
            objects.append(m_model->objectAt(row));
    }
    setSelectedObjects(objects);
}

std::shared_ptr<VLFeedItem> VLItemsArrayController::selection() const
{
    // Null both for no selection and for several items.
    return m_selectedObjects.size() == 1 ? m_selectedObjects.first() : nullptr;
}

bool VLItemsArrayController::canSelectNext() const
{
    const QList<qsizetype> rows = selectionIndexes();
    // Starts after the lowest selected row on screen, or at the top without a selection: with rows
    // 2 and 5 selected it tries row 6.
    return selectableRow(rows.isEmpty() ? 0 : rows.last() + 1, 1) >= 0;
}

bool VLItemsArrayController::canSelectPrevious() const
{
    const QList<qsizetype> rows = selectionIndexes();
    // Without a selection there is no previous item. With rows 2 and 5 selected the search starts
    // at row 1 and goes up.
    return !rows.isEmpty() && selectableRow(rows.first() - 1, -1) >= 0;
}

void VLItemsArrayController::selectNext()
{
    if (!canSelectNext())
        return;
    const QList<qsizetype> rows = selectionIndexes();
    setSelectionIndexes({selectableRow(rows.isEmpty() ? 0 : rows.last() + 1, 1)});
    refreshView();
}

void VLItemsArrayController::selectPrevious()
{
    if (!canSelectPrevious())
        return;
    setSelectionIndexes({selectableRow(selectionIndexes().first() - 1, -1)});
    refreshView();
}

void VLItemsArrayController::tableViewSwipeWithDelta(const QPointF &delta)
{
    // One negative axis is enough for the next item: (-3, 5) goes forward, (3, 5) goes back, and
    // so does (0, 0).
    if (delta.x() < 0 || delta.y() < 0)
        selectNext();
    else
        selectPrevious();
}

bool VLItemsArrayController::rowOffersRemoveAction(qsizetype) const
{
    return false;
}

void VLItemsArrayController::removeRowItemBySwipe(qsizetype)
{
}

void VLItemsArrayController::syncSelectionModel()
{
    syncSelectionModel(selectionIndexes());
}

void VLItemsArrayController::syncSelectionModel(const QList<qsizetype> &selectedRows)
{
    // While this is set, selectionModelDidChange ignores the signal that select() raises;
    // otherwise it would announce the selection a second time and call refreshView from inside
    // this update.
    m_syncingSelection = true;
    QItemSelection rows;
    for (qsizetype row : selectedRows)
        rows.select(m_model->index(int(row)), m_model->index(int(row)));
    // Whole rows, also in a table of several columns.
    m_selectionModel->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The rows come in ascending, so the topmost selected row becomes current. NoUpdate moves the
    // current index without touching the selection just made.
    if (!rows.isEmpty())
        m_selectionModel->setCurrentIndex(rows.first().topLeft(), QItemSelectionModel::NoUpdate);
    m_syncingSelection = false;
}

void VLItemsArrayController::selectionModelDidChange()
{
    if (m_syncingSelection)
        return;
    // Keep the order in which the user selected: what stays selected first, then the rows added.
    QSet<const VLFeedItem *> selectedNow;
    QList<std::shared_ptr<VLFeedItem>> added;
    QSet<const VLFeedItem *> before;
    for (const std::shared_ptr<VLFeedItem> &item : std::as_const(m_selectedObjects))
        before.insert(item.get());
    // Qt gives the selected rows in no promised order, so they are sorted to add new items from
    // top to bottom. With C, A selected, dropping A and adding B and D gives C, B, D.
    QModelIndexList rows = m_selectionModel->selectedRows();
    std::sort(rows.begin(), rows.end());
    for (const QModelIndex &index : std::as_const(rows)) {
        const std::shared_ptr<VLFeedItem> item = m_model->objectAt(index.row());
        if (!item)
            continue; // a header row, never part of the selection
        selectedNow.insert(item.get());
        if (!before.contains(item.get()))
            added.append(item);
    }
    m_selectedObjects.removeIf(
        [&selectedNow](const std::shared_ptr<VLFeedItem> &item) { return !selectedNow.contains(item.get()); });
    m_selectedObjects.append(added);
    emit selectionDidChange();
    refreshView();
}

// --- Views

VLItemsTableView *VLItemsArrayController::itemsTable() const
{
    return m_itemsTable;
}

void VLItemsArrayController::setItemsTable(VLItemsTableView *table)
{
    m_itemsTable = table;
}

QWidget *VLItemsArrayController::placeholderView() const
{
    return m_placeholderView;
}

void VLItemsArrayController::setPlaceholderView(QWidget *view)
{
    m_placeholderView = view;
}

VLPreviewView *VLItemsArrayController::previewView() const
{
    return m_previewView;
}

void VLItemsArrayController::setPreviewView(VLPreviewView *view)
{
    m_previewView = view;
}

void VLItemsArrayController::showPlaceholderView()
{
    if (m_placeholderView)
        m_placeholderView->show();
}

void VLItemsArrayController::hidePlaceholderView()
{
    if (m_placeholderView)
        m_placeholderView->hide();
}

// Chooses what the preview shows and whether the placeholder covers the list, testing in turn for
// no feed, a feed without items, and then the size of the selection. It may itself select the
// first item.
void VLItemsArrayController::refreshView()
{
    VLPreviewView *preview = m_previewView;
    // The library items controller switches the views when there is one; otherwise the controller
    // just hides its own placeholder.
    const auto showItemsView = [this] {
        if (m_libraryItemsController)
            m_libraryItemsController->showItemsView();
        else
            hidePlaceholderView();
    };
    if (!m_selectedFeed) {
        if (preview) {
            preview->setItem(nullptr);
            preview->showNoFeedSelectedView();
        }
        showItemsView();
        return;
    }
    // The feed's items decide, also while its drafts are listed.
    if (m_selectedFeed->countOfItems() == 0) {
        // Separates an empty feed from one whose file is gone. Only the empty feed gets the
        // placeholder; for a missing file the preview carries the message and the items view
        // stays.
        const bool fileExists = m_selectedFeed->fileExists();
        if (preview) {
            preview->setItem(nullptr);
            if (fileExists)
                preview->showEmptyFeedView();
            else
                preview->showFileNotFoundView();
        }
        if (!fileExists)
            showItemsView();
        else if (m_libraryItemsController)
            m_libraryItemsController->showPlaceholderView();
        else
            showPlaceholderView();
        return;
    }
    if (m_selectedObjects.size() == 1) {
        if (preview) {
            preview->setItem(m_selectedObjects.first());
            // Qt can set a tab order only between widgets of the same window.
            if (m_itemsTable && m_itemsTable->window() == preview->window())
                QWidget::setTabOrder(m_itemsTable, preview->webView());
        }
    } else if (m_selectedObjects.size() > 1) {
        if (preview) {
            preview->setItem(nullptr);
            preview->showMultipleView();
        }
    } else if (const std::shared_ptr<VLFeedItem> first = firstArrangedItem()) {
        // Does not lead back into refreshView through the selection model, because
        // syncSelectionModel blocks that path; the preview is therefore set directly below.
        setSelectedObjects({first});
        if (preview)
            preview->setItem(first);
    } else if (preview) {
        // Reached when the feed has items but none is listed, for example when the search text
        // matches nothing.
        preview->setItem(nullptr);
        preview->showNoItemSelectedView();
    }
    showItemsView();
}

// --- Predicates

bool VLItemsArrayController::canEditSelection() const
{
    return !m_selectedObjects.isEmpty();
}

bool VLItemsArrayController::canAdd() const
{
    return m_selectedFeed != nullptr;
}

bool VLItemsArrayController::canRemove() const
{
    return !m_selectedObjects.isEmpty();
}

bool VLItemsArrayController::canReorderItems() const
{
    // Only then is a row's index in the list the item's index in the feed.
    const QList<SortDescriptor> &descriptors = sortDescriptors();
    return !m_boundToDrafts && !m_selectedObjects.isEmpty() && searchString().isEmpty() && !showErrorsOnly() &&
           !descriptors.isEmpty() && descriptors.first().key == u"itemNumber" && descriptors.first().ascending;
}

bool VLItemsArrayController::canMoveItemUp() const
{
    // A selection that already holds the feed's first item cannot move up. In a feed A, B, C,
    // selecting A and C blocks both directions, while B alone can go either way.
    return canReorderItems() && !selectionHoldsFeedEnd(false);
}

bool VLItemsArrayController::canMoveItemDown() const
{
    return canReorderItems() && !selectionHoldsFeedEnd(true);
}

// Without a feed or without items it answers true, which makes both move predicates false.
bool VLItemsArrayController::selectionHoldsFeedEnd(bool last) const
{
    // The feed's order, not the rows': a list grouped by season shows the items in another order.
    if (!m_selectedFeed || m_selectedFeed->items().isEmpty())
        return true;
    const std::shared_ptr<VLFeedItem> &item =
        last ? m_selectedFeed->items().constLast() : m_selectedFeed->items().constFirst();
    return std::any_of(m_selectedObjects.cbegin(), m_selectedObjects.cend(),
                       [&item](const std::shared_ptr<VLFeedItem> &selected) { return selected == item; });
}

bool VLItemsArrayController::canShowItemCategories() const
{
    return m_selectedFeed != nullptr;
}

bool VLItemsArrayController::canDuplicateItems() const
{
    // Unlike editing and removing, which accept several items, duplicating needs exactly one.
    return m_selectedObjects.size() == 1;
}
