#pragma once

#include "model/VLLibraryObject.h"
#include "model/VLPropertyListKeeping.h"

#include <QString>

#include <memory>

class VLFolder;

// A node of the library's folder tree: a folder or a feed. The whole tree is stored inside the library
// data file, so a change of a node queues that file for saving, never a file of the node's own.
// Main thread only.
class VLFolderItem : public VLPropertyListKeeping<VLLibraryObject>
{
public:
    static const QString FolderItemTypeKey;
    static const QString IdentifierKey;

    // A UUID string made with the node; apart from libraryObjectIdentifier.
    const QString &identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }

    // The folder whose items hold the node; none for the root and for a node never placed. A node taken
    // out of a folder keeps pointing at it until it is placed elsewhere.
    std::shared_ptr<VLFolder> parentFolder() const { return m_parentFolder.lock(); }
    virtual void setParentFolder(const std::shared_ptr<VLFolder> &folder);

    // The name shown in the sidebar; none in the base.
    virtual QString name() const;
    // Does nothing in the base.
    virtual void setName(const QString &name);

    // Queues the library data file, which holds the tree, unless the node is being updated.
    void dataDidChange() override;

protected:
    VLFolderItem() = default;

    void init() override;

private:
    QString m_identifier;
    std::weak_ptr<VLFolder> m_parentFolder;
};
