#pragma once

#include "VLItemsArrangement.h"
#include "VLSeasonsArrangement.h"

#include <QAbstractListModel>

#include <memory>

class VLFeedItem;
class VLItemsArrayController;

// The arranged objects of an item list, one row each, for the table that shows them. A list grouped by
// season also has header rows: a null object, never selectable, with its header in HeaderRole. A table of
// columns names them: each column's identifier is its header's Qt::UserRole data.
class VLItemsListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The landscape table's columns; the date's is VLItemsTableView::DatePublishedColumnIdentifier.
    static const QString ItemStatusColumnIdentifier;
    static const QString TitleColumnIdentifier;
    static const QString AuthorColumnIdentifier;

    struct Column
    {
        QString identifier;
        QString title;
        // Shown in the header in place of the title.
        QString headerImageName;
    };

    // The row's VLFeedItem, as a raw pointer (the list owns it).
    static constexpr int ItemRole = Qt::UserRole + 1;
    // A header row's VLSeasonHeader; nothing for an item row.
    static constexpr int HeaderRole = Qt::UserRole + 2;

    using QAbstractListModel::QAbstractListModel;

    // The controller that answers drags and drops of the rows; none takes no drop.
    void setArrayController(VLItemsArrayController *controller) { m_arrayController = controller; }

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
    // Without columns the list has one, the titles.
    const QList<Column> &columns() const { return m_columns; }
    void setColumns(QList<Column> columns);
    QString columnIdentifier(int column) const;
    // Redraws one row, after something shown in it changed.
    void reloadRow(int row);
    void reloadData();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Drags and drops through the controller: a drop between rows lands above the row, one on a row above
    // that row, one on the empty area below the last row.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    // The operation the controller proposes for a drop of the data; IgnoreAction when refused.
    Qt::DropAction dropOperation(const QMimeData &data) const;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    QVariant seasonHeaderData(qsizetype row, int role) const;
    QVariant itemData(const VLFeedItem &item, const QString &column, int role) const;
    int dropRow(int row, const QModelIndex &parent) const;

    VLItemsArrayController *m_arrayController = nullptr;

    VLItemsArrangement::Arranged m_rows;
    mutable QList<std::shared_ptr<VLFeedItem>> m_arrangedObjects;
    mutable bool m_arrangedObjectsMade = true;
    QList<VLSeasonHeader> m_headers;
    QList<Column> m_columns;
    // The row of each header, ascending.
    QList<qsizetype> m_headerRows;
};
