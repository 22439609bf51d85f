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

// A folder of the library's tree. Every folder is a directory: the root's is in the library folder, every
// other one inside its parent's directory, named after the folder. Main thread only.
class VLFolder : public VLFolderItem
{
public:
    static const QString FolderItemType;

    QString name() const override { return m_name; }
    // Renames the folder and its directory (a first naming creates the directory when missing); undoable.
    // An empty name or the current one changes nothing.
    void setName(const QString &name) override;
    bool isExpanded() const { return m_isExpanded; }
    void setIsExpanded(bool expanded) { m_isExpanded = expanded; }

    // The folder's directory. A folder without a name is named "Untitled" first.
    QString absoluteFilename();

    // The subfolders and feeds, mixed, in sidebar order.
    const QList<std::shared_ptr<VLFolderItem>> &items() const { return m_items; }
    qsizetype countOfItems() const { return m_items.size(); }
    std::shared_ptr<VLFolderItem> objectInItemsAtIndex(qsizetype index) const { return m_items.at(index); }
    // Places the node here (its parent becomes this folder); registers no undo of its own.
    void insertObjectInItemsAtIndex(const std::shared_ptr<VLFolderItem> &item, qsizetype index);
    // Takes the node out; its parent link and its files stay as they are.
    void removeObjectFromItemsAtIndex(qsizetype index);

    // Undoable forms for commands: append the node, or take it out when it is a direct child.
    void addFolder(const std::shared_ptr<VLFolder> &folder);
    void removeFolder(const std::shared_ptr<VLFolder> &folder);
    // Also writes the feed's library folder when it does not exist yet and the library may be written.
    void addFeed(const std::shared_ptr<VLFeed> &feed);
    void removeFeed(const std::shared_ptr<VLFeed> &feed);

    // Every feed below this folder, depth first in sidebar order.
    QList<std::shared_ptr<VLFeed>> allFeeds() const;

    // The folder node: the kept keys with "folderItemType", "name", "isExpanded" and the items' nodes.
    QVariantMap propertyListRepresentation() const override;
    // Takes "libraryObjectIdentifier", "name" and "isExpanded", and makes the items anew from their nodes;
    // a node of another kind is dropped, and a feed is read from its library folder.
    void setValuesFromPropertyListRepresentation(const QVariantMap &dictionary) override;

protected:
    VLFolder() = default;

    const VLPropertyKeyTable &propertyKeys() const override;

private:
    friend class VLLibraryObject;

    void collectFeeds(QList<std::shared_ptr<VLFeed>> &feeds) const;
    static std::shared_ptr<VLFeed> feedFromNode(const QVariantMap &node);
    // Registers the inverse on the library's undo manager; it reaches this folder only while it lives.
    void registerUndo(std::function<void(VLFolder &)> inverse);

    QString m_name;
    QList<std::shared_ptr<VLFolderItem>> m_items;
    bool m_isExpanded = false;
};
