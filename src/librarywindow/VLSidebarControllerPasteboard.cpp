// Rows dragged out of the sidebar, drops on it and its Paste.

#include "VLSidebarController.h"
#include "VLSidebarControllerDelegate.h"

#include "VLItemDrops.h"
#include "VLLibraryItemsController.h"
#include "VLSidebarModel.h"
#include "VLSidebarOutlineView.h"

#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryImportDelegate.h"
#include "model/VLLibraryManager.h"
#include "model/VLPasteboardTypes.h"
#include "platform/VLError.h"
#include "platform/VLUndoManager.h"

#include <QMimeData>
#include <QUrl>

namespace {

using VLSidebarDropRules::Kind;

// Gives the path for the two kinds of row that have a file; any other item gives an empty string,
// which the caller takes as no file to offer.
QString absoluteFilenameOfRow(VLFolderItem &item)
{
    if (auto *feed = dynamic_cast<VLFeed *>(&item))
        return feed->absoluteFilename();
    if (auto *folder = dynamic_cast<VLFolder *>(&item))
        return folder->absoluteFilename();
    return {};
}

} // namespace

// Builds the data for a drag. The row itself does not travel in it: it stays in m_draggedItem,
// where dragOfData finds it again when the drop is in this sidebar.
std::unique_ptr<QMimeData> VLSidebarController::mimeDataForItems(const QList<std::shared_ptr<VLFolderItem>> &items)
{
    if (items.isEmpty() || !items.first())
        return nullptr;
    // Only the first row travels.
    m_draggedItem = items.first();
    auto data = std::make_unique<QMimeData>();
    const bool isFolder = std::dynamic_pointer_cast<VLFolder>(m_draggedItem) != nullptr;
    // The value is empty on purpose: the type alone tells whether a folder or a feed is being
    // dragged.
    data->setData(isFolder ? VLPasteboardTypes::FolderMimeType : VLPasteboardTypes::FeedMimeType, {});
    const QString path = absoluteFilenameOfRow(*m_draggedItem);
    // The file URL is there for targets that take files rather than rows.
    if (!path.isEmpty())
        data->setUrls({QUrl::fromLocalFile(path)});
    return data;
}

// Gathers what the drop rules need to know. Each field is filled only for the kind of data it
// belongs to, so a drag of files carries paths but no dragged row.
VLSidebarDropRules::Drag VLSidebarController::dragOfData(const QMimeData &data, Qt::DropActions allowed) const
{
    VLSidebarDropRules::Drag drag;
    drag.kind = VLSidebarDropRules::kindOfData(data);
    drag.allowed = allowed;
    if (drag.kind == Kind::Folder || drag.kind == Kind::Feed)
        drag.draggedItem = m_draggedItem;
    if (drag.kind == Kind::Files)
        drag.paths = VLPasteboardTypes::localFilePaths(data);
    // The feed of the first dragged item stands for all of them; without an items controller or
    // dragged items the field stays unset.
    if (drag.kind == Kind::Items && m_libraryItemsController && !m_libraryItemsController->draggedItems().isEmpty())
        drag.draggedItemsFeed = m_libraryItemsController->draggedItems().first()->feed();
    return drag;
}

// Uses the same rules and the same drag description as acceptDrop, so the target shown during the
// drag is the one the drop will use.
VLSidebarDropRules::Target VLSidebarController::validateDrop(const QMimeData &data, Qt::DropActions allowed,
                                                             const std::shared_ptr<VLFolderItem> &item,
                                                             int childIndex) const
{
    return VLSidebarDropRules::validateDrop(dragOfData(data, allowed), item, childIndex, m_rootFolder);
}

// Validates once more and acts on the target that comes back, which need not be the item under the
// pointer. A feed as target takes contents; a folder takes rows or files.
bool VLSidebarController::acceptDrop(const QMimeData &data, Qt::DropActions allowed,
                                     const std::shared_ptr<VLFolderItem> &item, int childIndex)
{
    const VLSidebarDropRules::Drag drag = dragOfData(data, allowed);
    const VLSidebarDropRules::Target target = VLSidebarDropRules::validateDrop(drag, item, childIndex, m_rootFolder);
    if (target.operation == Qt::IgnoreAction)
        return false;
    if (const auto feed = std::dynamic_pointer_cast<VLFeed>(target.item))
        return acceptDropOnFeed(data, drag, feed);
    // A target without an item means the top level, so the root folder is used. An item that is no
    // folder gives null and the drop is refused.
    auto folder = target.item ? std::dynamic_pointer_cast<VLFolder>(target.item) : m_rootFolder;
    if (!folder)
        return false;
    if (drag.kind == Kind::Folder || drag.kind == Kind::Feed)
        return moveRowIntoFolder(drag.draggedItem, folder, target.childIndex);
    // The link action makes the new feeds point to the files where they lie; with another action
    // they are not added as links.
    if (drag.kind == Kind::Files)
        return importFilesIntoFolder(drag.paths, target.operation == Qt::LinkAction, folder);
    return false;
}

