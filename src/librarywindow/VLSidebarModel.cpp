/*
 * Serves the folder tree to Qt's views from a snapshot in m_nodes, which maps a model object to
 * its parent, row, children and status. reload fills it through addFolderContents inside a model
 * reset; reloadItem and setBytesWritten then refresh single rows. An index carries the object's
 * address, and lookups go through the hash, so an address outside the snapshot finds no node and
 * is not dereferenced. The nodes' shared pointers keep the objects alive until the next reload.
 * Drags, drops and renames are handed to the controller and the rename handler.
 */
#include "VLSidebarModel.h"

#include "VLSidebarController.h"

#include "model/VLFeed.h"
#include "model/VLFolder.h"
#include "model/VLPasteboardTypes.h"

#include <QMimeData>

VLSidebarModel::VLSidebarModel(std::shared_ptr<VLFolder> rootFolder, QObject *parent)
    : QAbstractItemModel(parent), m_rootFolder(std::move(rootFolder))
{
    reload();
}

void VLSidebarModel::reload()
{
    // Clearing m_nodes may free objects that old indexes point at, so it happens inside the reset,
    // which makes those indexes invalid for the views.
    beginResetModel();
    m_nodes.clear();
    if (m_rootFolder) {
        // The root gets a node although it has no row, so that top-level rows are found as the
        // children of a folder like any others.
        Node &root = m_nodes[m_rootFolder.get()];
        root.item = m_rootFolder;
        root.isFolder = true;
        addFolderContents(m_rootFolder);
    }
    endResetModel();
}

void VLSidebarModel::addFolderContents(const std::shared_ptr<VLFolder> &folder)
{
    const auto &items = folder->items();
    std::vector<const VLFolderItem *> children;
    children.reserve(items.size());
    for (const auto &item : items) {
        // A node met twice would give one model object two rows; the first place wins.
        if (!item || m_nodes.contains(item.get()))
            continue;
        Node &node = m_nodes[item.get()];
        node.item = item;
        node.parent = folder.get();
        // Counts only the rows kept, so that they have no gaps: the items A, null, B give B row 1.
        node.row = int(children.size());
        children.push_back(item.get());
        node.status = VLSidebarRowStatus::ofItem(item);
        if (const auto subfolder = std::dynamic_pointer_cast<VLFolder>(item)) {
            // Set before the recursion, which inserts into m_nodes and may move its entries; the
            // node reference must not be used after it.
            node.isFolder = true;
            addFolderContents(subfolder);
        }
    }
    // Looked up afresh, since the inserts above may have moved the folder's entry.
    m_nodes[folder.get()].children = std::move(children);
}

bool VLSidebarModel::reloadItem(const VLFolderItem *item)
{
    const QModelIndex index = indexOfItem(item);
    if (!index.isValid())
        return false;
    // The valid index proves that the key is present, so the operator adds no empty node here.
    Node &node = m_nodes[item];
    node.status = VLSidebarRowStatus::ofItem(node.item);
    emit dataChanged(index, index);
    return true;
}

QModelIndex VLSidebarModel::setBytesWritten(const VLFeed *feed, qint64 bytesWritten)
{
    const QModelIndex index = indexOfItem(feed);
    // Changes the stored number without emitting dataChanged; the caller gets the index to update
    // the row with.
    if (index.isValid())
        m_nodes[feed].status.bytesWritten = bytesWritten;
    return index;
}

QModelIndex VLSidebarModel::indexOfItem(const VLFolderItem *item) const
{
    const auto found = m_nodes.constFind(item);
    // The root is answered with an invalid index, which is how parent() tells Qt that a row is at
    // the top level.
    if (!item || found == m_nodes.cend() || item == m_rootFolder.get())
        return {};
    // The address is stored as a VLFolderItem pointer because itemPointer casts the void pointer
    // back to exactly that type.
    return createIndex(found->row, 0, const_cast<VLFolderItem *>(item));
}

std::shared_ptr<VLFolderItem> VLSidebarModel::itemAtIndex(const QModelIndex &index) const
{
    const Node *node = nodeAtIndex(index);
    return node ? node->item : nullptr;
}

const VLSidebarRowStatus *VLSidebarModel::statusAtIndex(const QModelIndex &index) const
{
    const Node *node = nodeAtIndex(index);
    return node ? &node->status : nullptr;
}

QList<const VLFolderItem *> VLSidebarModel::items() const
{
    QList<const VLFolderItem *> items;
    items.reserve(m_nodes.size());
    for (auto node = m_nodes.cbegin(); node != m_nodes.cend(); ++node) {
        if (node.key() != m_rootFolder.get())
            items.append(node.key());
    }
    return items;
}

