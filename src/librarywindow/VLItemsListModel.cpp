/*
 * Presents arranged feed items to Qt's views as rows, with null objects standing for season
 * headers. Both setArrangedObjects() overloads replace the rows, headers and cached object list
 * within one model reset, so that they describe the same arrangement. data() sends a row to
 * itemData() or seasonHeaderData(), depending on whether the row has an item. Drags and drops go
 * to the array controller, which proposes the operation and the landing row.
 */
#include "VLItemsListModel.h"

#include "VLItemsArrayController.h"

#include "VLItemCellText.h"
#include "VLItemsTableView.h"

#include "controls/VLTemplateImage.h"
#include "model/VLFeedItem.h"

#include <QGuiApplication>

#include <algorithm>

const QString VLItemsListModel::ItemStatusColumnIdentifier = QStringLiteral("ItemStatus");
const QString VLItemsListModel::TitleColumnIdentifier = QStringLiteral("Title");
const QString VLItemsListModel::AuthorColumnIdentifier = QStringLiteral("Author");

// Returns a reference to the cache, which the next setArrangedObjects() replaces: a caller that
// rearranges while it iterates has to copy the list first.
const QList<std::shared_ptr<VLFeedItem>> &VLItemsListModel::arrangedObjects() const
{
    if (!m_arrangedObjectsMade) {
        m_arrangedObjects = m_rows.objects();
        m_arrangedObjectsMade = true;
    }
    return m_arrangedObjects;
}

void VLItemsListModel::setArrangedObjects(VLItemsArrangement::Arranged arranged)
{
    beginResetModel();
    m_rows = std::move(arranged);
    // Dropping the cache also releases its references to the old items.
    m_arrangedObjects = {};
    m_arrangedObjectsMade = false;
    m_headers.clear();
    m_headerRows.clear();
    endResetModel();
}

void VLItemsListModel::setArrangedObjects(const QList<std::shared_ptr<VLFeedItem>> &objects,
                                          QList<VLSeasonHeader> headers)
{
    beginResetModel();
    // Every row points at the same position in the content: objects [A, null, B] give the entries
    // {0, A}, {1, null}, {2, B}.
    QList<VLItemsArrangement::Entry> entries(objects.size());
    for (qsizetype row = 0; row < objects.size(); ++row)
        entries[row] = {row, objects.at(row).get()};
    m_rows = {objects, std::move(entries), true};
    // The objects are already in row order, so the cache is filled at once.
    m_arrangedObjects = objects;
    m_arrangedObjectsMade = true;
    m_headers = std::move(headers);
    m_headerRows.clear();
    // Pairs headers with null objects by order: [null, A, B, null, C] with two headers gives the
    // header rows [0, 3]. The loop stops when every header has its row, and does not run without
    // headers.
    for (qsizetype row = 0; row < objects.size() && m_headerRows.size() < m_headers.size(); ++row) {
        if (!objects.at(row))
            m_headerRows.append(row);
    }
    Q_ASSERT(m_headerRows.size() == m_headers.size());
    endResetModel();
}

bool VLItemsListModel::isHeaderRow(qsizetype row) const
{
    // The range test is needed because itemAt() also returns null for a row out of range.
    return row >= 0 && row < countOfRows() && !itemAt(row);
}

void VLItemsListModel::setColumns(QList<Column> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

QString VLItemsListModel::columnIdentifier(int column) const
{
    // An empty identifier makes itemData() treat the cell as a title.
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).identifier : QString();
}

void VLItemsListModel::reloadRow(int row)
{
    if (row < 0 || row >= countOfRows())
        return;
    // columnCount() is at least 1, so the second index is valid even when no columns are set.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void VLItemsListModel::reloadData()
{
    if (countOfRows() > 0)
        emit dataChanged(index(0, 0), index(int(countOfRows()) - 1, columnCount() - 1));
}

int VLItemsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(countOfRows());
}

int VLItemsListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max(1, int(m_columns.size()));
}

QVariant VLItemsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractListModel::headerData(section, orientation, role);
    const Column &column = m_columns.at(section);
    switch (role) {
    case Qt::DisplayRole:
        // A column with an image shows no text beside it; its title remains as tooltip and
        // accessible text.
        return column.headerImageName.isEmpty() ? column.title : QString();
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return column.title;
    case Qt::DecorationRole:
        if (column.headerImageName.isEmpty())
            return {};
        return VLTemplateImage::pixmap(column.headerImageName,
                                       VLTemplateImage::defaultSize(column.headerImageName),
                                       qApp->devicePixelRatio());
    case Qt::UserRole:
        return column.identifier;
    default:
        return {};
    }
}

