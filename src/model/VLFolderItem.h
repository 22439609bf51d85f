#pragma once

#include "model/VLLibraryObject.h"

#include <QIcon>
#include <QString>

#include <memory>

class VLFolder;

// A node of the library's folder tree: a folder or a feed. The whole tree is stored inside the library
// data file, so a change of a node queues that file for saving, never a file of the node's own.
// Main thread only.
class VLFolderItem : public VLLibraryObject
{
public:
    static const QString FolderItemTypeKey;
    static const QString IdentifierKey;

    // Whether the text can name a directory or file of the tree: exactly one path component, so neither
    // empty, "." nor "..", and without "/" or NUL. Names arrive from other computers through synced data.
    static bool isValidFileName(const QString &name);

    // A UUID string made with the node; apart from libraryObjectIdentifier.
    const QString &identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }

    // The folder whose items hold the node; none for the root and for a node never placed. A node taken
    // out of a folder keeps pointing at it until it is placed elsewhere.
    std::shared_ptr<VLFolder> parentFolder() const { return m_parentFolder.lock(); }
    // Here: stores the folder and queues the library data file. Folders and feeds override it to move their
    // directory or file, and then call this to take the new parent.
    virtual void setParentFolder(const std::shared_ptr<VLFolder> &folder);

    // The sidebar's icon; none in the base.
    virtual QIcon iconImage() const;
    // The name shown in the sidebar; none in the base.
    virtual QString name() const;
    // Does nothing in the base.
    virtual void setName(const QString &name);

    // Queues the library data file, which holds the tree, unless the node is being updated.
    void dataDidChange() override;

protected:
    VLFolderItem() = default;

    void init() override;
    // The node's part of an old library's archive: "identifier", when not empty.
    void decodeValues(VLKeyedUnarchiver &coder) override;

private:
    QString m_identifier;
    std::weak_ptr<VLFolder> m_parentFolder;
};