// Adds the dropped contents to the feed, which must be loaded first. Rows dragged from the sidebar
// are not contents and end in the default case.
bool VLSidebarController::acceptDropOnFeed(const QMimeData &data, const VLSidebarDropRules::Drag &drag,
                                           const std::shared_ptr<VLFeed> &feed)
{
    // A feed that cannot be read refuses quietly: its row already tells why.
    if (!feed->isLoaded()) {
        VLError error;
        if (!feed->loadData(&error))
            return false;
    }
    switch (drag.kind) {
    case Kind::Items: {
        const QList<std::shared_ptr<VLFeedItem>> items =
            m_libraryItemsController ? m_libraryItemsController->draggedItems() : QList<std::shared_ptr<VLFeedItem>>();
        // The name of the undo step follows the number of items: one gives the singular, two or
        // more the plural.
        VLItemDrops::addCopiesOfItems(feed, items, items.size() < 2 ? tr("Add Item To Feed") : tr("Add Items To Feed"));
        return true;
    }
    case Kind::Files:
        VLItemDrops::openEditorsForFiles(feed, drag.paths, this);
        return true;
    case Kind::RSSItems:
        VLItemDrops::importRSSItems(feed, data, tr("Drop"));
        return true;
    case Kind::WebLinks:
        VLItemDrops::addItemsForLinks(feed, VLPasteboardTypes::webLinks(data));
        return true;
    default:
        return false;
    }
}

// Moves a dragged row to a place in the folder and shows it selected there. Without a row it
// returns false; otherwise the result tells whether the drop was handled.
bool VLSidebarController::moveRowIntoFolder(const std::shared_ptr<VLFolderItem> &row,
                                            const std::shared_ptr<VLFolder> &folder, int childIndex)
{
    if (!row)
        return false;
    const std::optional<qsizetype> index = VLSidebarDropRules::moveIndex(*folder, *row, childIndex);
    // No index means there is nothing to move; the drop still counts as handled.
    if (!index)
        return true;
    // The dragged row becomes the selection before the move, as a press on it makes it: a change of
    // selection afterwards would take away the move's undo step.
    if (selectedObject() != row)
        selectObject(row);
    // The group makes everything the move registers a single undo step under one name. It must be
    // closed whether or not the move succeeded, so the result is kept and returned only at the
    // end.
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    if (undoManager)
        undoManager->beginUndoGrouping();
    // A move, never a removal: the feeds keep their publishing and scheduled jobs.
    const bool moved = folder->moveItemToIndex(row, *index);
    if (undoManager) {
        undoManager->setActionName(tr("Reorder Item"));
        undoManager->endUndoGrouping();
    }
    // The reload may lose the selection, so the row is selected again, but only if needed:
    // selecting a different feed clears the undo history.
    reloadData();
    if (selectedObject() != row)
        selectObject(row);
    return moved;
}

// Adds the files to the folder as feeds and selects the first one. If no feed comes of them the
// drop still counts as handled, and neither the outline nor the selection changes.
bool VLSidebarController::importFilesIntoFolder(const QStringList &paths, bool asLinks,
                                                const std::shared_ptr<VLFolder> &folder)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    // The window's delegate also serves the import if it implements that interface; if not, the
    // cast gives null.
    const QList<std::shared_ptr<VLFeed>> feeds =
        m_library->addURLs(urls, asLinks, folder, dynamic_cast<VLLibraryImportDelegate *>(m_delegate));
    if (feeds.isEmpty())
        return true;
    reloadData();
    // The reload comes first because the folder's index is looked up in the model.
    if (folder != m_rootFolder)
        m_outline->expand(m_model->indexOfItem(folder.get()));
    selectObject(feeds.first());
    return true;
}

bool VLSidebarController::outlineViewCanPaste(VLSidebarOutlineView *, const QMimeData &data)
{
    // Items are pasted into a feed, so a selected folder or an empty selection turns Paste off.
    return m_selectedFeed && VLItemDrops::offersItems(data);
}

void VLSidebarController::outlineViewPaste(VLSidebarOutlineView *outline, const QMimeData &data)
{
    // The feed is held here so that pasting stays with it even if the selection changes meanwhile.
    const std::shared_ptr<VLFeed> feed = m_selectedFeed;
    if (!outlineViewCanPaste(outline, data))
        return;
    // Without an items controller an empty list stands in for the copied items.
    VLItemDrops::pasteItems(
        feed, data, m_libraryItemsController ? m_libraryItemsController->copiedItems() : QList<std::shared_ptr<VLFeedItem>>(),
        tr("Paste"));
}