const VLSidebarModel::Node *VLSidebarModel::nodeAtIndex(const QModelIndex &index) const
{
    // The internal pointer of another model's index means something else, so such an index is
    // turned away before the pointer is read.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const auto found = m_nodes.constFind(itemPointer(index));
    return found == m_nodes.cend() ? nullptr : &*found;
}

const VLFolderItem *VLSidebarModel::itemPointer(const QModelIndex &index) const
{
    // An invalid index stands for the root. Without a root folder this is null, which has no node,
    // so the model then has no rows.
    return index.isValid() ? static_cast<const VLFolderItem *>(index.internalPointer()) : m_rootFolder.get();
}

QModelIndex VLSidebarModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0 || (parent.isValid() && parent.column() != 0))
        return {};
    const auto found = m_nodes.constFind(itemPointer(parent));
    if (found == m_nodes.cend() || row >= int(found->children.size()))
        return {};
    return createIndex(row, 0, const_cast<VLFolderItem *>(found->children[size_t(row)]));
}

QModelIndex VLSidebarModel::parent(const QModelIndex &child) const
{
    const Node *node = nodeAtIndex(child);
    return node ? indexOfItem(node->parent) : QModelIndex();
}

int VLSidebarModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const auto found = m_nodes.constFind(itemPointer(parent));
    return found == m_nodes.cend() ? 0 : int(found->children.size());
}

int VLSidebarModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool VLSidebarModel::hasChildren(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return false;
    const auto found = m_nodes.constFind(itemPointer(parent));
    return found != m_nodes.cend() && found->isFolder;
}

QVariant VLSidebarModel::data(const QModelIndex &index, int role) const
{
    const Node *node = nodeAtIndex(index);
    if (!node)
        return {};
    const VLSidebarRowStatus &status = node->status;
    switch (role) {
    // No tooltip: a tooltip would read a name from an imported feed as rich text.
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        return status.name;
    case Qt::AccessibleDescriptionRole:
        return status.iconAccessibleName();
    case KindRole:
        return VLSidebarRowStatus::identifier(status.kind);
    case IconNameRole:
        return status.iconName();
    case CountRole:
        return qint64(status.unpublishedItemCount);
    case HasScheduledItemsRole:
        return status.hasScheduledItems;
    case BytesWrittenRole:
        return status.bytesWritten;
    case BytesToWriteRole:
        return status.bytesToWrite;
    case StatusButtonActionRole:
        return status.statusButtonHasAction();
    default:
        return {};
    }
}

Qt::ItemFlags VLSidebarModel::flags(const QModelIndex &index) const
{
    // The invalid index is the empty area around the rows; enabling drops there lets a drag land
    // in the root folder.
    if (!index.isValid())
        return m_dropController ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    const Node *node = nodeAtIndex(index);
    if (!node)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_dropController)
        flags |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (m_renameHandler)
        flags |= Qt::ItemIsEditable;
    if (!node->isFolder)
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

bool VLSidebarModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const Node *node = nodeAtIndex(index);
    if (!node || role != Qt::EditRole || !m_renameHandler)
        return false;
    // Held by its own shared pointer, since a handler that reloads the model would destroy the
    // node.
    const std::shared_ptr<VLFolderItem> item = node->item;
    if (!m_renameHandler(item, value.toString()))
        return false;
    // The row's name comes from the model object; the outline takes it with the next reload.
    reloadItem(item.get());
    return true;
}

QStringList VLSidebarModel::mimeTypes() const
{
    using namespace VLPasteboardTypes;
    return {FolderMimeType, FeedMimeType, ItemMimeType, RSSItemsMimeType, URIListMimeType, MozURLMimeType};
}

QMimeData *VLSidebarModel::mimeData(const QModelIndexList &indexes) const
{
    if (!m_dropController)
        return nullptr;
    QList<std::shared_ptr<VLFolderItem>> items;
    for (const QModelIndex &index : indexes) {
        if (std::shared_ptr<VLFolderItem> item = itemAtIndex(index))
            items.append(item);
    }
    // Qt expects the caller of mimeData to own the result, so the unique pointer gives it up.
    return m_dropController->mimeDataForItems(items).release();
}

bool VLSidebarModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                     const QModelIndex &parent) const
{
    if (!m_dropController || !data)
        return false;
    // Qt's row -1 means onto the parent itself, the same as childIndex -1 in the drop rules. An
    // invalid parent gives a null item, which stands for the root folder.
    return m_dropController->validateDrop(*data, action, itemAtIndex(parent), row).operation != Qt::IgnoreAction;
}

bool VLSidebarModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                  const QModelIndex &parent)
{
    return m_dropController && data && m_dropController->acceptDrop(*data, action, itemAtIndex(parent), row);
}
