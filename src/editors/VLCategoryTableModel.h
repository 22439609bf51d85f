#pragma once

#include "VLChannelListTableModel.h"

#include <QStringList>

#include <memory>

class VLCategory;

// One of a feed's category lists (the channel's own categories or the items' vocabulary) as a table: one
// row per category, one column per key ("name", "domain", or "error", which shows nothing itself). Names
// and domains are edited through the categories' undoable setters; the rows follow the feed's list.
class VLCategoryTableModel : public VLChannelListTableModel
{
    Q_OBJECT

public:
    // The column's key, as a header's Qt::UserRole data gives it.
    static constexpr int KeyRole = Qt::UserRole;

    VLCategoryTableModel(const std::shared_ptr<VLFeed> &feed, VLFeed::ChannelList list,
                         const QStringList &keys, QObject *parent = nullptr);
    ~VLCategoryTableModel() override;

    const QList<std::shared_ptr<VLCategory>> &categories() const;
    std::shared_ptr<VLCategory> categoryAtRow(int row) const;
    int columnForKey(const QString &key) const { return int(m_keys.indexOf(key)); }

    // Appends a new empty category to the feed's list; answers its row.
    int addCategory();
    // Removes the category from the feed's list (undoable, as the list's index operations are).
    void removeCategory(const std::shared_ptr<VLCategory> &category);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QStringList m_keys;
    // Renames made elsewhere (an item editor's categories field).
    quint64 m_renameObserver = 0;
};
