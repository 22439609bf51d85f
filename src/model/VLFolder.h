#pragma once

#include "model/VLFolderItem.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class VLFeed;

// Posted (sender: the folder) after setName: changed or tried to change the folder's name.
inline const QString VLFolderNameDidChangeNotification = QStringLiteral("VLFolderNameDidChangeNotification");

// A folder of the library's tree. Every folder is a directory: the root's is the library's "Feeds"
// folder, every other one lies inside its parent's directory, named after the folder. Main thread only.
class VLFolder : public VLFolderItem
{
public:
    static const QString FolderItemType;

    // "VLFolderPboardType", the type of folders dragged in the sidebar.
    static QString pboardType();

    QIcon iconImage() const override;
    QString name() const override { return m_name; }
    // Renames the folder and its directory (a first naming creates the directory when missing); undoable
    // ("Rename Folder"). An empty name or the current one changes nothing; a name that is not one path
    // component is refused with a log line. A failure keeps the old name and is logged; the change
    // notification is posted either way.
    void setName(const QString &name) override;
    bool isExpanded() const { return m_isExpanded; }
    void setIsExpanded(bool expanded) { m_isExpanded = expanded; }

    // Moves the folder's directory into the new parent's; undoable without an action name. A first
    // placement moves nothing, and a failed move keeps the old parent (logged).
    void setParentFolder(const std::shared_ptr<VLFolder> &folder) override;

    // The folder's directory. A folder without a name is named "Untitled" first.
    QString absoluteFilename();
    // Whether something exists at absoluteFilename.
    bool folderExists();
    // The path an item of the name has in this folder's directory.
    QString pathOfItemNamed(const QString &name);
    // Moves a directory or file (a link itself, never its target) to pathOfItemNamed(name): never onto an
    // existing item, never under a name that is not one path component, never out of the tree's root
    // directory through a link on the way. The reason when it fails.
    bool moveItemIntoFolder(const QString &sourcePath, const QString &name, VLError *error);

    // The subfolders and feeds, mixed, in sidebar order.
    const QList<std::shared_ptr<VLFolderItem>> &items() const { return m_items; }
    qsizetype countOfItems() const { return m_items.size(); }
    std::shared_ptr<VLFolderItem> objectInItemsAtIndex(qsizetype index) const { return m_items.at(index); }
    // Places the node here (its parent becomes this folder, which moves a node that had another one);
    // registers no undo of its own.
    void insertObjectInItemsAtIndex(const std::shared_ptr<VLFolderItem> &item, qsizetype index);
    // Takes the node out; its parent link and its files stay as they are.
    void removeObjectFromItemsAtIndex(qsizetype index);

    // Undoable forms for commands, without an action name: append the node, or take it out when it is a
    // direct child. A feed taken out leaves the library: its waiting and running publish jobs are
    // cancelled and its scheduled jobs removed, as are those of every feed below a folder taken out.
    void addFolder(const std::shared_ptr<VLFolder> &folder);
    void removeFolder(const std::shared_ptr<VLFolder> &folder);
    // Also writes the feed's library folder when it does not exist yet and the library may be written.
    void addFeed(const std::shared_ptr<VLFeed> &feed);
    void removeFeed(const std::shared_ptr<VLFeed> &feed);

    // Moves a node of the tree to stand at the index among this folder's items, its file or directory moving along when the parent changes; one undo step moves it back the
    // same way. Unlike removeFolder/removeFeed and addFolder/addFeed, the node never leaves the library, so
    // its publishing and scheduled jobs stay. False, with the node where it was, when the model refuses
    // the move on disk (logged there) or the node has no parent.
    bool moveItemToIndex(const std::shared_ptr<VLFolderItem> &item, qsizetype index);

    // Whether the folder is this one or lies anywhere below it; a drop that would make a cycle is refused
    // with it.
    bool containsSubfolder(const VLFolder &folder) const;
    // Every feed below this folder, depth first in sidebar order.
    QList<std::shared_ptr<VLFeed>> allFeeds() const;
    // Every folder below this one (not this one), each followed by its own subfolders.
    QList<std::shared_ptr<VLFolder>> allFolders() const;
    // The first of allFolders / allFeeds with that libraryObjectIdentifier, or none.
    std::shared_ptr<VLFolder> folderWithIdentifier(const QString &identifier) const;
    std::shared_ptr<VLFeed> feedWithIdentifier(const QString &identifier) const;

    // The folder node: "libraryObjectIdentifier", "libraryObjectAppVersion", "folderItemType", "name"
    // (null when unnamed), "isExpanded" and the items' nodes under "items".
    QVariantMap propertyListRepresentation() const override;
    // Takes "libraryObjectIdentifier", "name" and "isExpanded", then makes the items from their nodes,
    // reusing the folders and feeds the open library already has (found by identifier and moved here, a
    // feed neither reloaded nor given the node's values). A node of another kind, a feed whose identifier
    // is no UUID and a node met twice are dropped.
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;

protected:
    VLFolder() = default;

    const VLPropertyKeyTable &propertyKeys() const override;
    // An old library's folder: the node's keys, "name", "isExpanded" and "items", whose elements get the
    // folder as parent without moving anything on disk.
    void decodeValues(VLKeyedUnarchiver &coder) override;

private:
    friend class VLLibraryObject;
    class TreeReader;

    static const QString NameKey;
    static const QString IsExpandedKey;
    static const QString ItemsKey;

    // Whether anything, a dangling link included, is at the path.
    static bool itemExistsAtPath(const QString &path);
    // The directory that holds the folder's: the parent's, or the library folder for the root.
    QString parentDirectoryPath() const;
    // The root folder's directory, below which every directory of the tree must stay.
    QString treeRootPath();
    void collectFeeds(QList<std::shared_ptr<VLFeed>> &feeds) const;
    void collectFolders(QList<std::shared_ptr<VLFolder>> &folders) const;
    // Takes a direct child out and registers adding it back as the undo; false when it is none. The node
    // stays in the library, which is what a move to another folder needs.
    bool takeOutItem(const std::shared_ptr<VLFolderItem> &item);
    // Registers the inverse on the library's undo manager; it reaches this folder only while it lives.
    void registerUndo(std::function<void(VLFolder &)> inverse);

    QString m_name;
    QList<std::shared_ptr<VLFolderItem>> m_items;
    bool m_isExpanded = false;
};