QVariant VLItemsListModel::data(const QModelIndex &index, int role) const
{
    // The range is checked first, since a null item is taken for a header row below.
    if (!index.isValid() || index.row() >= countOfRows())
        return {};
    VLFeedItem *item = itemAt(index.row());
    if (!item)
        return seasonHeaderData(index.row(), role);
    if (role == ItemRole)
        return QVariant::fromValue(static_cast<void *>(item));
    return itemData(*item, columnIdentifier(index.column()), role);
}

QVariant VLItemsListModel::itemData(const VLFeedItem &item, const QString &column, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // The list of titles has no columns.
    if (column.isEmpty() || column == TitleColumnIdentifier) {
        // An item without a title shows "Untitled Item" in its cell but has an empty tooltip.
        if (role == Qt::ToolTipRole)
            return item.title();
        return item.title().isEmpty() ? tr("Untitled Item") : item.title();
    }
    if (role != Qt::DisplayRole)
        return {};
    // Returned as a date, not as text: the table's delegate for this column formats it.
    if (column == VLItemsTableView::DatePublishedColumnIdentifier)
        return item.pubDate();
    if (column == AuthorColumnIdentifier)
        return item.author();
    return {};
}

QVariant VLItemsListModel::seasonHeaderData(qsizetype row, int role) const
{
    // The binary search relies on m_headerRows being ascending. With header rows [0, 3], row 3 is
    // found at index 1 and takes m_headers[1]; row 2 also lands on the 3, which differs, so it
    // gets nothing.
    const auto found = std::lower_bound(m_headerRows.cbegin(), m_headerRows.cend(), row);
    if (found == m_headerRows.cend() || *found != row)
        return {};
    const VLSeasonHeader &header = m_headers.at(found - m_headerRows.cbegin());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return VLItemCellText::seasonHeaderTitle(header.season);
    case HeaderRole:
        return QVariant::fromValue(header);
    default:
        return {};
    }
}

Qt::ItemFlags VLItemsListModel::flags(const QModelIndex &index) const
{
    // The controller decides where a drop lands; the list as a whole and every row take one to ask it.
    const Qt::ItemFlags dropFlag = m_arrayController ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    if (!index.isValid())
        return dropFlag;
    if (isHeaderRow(index.row()))
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren | dropFlag;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled | dropFlag;
}

QStringList VLItemsListModel::mimeTypes() const
{
    return VLItemsArrayController::itemsTableDragTypes();
}

QMimeData *VLItemsListModel::mimeData(const QModelIndexList &indexes) const
{
    if (!m_arrayController)
        return nullptr;
    QList<int> rows;
    // A selected row can come with one index per column, so each row is taken once; header rows
    // are left out.
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && !isHeaderRow(index.row()) && !rows.contains(index.row()))
            rows.append(index.row());
    }
    // release() hands the data over to the caller; null means there is nothing to drag.
    return rows.isEmpty() ? nullptr : m_arrayController->mimeDataForRows(rows).release();
}

// In a list of five rows, a drop on row 2 gives 2, one between rows 2 and 3 gives 3, and one on
// the empty area, which Qt reports as row -1, gives 5.
int VLItemsListModel::dropRow(int row, const QModelIndex &parent) const
{
    if (parent.isValid())
        return parent.row();
    return row < 0 ? rowCount() : row;
}

Qt::DropAction VLItemsListModel::dropOperation(const QMimeData &data) const
{
    // Only the operation is used here, so row 0 will do; canDropMimeData() and dropMimeData() ask
    // again with the actual row.
    return m_arrayController ? m_arrayController->validateDrop(data, 0).operation : Qt::IgnoreAction;
}

namespace {

// Whether a drop with the action may do what the proposal says: a refused proposal takes none, and the
// view's IgnoreAction asks only whether any drop is possible.
bool itemsListDropAllows(const VLItemsArrayController::DropProposal &proposal, Qt::DropAction action)
{
    return proposal.operation != Qt::IgnoreAction && (action == proposal.operation || action == Qt::IgnoreAction);
}

} // namespace

bool VLItemsListModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                       const QModelIndex &parent) const
{
    if (!m_arrayController || !data)
        return false;
    return itemsListDropAllows(m_arrayController->validateDrop(*data, dropRow(row, parent)), action);
}

bool VLItemsListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                    const QModelIndex &parent)
{
    if (!m_arrayController || !data)
        return false;
    const VLItemsArrayController::DropProposal proposal = m_arrayController->validateDrop(*data, dropRow(row, parent));
    if (!itemsListDropAllows(proposal, action))
        return false;
    // The row comes from the controller's proposal, which need not be the row under the pointer.
    return m_arrayController->acceptDrop(*data, proposal.row);
}
