#pragma once

#include <QAbstractListModel>

#include <memory>

class VLFeedItem;

// The arranged objects of an item list, one row each, for the table that shows them.
class VLItemsListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The row's VLFeedItem, as a raw pointer (the list owns it).
    static constexpr int ItemRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    const QList<std::shared_ptr<VLFeedItem>> &arrangedObjects() const { return m_arrangedObjects; }
    void setArrangedObjects(QList<std::shared_ptr<VLFeedItem>> objects);
    // Redraws one row, after something shown in it changed.
    void reloadRow(int row);
    void reloadData();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<std::shared_ptr<VLFeedItem>> m_arrangedObjects;
};
