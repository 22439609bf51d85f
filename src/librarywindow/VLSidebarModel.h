#pragma once

#include "VLSidebarRowStatus.h"

#include <QAbstractItemModel>
#include <QHash>

#include <functional>

#include <memory>
#include <vector>

class VLFeed;
class VLFolder;
class VLFolderItem;
class VLSidebarController;

// The sidebar's rows: the library's folders and feeds themselves (each index points at its model object),
// the root folder having no row. The tree and every row's status are taken in one pass by reload and kept
// until the next: the folders change under the model without telling it, and reading what a row shows
// (files, jobs, names) is too slow to repeat for every look at a row. data() never reaches the disk.
class VLSidebarModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Role {
        // The row kind's identifier: "FeedCell", "StatusCell", "ErrorCell" or "ProgressCell".
        KindRole = Qt::UserRole + 1,
        IconNameRole,
        // The unpublished item count of a status row.
        CountRole,
        HasScheduledItemsRole,
        BytesWrittenRole,
        BytesToWriteRole,
        // Whether the row's status button takes a click.
        StatusButtonActionRole,
    };

    explicit VLSidebarModel(std::shared_ptr<VLFolder> rootFolder, QObject *parent = nullptr);

    const std::shared_ptr<VLFolder> &rootFolder() const { return m_rootFolder; }

    // Takes the tree and every row's status afresh (a model reset).
    void reload();
    // Takes the row's status afresh; false when the item has no row.
    bool reloadItem(const VLFolderItem *item);
    // Sets the progress the feed's row shows, answering its index (invalid when it has no row).
    QModelIndex setBytesWritten(const VLFeed *feed, qint64 bytesWritten);

    QModelIndex indexOfItem(const VLFolderItem *item) const;
    std::shared_ptr<VLFolderItem> itemAtIndex(const QModelIndex &index) const;
    // The status the row shows; null for an invalid index.
    const VLSidebarRowStatus *statusAtIndex(const QModelIndex &index) const;
    // The folders and feeds that have rows, in no particular order.
    QList<const VLFolderItem *> items() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // Every folder, an empty one too, can be expanded.
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A name typed in a row goes to the rename handler, which answers whether the item took it.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    using RenameHandler = std::function<bool(const std::shared_ptr<VLFolderItem> &item, const QString &name)>;
    void setRenameHandler(RenameHandler handler) { m_renameHandler = std::move(handler); }

    // Drags and drops through the controller, which decides where a drop lands; none takes no drop.
    void setDropController(VLSidebarController *controller) { m_dropController = controller; }
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    Qt::DropActions supportedDropActions() const override
    {
        return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    }
    // The drop's action only says whether files come as copies or links; a row moves whatever it is.
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    struct Node
    {
        std::shared_ptr<VLFolderItem> item;
        const VLFolderItem *parent = nullptr;
        int row = 0;
        bool isFolder = false;
        std::vector<const VLFolderItem *> children;
        VLSidebarRowStatus status;
    };

    void addFolderContents(const std::shared_ptr<VLFolder> &folder);
    const Node *nodeAtIndex(const QModelIndex &index) const;
    const VLFolderItem *itemPointer(const QModelIndex &index) const;

    std::shared_ptr<VLFolder> m_rootFolder;
    RenameHandler m_renameHandler;
    VLSidebarController *m_dropController = nullptr;
    // Every folder and feed with a row, and the root, by the model object.
    QHash<const VLFolderItem *, Node> m_nodes;
};
