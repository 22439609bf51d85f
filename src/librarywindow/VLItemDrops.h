#pragma once

#include "model/VLPasteboardTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QObject;
class VLFeed;
class VLFeedItem;

// What a drop or a paste of items, files and links makes in a feed, for the item lists and the sidebar.
// Main thread only.
namespace VLItemDrops {

// Adds a fresh copy of each item to the feed with addItem (so they end up at the top in reverse order):
// each copy has a new record identifier and, when the item had a GUID, a new GUID. One undo step under
// the name and one write of the feed file. Answers the copies.
QList<std::shared_ptr<VLFeedItem>> addCopiesOfItems(const std::shared_ptr<VLFeed> &feed,
                                                    const QList<std::shared_ptr<VLFeedItem>> &items,
                                                    const QString &actionName);

// Imports the RSS items of the data into the feed as one undo step under the name; answers how many.
qsizetype importRSSItems(const std::shared_ptr<VLFeed> &feed, const QMimeData &data, const QString &actionName);

// Whether the data offers items to paste: the item type or the RSS flavour.
bool offersItems(const QMimeData &data);

// Pastes the items the data offers into the feed, as one undo step under the name: fresh copies of the
// copied items (addCopiesOfItems) for the item type, else the RSS items imported. Nothing when the data
// offers neither.
void pasteItems(const std::shared_ptr<VLFeed> &feed, const QMimeData &data,
                const QList<std::shared_ptr<VLFeedItem>> &copiedItems, const QString &actionName);

// Empties the library's undo history, when there is one.
void emptyUndoHistory();

// Turns the "enclosure" row on in the item template the feed uses (its own, else the library's default).
// A template of another type than the feed's own is first copied as the feed's own. Posts
// VLItemTemplateDidChangeNotification with { "VLEditor": editor } when it changed anything.
void showEnclosureInItemTemplate(const std::shared_ptr<VLFeed> &feed, QObject *editor);

// New items of the feed from dropped files, each in its editor: a directory stands for a file package and
// is handed to the editor's enclosure pane; any other file becomes the item's enclosure, whose attributes
// the editor reads from the local file. The items enter the feed when their editors save them; the undo
// history is emptied. Answers the new items.
QList<std::shared_ptr<VLFeedItem>> openEditorsForFiles(const std::shared_ptr<VLFeed> &feed,
                                                       const QStringList &paths, QObject *editor);

// New items of the feed from dropped links, titled, linked and dated now: in editors when
// "VLOpenAddedLinksInEditor" is on, else added to the feed (one write, one undo step, no action name).
QList<std::shared_ptr<VLFeedItem>> addItemsForLinks(const std::shared_ptr<VLFeed> &feed,
                                                    const QList<VLPasteboardTypes::WebLink> &links);

} // namespace VLItemDrops
