/*
 * Gives tree nodes their shared defaults: a fresh identifier at init, and parent changes that
 * reach the open library through dataDidChange.
 */
#include "VLFolderItem.h"

#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"

const QString VLFolderItem::FolderItemTypeKey = QStringLiteral("folderItemType");
const QString VLFolderItem::IdentifierKey = QStringLiteral("identifier");

bool VLFolderItem::isValidFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(QChar(0));
}

void VLFolderItem::init()
{
    VLLibraryObject::init();
    m_identifier = VLString::UUIDString();
}

void VLFolderItem::setParentFolder(const std::shared_ptr<VLFolder> &folder)
{
    // Held weakly, because the parent's items already own the node and a strong link back would
    // keep both alive forever.
    m_parentFolder = folder;
    dataDidChange();
}

QIcon VLFolderItem::iconImage() const
{
    return {};
}

QString VLFolderItem::name() const
{
    return {};
}

void VLFolderItem::setName(const QString &) {}

void VLFolderItem::dataDidChange()
{
    // Archive decoding sets this flag around setParentFolder, so linking loaded nodes queues no
    // save.
    if (isBeingUpdated())
        return;
    if (const auto &library = VLLibraryManager::sharedManager().library())
        library->dataDidChange();
}
