#pragma once

#include "VLSeasonsArrangement.h"

#include <QAbstractListModel>

#include <memory>

class VLFeedItem;

// The arranged objects of an item list, one row each, for the table that shows them. A list grouped by
// season also has header rows: a null object, never selectable, with its header in HeaderRole.
class VLItemsListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The row's VLFeedItem, as a raw pointer (the list owns it).
    static constexpr int ItemRole = Qt::UserRole + 1;
    // A header row's VLSeasonHeader; nothing for an item row.
    static constexpr int HeaderRole = Qt::UserRole + 2;

    using QAbstractListModel::QAbstractListModel;

    const QList<std::shared_ptr<VLFeedItem>> &arrangedObjects() const { return m_arrangedObjects; }
    // The headers belong to the null objects, in row order.
    void setArrangedObjects(QList<std::shared_ptr<VLFeedItem>> objects, QList<VLSeasonHeader> headers = {});
    bool isHeaderRow(qsizetype row) const;
    // Redraws one row, after something shown in it changed.
    void reloadRow(int row);
    void reloadData();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QVariant headerData(qsizetype row, int role) const;

    QList<std::shared_ptr<VLFeedItem>> m_arrangedObjects;
    QList<VLSeasonHeader> m_headers;
    // The row of each header, ascending.
    QList<qsizetype> m_headerRows;
};
