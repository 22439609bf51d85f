#pragma once

#include <QStringList>

#include <memory>
#include <optional>

class QMimeData;
class VLFeed;
class VLFolder;
class VLFolderItem;

// What a drop on the sidebar may do, apart from any window: the kind of the drag, the answer and the
// place it lands for a proposed row, and the index a row moved within or into a folder takes.
namespace VLSidebarDropRules {

// The kinds in the order a drop prefers them: the first the data offers decides.
enum class Kind { None, Folder, Feed, Items, RSSItems, Files, WebLinks };
Kind kindOfData(const QMimeData &data);

// Whether dropped files join the library as feeds: every path a feed document, or a file (no directory)
// with a feed XML extension in any case. Then Copy when allowed, else Link when allowed; else none.
Qt::DropAction dragOperationForFiles(const QStringList &paths, Qt::DropActions allowed);

// What the drag brings besides its kind.
struct Drag
{
    Kind kind = Kind::None;
    // The dropped files' paths, for Kind::Files.
    QStringList paths;
    Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // The folder or feed whose row is dragged in the sidebar.
    std::shared_ptr<VLFolderItem> draggedItem;
    // The feed of the first item dragged from an item list.
    std::shared_ptr<VLFeed> draggedItemsFeed;
};

// Where a drop lands: onto the item (childIndex -1) or among a folder's items (none: the root folder).
struct Target
{
    Qt::DropAction operation = Qt::IgnoreAction;
    std::shared_ptr<VLFolderItem> item;
    int childIndex = -1;
};

// The answer for a drop proposed onto the item (childIndex -1) or at the child index among its items; no
// item is the root folder. A drop on a feed row of a row or of feed files lands just before the feed in
// its folder; one of media files, items, RSS items or links lands onto the feed. A name clash in the
// target folder's directory refuses a row from another folder.
Target validateDrop(const Drag &drag, const std::shared_ptr<VLFolderItem> &proposedItem, int childIndex,
                    const std::shared_ptr<VLFolder> &rootFolder);

// The index at which the row dropped at the child index (-1: at the end) stands in the folder once moved;
// none when it stays where it is (a drop just above or just below itself in its own folder).
std::optional<qsizetype> moveIndex(const VLFolder &folder, const VLFolderItem &item, int childIndex);

} // namespace VLSidebarDropRules
