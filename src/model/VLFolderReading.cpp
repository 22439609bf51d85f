// Reading a folder's node from the library data file, both when the library is loaded and when another
// computer changed the file and the open tree takes the change in.

#include "VLFolder.h"

#include "model/VLFeed.h"
#include "model/VLItemRecordFolderReads.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "platform/VLLog.h"

#include <QDir>
#include <QHash>
#include <QSet>

namespace {

QString stringValue(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

// Fills folders from their nodes, reusing the nodes of the open library's tree. The tree is indexed once
// before anything moves: while the nodes are rearranged, a node taken out of one folder and not yet
// placed in its new one would not be found by walking the tree.
class VLFolder::TreeReader
{
public:
    TreeReader()
    {
        const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
        if (!library || !library->rootFolder())
            return;
        // The first of equal identifiers wins, as a walk of the tree would find it.
        for (const auto &folder : library->rootFolder()->allFolders()) {
            if (!m_folders.contains(folder->libraryObjectIdentifier()))
                m_folders.insert(folder->libraryObjectIdentifier(), folder);
        }
        for (const auto &feed : library->rootFolder()->allFeeds()) {
            if (!m_feeds.contains(feed->libraryObjectIdentifier()))
                m_feeds.insert(feed->libraryObjectIdentifier(), feed);
        }
    }

    // Starts reading the item records of the feeds the tree will make, ahead of the walk that makes them.
    void readItemRecordsAhead(const QVariantMap &node)
    {
        QStringList folders;
        collectNewFeedRecordFolders(node, folders);
        if (!folders.isEmpty())
            m_recordReads.emplace(folders);
    }

    void read(VLFolder &folder, const QVariantMap &node)
    {
        const bool wasBeingUpdated = folder.isBeingUpdated();
        // Also tells the rename that the name comes from stored data (see setName).
        folder.setIsBeingUpdated(true);
        m_met.insert(folder.libraryObjectIdentifier());
        applyOwnValues(folder, node);

        const auto self = std::static_pointer_cast<VLFolder>(folder.shared_from_this());
        QList<std::shared_ptr<VLFolderItem>> items;
        for (const QVariant &element : node.value(ItemsKey).toList()) {
            if (element.typeId() != QMetaType::QVariantMap)
                continue;
            const QVariantMap child = element.toMap();
            const QString type = stringValue(child.value(FolderItemTypeKey));
            if (type == FolderItemType) {
                if (auto subfolder = folderForNode(folder, child)) {
                    place(subfolder, self);
                    items.append(subfolder);
                    read(*subfolder, child);
                }
            } else if (type == VLFeed::FolderItemType) {
                if (auto feed = feedForNode(child, self))
                    items.append(std::move(feed));
            }
        }
        // Nodes that are no longer listed leave the folder; their directories and files stay.
        folder.m_items = std::move(items);
        folder.setIsBeingUpdated(wasBeingUpdated);
        folder.dataDidChange();
    }

private:
    // In the order the walk meets them: the record folders of feeds the open tree does not hold.
    void collectNewFeedRecordFolders(const QVariantMap &node, QStringList &folders) const
    {
        for (const QVariant &element : node.value(ItemsKey).toList()) {
            if (element.typeId() != QMetaType::QVariantMap)
                continue;
            const QVariantMap child = element.toMap();
            const QString type = stringValue(child.value(FolderItemTypeKey));
            if (type == FolderItemType) {
                collectNewFeedRecordFolders(child, folders);
            } else if (type == VLFeed::FolderItemType) {
                const QString identifier = stringValue(child.value(LibraryObjectIdentifierKey));
                if (VLString::isUUIDString(identifier) && !m_feeds.contains(identifier))
                    folders.append(VLFeed::itemRecordsFolderPath(identifier));
            }
        }
    }

    // The identifier, the name and the expansion; the name through the rename.
    static void applyOwnValues(VLFolder &folder, const QVariantMap &node)
    {
        QVariantMap values;
        for (const QString &key : {LibraryObjectIdentifierKey, IsExpandedKey}) {
            if (node.contains(key))
                values.insert(key, node.value(key));
        }
        const QString name = stringValue(node.value(NameKey));
        // The tree's directories all lie in the Feeds folder: a stored name that would put one elsewhere
        // (the root's, above all, which lies directly in the library folder) is not taken.
        const QString path = QDir::cleanPath(folder.parentDirectoryPath() + u'/' + name);
        const QString feedsFolder = QDir::cleanPath(VLLibraryManager::sharedManager().feedsFolderPath());
        if (name.isEmpty() || name == folder.m_name || !isValidFileName(name) || path == feedsFolder ||
            path.startsWith(feedsFolder + u'/'))
            values.insert(NameKey, name);
        else
            VLLog::log("Ignoring the stored folder name %@: the folder would lie outside %@", name,
                       feedsFolder);
        folder.VLFolderItem::setValuesFromPropertyListRepresentation(values);
    }

    // The open tree's folder of the node's identifier, or a new one; none for a node that would repeat a
    // folder already read or hold the folder it is read into.
    std::shared_ptr<VLFolder> folderForNode(const VLFolder &into, const QVariantMap &node)
    {
        const QString identifier = stringValue(node.value(LibraryObjectIdentifierKey));
        if (!identifier.isEmpty() && !firstMeeting(identifier))
            return nullptr;
        std::shared_ptr<VLFolder> folder = m_folders.value(identifier);
        if (!folder)
            return VLLibraryObject::create<VLFolder>();
        if (folder->containsSubfolder(into)) {
            VLLog::log("Skipping folder %@: it would contain itself", identifier);
            return nullptr;
        }
        return folder;
    }

    // The open tree's feed of the node's identifier, placed in the folder but otherwise left as it is; or
    // a new feed made from the node and read from its library folder.
    std::shared_ptr<VLFeed> feedForNode(const QVariantMap &node, const std::shared_ptr<VLFolder> &into)
    {
        const QString identifier = stringValue(node.value(LibraryObjectIdentifierKey));
        // The identifier names the feed's library folder: one from another computer must not name a path.
        if (!VLString::isUUIDString(identifier)) {
            VLLog::log("Skipping feed with malformed identifier: %@", identifier);
            return nullptr;
        }
        if (!firstMeeting(identifier))
            return nullptr;
        if (std::shared_ptr<VLFeed> feed = m_feeds.value(identifier)) {
            place(feed, into);
            return feed;
        }
        auto feed = VLLibraryObject::initWithPropertyListRepresentation<VLFeed>(node);
        feed->setParentFolder(into);
        VLError error;
        if (!feed->readFromURL(feed->libraryFileURL(), &error))
            VLLog::log("Error reading feed: %@", error);
        return feed;
    }

    bool firstMeeting(const QString &identifier)
    {
        if (!m_met.contains(identifier)) {
            m_met.insert(identifier);
            return true;
        }
        VLLog::log("Skipping a second node with identifier %@", identifier);
        return false;
    }

    // Takes the node out of its current folder and gives it the new one, which moves its directory or
    // file, unless the sync tool already did: another computer's move arrives both in the library data and
    // on disk, and moving again would fail and leave the node where the next save would put it back.
    static void place(const std::shared_ptr<VLFolderItem> &item, const std::shared_ptr<VLFolder> &into)
    {
        const std::shared_ptr<VLFolder> parent = item->parentFolder();
        if (parent == into)
            return;
        // A move, not a removal: the node's publishing stays as it is.
        if (parent)
            parent->takeOutItem(item);
        if (parent && wasMovedElsewhere(*item, *into))
            item->VLFolderItem::setParentFolder(into);
        else
            item->setParentFolder(into);
    }

    static bool wasMovedElsewhere(VLFolderItem &item, VLFolder &into)
    {
        QString path;
        QString name;
        if (auto *folder = dynamic_cast<VLFolder *>(&item)) {
            path = folder->absoluteFilename();
            name = folder->name();
        } else if (auto *feed = dynamic_cast<VLFeed *>(&item)) {
            path = feed->velmorAbsoluteFilename();
            name = feed->filename();
        }
        return isValidFileName(name) && !itemExistsAtPath(path) &&
               itemExistsAtPath(into.pathOfItemNamed(name));
    }

    QHash<QString, std::shared_ptr<VLFolder>> m_folders;
    QHash<QString, std::shared_ptr<VLFeed>> m_feeds;
    // Identifiers of the nodes read so far: a node is placed once, and a folder never inside itself.
    QSet<QString> m_met;
    std::optional<VLItemRecordFolderReads> m_recordReads;
};

void VLFolder::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    TreeReader reader;
    reader.readItemRecordsAhead(dictionary);
    reader.read(*this, dictionary);
}
