#include "VLItemsListModel.h"

#include "VLItemCellText.h"

#include "model/VLFeedItem.h"

#include <algorithm>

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
    QList<VLItemsArrangement::Entry> entries(objects.size());
    for (qsizetype row = 0; row < objects.size(); ++row)
        entries[row] = {row, objects.at(row).get()};
    m_rows = {objects, std::move(entries), true};
    m_arrangedObjects = objects;
    m_arrangedObjectsMade = true;
    m_headers = std::move(headers);
    m_headerRows.clear();
    for (qsizetype row = 0; row < objects.size() && m_headerRows.size() < m_headers.size(); ++row) {
        if (!objects.at(row))
            m_headerRows.append(row);
    }
    Q_ASSERT(m_headerRows.size() == m_headers.size());
    endResetModel();
}

bool VLItemsListModel::isHeaderRow(qsizetype row) const
{
    return row >= 0 && row < countOfRows() && !itemAt(row);
}

void VLItemsListModel::reloadRow(int row)
{
    if (row < 0 || row >= countOfRows())
        return;
    emit dataChanged(index(row), index(row));
}

void VLItemsListModel::reloadData()
{
    if (countOfRows() > 0)
        emit dataChanged(index(0), index(int(countOfRows()) - 1));
}

int VLItemsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(countOfRows());
}

QVariant VLItemsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= countOfRows())
        return {};
    VLFeedItem *item = itemAt(index.row());
    if (!item)
        return headerData(index.row(), role);
    switch (role) {
    case Qt::DisplayRole:
        return item->title().isEmpty() ? tr("Untitled Item") : item->title();
    case Qt::ToolTipRole:
        return item->title();
    case ItemRole:
        return QVariant::fromValue(static_cast<void *>(item));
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
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isHeaderRow(index.row()))
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
