#include "VLItemsListModel.h"

#include "VLItemsArrayController.h"

#include "VLItemCellText.h"

#include "model/VLFeedItem.h"

#include <algorithm>

void VLItemsListModel::setArrangedObjects(QList<std::shared_ptr<VLFeedItem>> objects,
                                          QList<VLSeasonHeader> headers)
{
    beginResetModel();
    m_arrangedObjects = std::move(objects);
    m_headers = std::move(headers);
    m_headerRows.clear();
    for (qsizetype row = 0; row < m_arrangedObjects.size() && m_headerRows.size() < m_headers.size(); ++row) {
        if (!m_arrangedObjects.at(row))
            m_headerRows.append(row);
    }
    Q_ASSERT(m_headerRows.size() == m_headers.size());
    endResetModel();
}

bool VLItemsListModel::isHeaderRow(qsizetype row) const
{
    return row >= 0 && row < m_arrangedObjects.size() && !m_arrangedObjects.at(row);
}

void VLItemsListModel::reloadRow(int row)
{
    if (row < 0 || row >= m_arrangedObjects.size())
        return;
    emit dataChanged(index(row), index(row));
}

void VLItemsListModel::reloadData()
{
    if (!m_arrangedObjects.isEmpty())
        emit dataChanged(index(0), index(int(m_arrangedObjects.size()) - 1));
}

int VLItemsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_arrangedObjects.size());
}

QVariant VLItemsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_arrangedObjects.size())
        return {};
    const std::shared_ptr<VLFeedItem> &item = m_arrangedObjects.at(index.row());
    if (!item)
        return headerData(index.row(), role);
    switch (role) {
    case Qt::DisplayRole:
        return item->title().isEmpty() ? tr("Untitled Item") : item->title();
    case Qt::ToolTipRole:
        return item->title();
    case ItemRole:
        return QVariant::fromValue(static_cast<void *>(item.get()));
    default:
        return {};
    }
}

QVariant VLItemsListModel::headerData(qsizetype row, int role) const
{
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
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && !isHeaderRow(index.row()) && !rows.contains(index.row()))
            rows.append(index.row());
    }
    return rows.isEmpty() ? nullptr : m_arrayController->mimeDataForRows(rows).release();
}

int VLItemsListModel::dropRow(int row, const QModelIndex &parent) const
{
    if (parent.isValid())
        return parent.row();
    return row < 0 ? rowCount() : row;
}

Qt::DropAction VLItemsListModel::dropOperation(const QMimeData &data) const
{
    return m_arrayController ? m_arrayController->validateDrop(data, 0).operation : Qt::IgnoreAction;
}

bool VLItemsListModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                       const QModelIndex &parent) const
{
    if (!m_arrayController || !data)
        return false;
    const VLItemsArrayController::DropProposal proposal = m_arrayController->validateDrop(*data, dropRow(row, parent));
    return proposal.operation != Qt::IgnoreAction && (action == proposal.operation || action == Qt::IgnoreAction);
}

bool VLItemsListModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                    const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const VLItemsArrayController::DropProposal proposal = m_arrayController->validateDrop(*data, dropRow(row, parent));
    return m_arrayController->acceptDrop(*data, proposal.row);
}
