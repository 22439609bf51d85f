#pragma once

#include <QAbstractItemModel>

#include <memory>

class VLiTunesCategory;
class VLiTunesChannelAttributes;

// A feed's chosen podcast categories as a two-level tree for the categories outline: the top-level
// categories, each with its chosen subcategories. Rows show the localised names (a category the list
// does not know shows its stored text). Entries are dragged only within their own list.
class VLiTunesCategoriesModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit VLiTunesCategoriesModel(QObject *parent = nullptr);

    const std::shared_ptr<VLiTunesChannelAttributes> &iTunesAttributes() const { return m_iTunesAttributes; }
    // Resets the model.
    void setITunesAttributes(const std::shared_ptr<VLiTunesChannelAttributes> &attributes);
    // Resets the model after the categories changed.
    void reloadData();

    std::shared_ptr<VLiTunesCategory> categoryForIndex(const QModelIndex &index) const;
    QModelIndex indexForCategory(const VLiTunesCategory *category) const;

    // The list an entry stands in: the feed's top-level categories, or its parent's subcategories.
    QList<std::shared_ptr<VLiTunesCategory>> siblingsOfCategory(const VLiTunesCategory &category) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // The entry of the drag under way, if any.
    std::shared_ptr<VLiTunesCategory> draggedCategory() const { return m_draggedCategory.lock(); }

signals:
    // After a drop moved an entry.
    void categoryMoved(const std::shared_ptr<VLiTunesCategory> &category);

private:
    bool dropTargetsDraggedList(const QMimeData *data, const QModelIndex &parent) const;

    std::shared_ptr<VLiTunesChannelAttributes> m_iTunesAttributes;
    mutable std::weak_ptr<VLiTunesCategory> m_draggedCategory;
};
