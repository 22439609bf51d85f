#pragma once

#include "VLItemsArrangement.h"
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

    // The rows' objects, each holding its item, made when first asked for after the rows changed: the
    // rows themselves are entries of the arranged content, so that arranging again takes no reference to
    // every item.
    const QList<std::shared_ptr<VLFeedItem>> &arrangedObjects() const;
    // The item of the row; none for a header row or a row out of range.
    VLFeedItem *itemAt(qsizetype row) const
    {
        return row >= 0 && row < m_rows.entries.size() ? m_rows.entries.at(row).item : nullptr;
    }
    // The row's object, holding its item; none for a header row.
    std::shared_ptr<VLFeedItem> objectAt(qsizetype row) const
    {
        return m_rows.content.at(m_rows.entries.at(row).position);
    }
    qsizetype countOfRows() const { return m_rows.entries.size(); }
    void setArrangedObjects(VLItemsArrangement::Arranged arranged);
    // The headers belong to the null objects, in row order.
    void setArrangedObjects(const QList<std::shared_ptr<VLFeedItem>> &objects, QList<VLSeasonHeader> headers = {});
    bool isHeaderRow(qsizetype row) const;
    // Redraws one row, after something shown in it changed.
    void reloadRow(int row);
    void reloadData();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QVariant headerData(qsizetype row, int role) const;

    VLItemsArrangement::Arranged m_rows;
    mutable QList<std::shared_ptr<VLFeedItem>> m_arrangedObjects;
    mutable bool m_arrangedObjectsMade = true;
    QList<VLSeasonHeader> m_headers;
    // The row of each header, ascending.
    QList<qsizetype> m_headerRows;
};
