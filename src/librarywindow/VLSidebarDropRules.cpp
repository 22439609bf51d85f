/*
 * Works out what a drag over the sidebar may do and where it would land. kindOfData sorts the
 * drag's data into a Kind, and validateDrop sends the proposed row to dropOnFolder or dropOnFeed.
 * Both answer with a Target whose operation is IgnoreAction when the drop is refused. Dragged rows
 * are judged by rowOperation, files by dragOperationForFiles. moveIndex is a separate step that
 * turns a child index into the row's index after the move.
 */
#include "VLSidebarDropRules.h"

#include "model/VLFeed.h"
#include "model/VLFolder.h"
#include "model/VLPasteboardTypes.h"
#include "platform/VLUniformType.h"

#include <QFileInfo>
#include <QMimeData>

#include <algorithm>

namespace {

using VLSidebarDropRules::Drag;
using VLSidebarDropRules::Kind;
using VLSidebarDropRules::Target;

// The name the row's file or directory has on disk.
QString fileNameOfRow(VLFolderItem &item)
{
    if (auto *feed = dynamic_cast<VLFeed *>(&item))
        return feed->filename();
    return item.name();
}

// Whether something, a dangling link too, already has the row's name in the folder's directory.
bool nameIsTakenInFolder(VLFolder &folder, VLFolderItem &item)
{
    const QFileInfo info(folder.pathOfItemNamed(fileNameOfRow(item)));
    // exists() follows a link and is false when the link's target is gone, so isSymLink() is asked
    // as well.
    return info.exists() || info.isSymLink();
}

Qt::DropAction rowOperation(VLFolder &folder, VLFolderItem &dragged)
{
    // A row already in this folder has its own file there, so the name check would find the row
    // itself and refuse a plain reorder.
    if (dragged.parentFolder().get() == &folder)
        return Qt::MoveAction;
    return nameIsTakenInFolder(folder, dragged) ? Qt::IgnoreAction : Qt::MoveAction;
}

Target dropOnFolder(const Drag &drag, const std::shared_ptr<VLFolder> &folder, const std::shared_ptr<VLFolderItem> &item,
                    int childIndex)
{
    // Starts out refused but with its place filled in; the cases below only change the operation.
    Target target{Qt::IgnoreAction, item, childIndex};
    switch (drag.kind) {
    case Kind::Folder: {
        const auto *dragged = dynamic_cast<const VLFolder *>(drag.draggedItem.get());
        // A folder moved into its own subtree would be cut off from the root. The cast also gives
        // null when no row is dragged, which refuses the drop.
        if (!dragged || dragged->containsSubfolder(*folder))
            return target;
        target.operation = rowOperation(*folder, *drag.draggedItem);
        return target;
    }
    case Kind::Feed:
        if (drag.draggedItem)
            target.operation = rowOperation(*folder, *drag.draggedItem);
        return target;
    case Kind::Files:
        target.operation = VLSidebarDropRules::dragOperationForFiles(drag.paths, drag.allowed);
        return target;
    // Items, RSS items and links need a feed to go to, so a folder refuses them.
    default:
        return target;
    }
}

Target dropOnFeed(const Drag &drag, const std::shared_ptr<VLFeed> &feed, const std::shared_ptr<VLFolder> &rootFolder)
{
    const std::shared_ptr<VLFolder> parent = feed->parentFolder();
    const Target onFeed{Qt::CopyAction, feed, -1};
    switch (drag.kind) {
    case Kind::Items:
        // Items dropped on the feed they came from are refused, and so are items whose feed is not
        // known.
        return drag.draggedItemsFeed && drag.draggedItemsFeed != feed ? onFeed : Target{};
    case Kind::RSSItems:
    case Kind::WebLinks:
        return onFeed;
    case Kind::Folder:
        // The folder would land beside the feed, so the subtree test is made against the feed's
        // parent.
        if (const auto *dragged = dynamic_cast<const VLFolder *>(drag.draggedItem.get());
            !dragged || (parent && dragged->containsSubfolder(*parent)))
            return {};
        break;
    case Kind::Feed:
    case Kind::Files:
        break;
    default:
        return {};
    }
    // The place before the feed is an index in its folder. When that folder is the root, the
    // target's item is null, as the root has no row.
    if (!parent)
        return {};
    // Just before the feed in its folder.
    Target before{Qt::IgnoreAction, parent == rootFolder ? nullptr : parent, int(parent->items().indexOf(feed))};
    if (drag.kind == Kind::Files) {
        before.operation = VLSidebarDropRules::dragOperationForFiles(drag.paths, drag.allowed);
        // For a feed at index 2 of the root, a feed file gives a null item with index 2. A feed
        // file dragged together with a picture fails as a set, so both go on to the enclosure
        // test.
        if (before.operation != Qt::IgnoreAction)
            return before;
        // Files that are no feeds become items of the feed with them as enclosures; folders never.
        for (const QString &path : drag.paths) {
            if (QFileInfo(path).isDir())
                return {};
        }
        return drag.paths.isEmpty() ? Target{} : onFeed;
    }
    if (!drag.draggedItem)
        return {};
    // The index still counts the dragged row when it comes from the same folder; moveIndex
    // corrects for that.
    before.operation = rowOperation(*parent, *drag.draggedItem);
    return before;
}

} // namespace

