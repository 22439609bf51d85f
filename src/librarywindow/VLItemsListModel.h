#pragma once

#include "VLSeasonsArrangement.h"

#include <QAbstractListModel>

#include <memory>

class VLFeedItem;
class VLItemsArrayController;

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

    // The controller that answers drags and drops of the rows; none takes no drop.
    void setArrayController(VLItemsArrayController *controller) { m_arrayController = controller; }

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
    QVariant headerData(qsizetype row, int role) const;
    int dropRow(int row, const QModelIndex &parent) const;

    VLItemsArrayController *m_arrayController = nullptr;

    QList<std::shared_ptr<VLFeedItem>> m_arrangedObjects;
    QList<VLSeasonHeader> m_headers;
    // The row of each header, ascending.
    QList<qsizetype> m_headerRows;
};
