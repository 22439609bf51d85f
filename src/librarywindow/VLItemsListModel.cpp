#include "VLItemsListModel.h"

#include "model/VLFeedItem.h"

void VLItemsListModel::setArrangedObjects(QList<std::shared_ptr<VLFeedItem>> objects)
{
    beginResetModel();
    m_arrangedObjects = std::move(objects);
    endResetModel();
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