namespace VLSidebarDropRules {

Kind kindOfData(const QMimeData &data)
{
    using namespace VLPasteboardTypes;
    if (data.hasFormat(FolderMimeType))
        return Kind::Folder;
    if (data.hasFormat(FeedMimeType))
        return Kind::Feed;
    if (data.hasFormat(ItemMimeType))
        return Kind::Items;
    if (data.hasFormat(RSSItemsMimeType))
        return Kind::RSSItems;
    if (!localFilePaths(data).isEmpty())
        return Kind::Files;
    if (!webLinks(data).isEmpty())
        return Kind::WebLinks;
    return Kind::None;
}

Qt::DropAction dragOperationForFiles(const QStringList &paths, Qt::DropActions allowed)
{
    // An empty list would pass the loop below and be accepted.
    if (paths.isEmpty())
        return Qt::IgnoreAction;
    const QStringList feedTypes = VLFeed::XMLFileTypes();
    for (const QString &path : paths) {
        // The file type is enough by itself. Otherwise the last suffix decides, so "news.RSS" is
        // looked up as "rss", and one path that fails both tests refuses the whole set.
        if (VLUniformType::typeOfFileAtPath(path) == VLUniformType::FeedDocument)
            continue;
        const QFileInfo info(path);
        if (info.isDir() || !feedTypes.contains(info.suffix().toLower()))
            return Qt::IgnoreAction;
    }
    if (allowed & Qt::CopyAction)
        return Qt::CopyAction;
    if (allowed & Qt::LinkAction)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

Target validateDrop(const Drag &drag, const std::shared_ptr<VLFolderItem> &proposedItem, int childIndex,
                    const std::shared_ptr<VLFolder> &rootFolder)
{
    if (drag.kind == Kind::None)
        return {};
    if (!proposedItem)
        return dropOnFolder(drag, rootFolder, nullptr, childIndex);
    if (const auto folder = std::dynamic_pointer_cast<VLFolder>(proposedItem))
        return dropOnFolder(drag, folder, folder, childIndex);
    if (const auto feed = std::dynamic_pointer_cast<VLFeed>(proposedItem))
        return dropOnFeed(drag, feed, rootFolder);
    return {};
}

std::optional<qsizetype> moveIndex(const VLFolder &folder, const VLFolderItem &item, int childIndex)
{
    // The index counts the row at its old place. With A, B, C, D, dropping A at 3 gives 2, because
    // taking A out shifts the others down. Dropping B at 1 or 2 gives 1, its current index, hence
    // none.
    qsizetype index = childIndex < 0 ? folder.countOfItems() : childIndex;
    const QList<std::shared_ptr<VLFolderItem>> &items = folder.items();
    const auto found = std::find_if(items.cbegin(), items.cend(), [&item](const auto &child) { return child.get() == &item; });
    if (found == items.cend())
        return index;
    const qsizetype current = found - items.cbegin();
    if (current < index)
        --index;
    if (index == current)
        return std::nullopt;
    return index;
}

} // namespace VLSidebarDropRules
