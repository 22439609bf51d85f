#include "VLFolder.h"

#include "model/VLFeed.h"
#include "model/VLFileManager.h"
#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "publishing/VLPublishManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

const QString VLFolder::FolderItemType = QStringLiteral("VLFolder");
const QString VLFolder::NameKey = QStringLiteral("name");
const QString VLFolder::IsExpandedKey = QStringLiteral("isExpanded");
const QString VLFolder::ItemsKey = QStringLiteral("items");

namespace {

// Compares clean paths: a stored name may only make a path that leaves its folder through "..".
bool isSameOrBelow(const QString &path, const QString &folder)
{
    const QString cleanPath = QDir::cleanPath(path);
    const QString cleanFolder = QDir::cleanPath(folder);
    return cleanPath == cleanFolder || cleanPath.startsWith(cleanFolder + u'/');
}

// Where the path would really lie: its folder with every link resolved, then its own name, which is left
// alone since a link there is itself the item that is moved. Empty when the folder does not exist.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + u'/' + info.fileName();
}

VLError outsideTreeError(const QString &path)
{
    return VLError::fromErrno(EXDEV,
                              QStringLiteral("\"%1\" lies outside the library's folder tree.").arg(path));
}

// Whether an item at the path stays inside the tree whose root directory is given, also through links
// that synced data may have put on the way. A path whose folder is missing cannot be made or moved to.
bool staysInTree(const QString &path, const QString &rootPath, VLError *error)
{
    const QString root = QFileInfo(rootPath).canonicalFilePath();
    const QString resolved = resolvedPath(path);
    if (isSameOrBelow(path, rootPath) &&
        (root.isEmpty() || resolved.isEmpty() || isSameOrBelow(resolved, root)))
        return true;
    VLError::set(error, outsideTreeError(path));
    return false;
}

VLError invalidNameError(const QString &name)
{
    return VLError::fromErrno(
        EINVAL,
        QStringLiteral("\"%1\" cannot name a folder or file: a name is one path component.").arg(name));
}

// Makes only the last component: a missing parent directory is a failure, not something to make.
bool createDirectoryAtPath(const QString &path, VLError *error)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return true;
    VLError::set(
        error, VLError::fromErrno(errno, QStringLiteral("The folder \"%1\" couldn't be created.").arg(path)));
    return false;
}

} // namespace

bool VLFolder::itemExistsAtPath(const QString &path)
{
    struct stat status
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

QString VLFolder::pboardType()
{
    return QStringLiteral("VLFolderPboardType");
}

QIcon VLFolder::iconImage() const
{
    return QIcon::fromTheme(QStringLiteral("folder"));
}

void VLFolder::setName(const QString &name)
{
    if (name.isEmpty() || name == m_name)
        return;
    if (!isValidFileName(name)) {
        VLLog::log("Ignoring the folder name %@: %@", name, invalidNameError(name));
        return;
    }

    registerUndo([oldName = m_name](VLFolder &self) { self.setName(oldName); });
    if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
        undoManager->setActionName(QCoreApplication::translate("VLFolder", "Rename Folder"));

    const std::shared_ptr<VLFolder> parent = parentFolder();
    const QString newPath = parentDirectoryPath() + u'/' + name;
    VLError error;
    if (!m_name.isEmpty()) {
        const QString currentPath = absoluteFilename();
        // Another computer's rename arrives twice: in the library data and, through the sync tool, on
        // disk. Renaming again would fail and keep the old name, which the next save would write back.
        const bool renamedElsewhere =
            isBeingUpdated() && !itemExistsAtPath(currentPath) && itemExistsAtPath(newPath);
        if (renamedElsewhere || (parent ? parent->moveItemIntoFolder(currentPath, name, &error)
                                        : VLFileManager::moveItemAtPath(currentPath, newPath, &error)))
            m_name = name;
        else
            VLLog::log("An error occurred moving folder from path %@ to path %@: %@", currentPath, newPath,
                       error);
    } else {
        m_name = name;
        if (!itemExistsAtPath(newPath)) {
            const bool inTree = !parent || staysInTree(newPath, treeRootPath(), &error);
            if (!inTree || !createDirectoryAtPath(newPath, &error))
                VLLog::log("An error occurred creating folder at path %@: %@", newPath, error);
        }
    }

    dataDidChange();
    VLNotificationCenter::defaultCenter().postNotification(VLFolderNameDidChangeNotification, this);
}

void VLFolder::setParentFolder(const std::shared_ptr<VLFolder> &folder)
{
    const std::shared_ptr<VLFolder> parent = parentFolder();
    if (folder == parent)
        return;
    registerUndo([parent](VLFolder &self) { self.setParentFolder(parent); });
    // A first placement has nothing to move; nor has undoing one, which leaves the directory where it is.
    if (!parent || !folder) {
        VLFolderItem::setParentFolder(folder);
        return;
    }
    const QString currentPath = absoluteFilename();
    VLError error;
    if (folder->moveItemIntoFolder(currentPath, m_name, &error))
        VLFolderItem::setParentFolder(folder);
    else
        VLLog::log("An error occurred moving the folder from %@ to %@: %@", currentPath,
                   folder->pathOfItemNamed(m_name), error);
}

QString VLFolder::absoluteFilename()
{
    if (m_name.isEmpty())
        m_name = QStringLiteral("Untitled");
    return parentDirectoryPath() + u'/' + m_name;
}

bool VLFolder::folderExists()
{
    return QFileInfo::exists(absoluteFilename());
}

QString VLFolder::pathOfItemNamed(const QString &name)
{
    return absoluteFilename() + u'/' + name;
}

bool VLFolder::moveItemIntoFolder(const QString &sourcePath, const QString &name, VLError *error)
{
    if (!isValidFileName(name)) {
        VLError::set(error, invalidNameError(name));
        return false;
    }
    // The source is a path the tree made from its own names; one made from a stored name that leaves the
    // tree would pull an outside file in.
    const QString rootPath = treeRootPath();
    if (!isSameOrBelow(sourcePath, rootPath)) {
        VLError::set(error, outsideTreeError(sourcePath));
        return false;
    }
    const QString destination = pathOfItemNamed(name);
    return staysInTree(destination, rootPath, error) &&
           VLFileManager::moveItemAtPath(sourcePath, destination, error);
}

QString VLFolder::parentDirectoryPath() const
{
    const std::shared_ptr<VLFolder> parent = parentFolder();
    return parent ? parent->absoluteFilename() : VLLibraryManager::sharedManager().libraryFolderPath();
}

QString VLFolder::treeRootPath()
{
    VLFolder *root = this;
    while (const std::shared_ptr<VLFolder> parent = root->parentFolder())
        root = parent.get();
    return root->absoluteFilename();
}

void VLFolder::insertObjectInItemsAtIndex(const std::shared_ptr<VLFolderItem> &item, qsizetype index)
{
    m_items.insert(index, item);
    item->setParentFolder(std::static_pointer_cast<VLFolder>(shared_from_this()));
    dataDidChange();
}

void VLFolder::removeObjectFromItemsAtIndex(qsizetype index)
{
    m_items.removeAt(index);
    dataDidChange();
}

void VLFolder::addFolder(const std::shared_ptr<VLFolder> &folder)
{
    registerUndo([folder](VLFolder &self) { self.removeFolder(folder); });
    insertObjectInItemsAtIndex(folder, m_items.size());
}

void VLFolder::removeFolder(const std::shared_ptr<VLFolder> &folder)
{
    // Feeds that left the library must not be published by what was queued or scheduled for them.
    if (takeOutItem(folder)) {
        for (const std::shared_ptr<VLFeed> &feed : folder->allFeeds())
            VLPublishManager::sharedManager().cancelJobsForFeed(feed);
    }
}

void VLFolder::addFeed(const std::shared_ptr<VLFeed> &feed)
{
    registerUndo([feed](VLFolder &self) { self.removeFeed(feed); });
    insertObjectInItemsAtIndex(feed, m_items.size());
    // Like every save, only into a loaded library that may be written: a library being rebuilt writes its
    // feeds' folders in full once the tree is complete.
    const VLLibraryManager &manager = VLLibraryManager::sharedManager();
    const QUrl libraryFolder = feed->libraryFileURL();
    if (manager.isLibraryLoaded() && !manager.isReadOnly() && !libraryFolder.isEmpty() &&
        !QFileInfo::exists(libraryFolder.toLocalFile()))
        feed->saveInLibrary(nullptr);
}

void VLFolder::removeFeed(const std::shared_ptr<VLFeed> &feed)
{
    if (takeOutItem(feed))
        VLPublishManager::sharedManager().cancelJobsForFeed(feed);
}

bool VLFolder::takeOutItem(const std::shared_ptr<VLFolderItem> &item)
{
    const qsizetype index = m_items.indexOf(item);
    if (index < 0)
        return false;
    registerUndo([item](VLFolder &self) {
        if (auto folder = std::dynamic_pointer_cast<VLFolder>(item))
            self.addFolder(folder);
        else if (auto feed = std::dynamic_pointer_cast<VLFeed>(item))
            self.addFeed(feed);
    });
    removeObjectFromItemsAtIndex(index);
    return true;
}

bool VLFolder::moveItemToIndex(const std::shared_ptr<VLFolderItem> &item, qsizetype index)
{
    const std::shared_ptr<VLFolder> oldParent = item->parentFolder();
    const qsizetype oldIndex = oldParent ? oldParent->m_items.indexOf(item) : -1;
    if (oldIndex < 0)
        return false;
    const auto self = std::static_pointer_cast<VLFolder>(shared_from_this());
    oldParent->removeObjectFromItemsAtIndex(oldIndex);
    index = std::clamp<qsizetype>(index, 0, m_items.size());
    insertObjectInItemsAtIndex(item, index);
    if (item->parentFolder() != self) {
        // The file or directory could not move: the node goes back to where its file is.
        removeObjectFromItemsAtIndex(m_items.indexOf(item));
        oldParent->m_items.insert(oldIndex, item);
        oldParent->dataDidChange();
        return false;
    }
    registerUndo([item, oldParent, oldIndex](VLFolder &) { oldParent->moveItemToIndex(item, oldIndex); });
    return true;
}

bool VLFolder::containsSubfolder(const VLFolder &folder) const
{
    if (&folder == this)
        return true;
    for (const auto &item : m_items) {
        if (const auto *subfolder = dynamic_cast<const VLFolder *>(item.get());
            subfolder && subfolder->containsSubfolder(folder))
            return true;
    }
    return false;
}

QList<std::shared_ptr<VLFeed>> VLFolder::allFeeds() const
{
    QList<std::shared_ptr<VLFeed>> feeds;
    collectFeeds(feeds);
    return feeds;
}

void VLFolder::collectFeeds(QList<std::shared_ptr<VLFeed>> &feeds) const
{
    // Over a snapshot, so that a caller changing the tree meanwhile cannot disturb the walk.
    const QList<std::shared_ptr<VLFolderItem>> items = m_items;
    for (const auto &item : items) {
        if (const auto folder = std::dynamic_pointer_cast<VLFolder>(item))
            folder->collectFeeds(feeds);
        else if (auto feed = std::dynamic_pointer_cast<VLFeed>(item))
            feeds.append(std::move(feed));
    }
}

QList<std::shared_ptr<VLFolder>> VLFolder::allFolders() const
{
    QList<std::shared_ptr<VLFolder>> folders;
    collectFolders(folders);
    return folders;
}

void VLFolder::collectFolders(QList<std::shared_ptr<VLFolder>> &folders) const
{
    for (const auto &item : m_items) {
        if (auto folder = std::dynamic_pointer_cast<VLFolder>(item)) {
            folders.append(folder);
            folder->collectFolders(folders);
        }
    }
}

std::shared_ptr<VLFolder> VLFolder::folderWithIdentifier(const QString &identifier) const
{
    for (auto &folder : allFolders()) {
        if (folder->libraryObjectIdentifier() == identifier)
            return folder;
    }
    return nullptr;
}

std::shared_ptr<VLFeed> VLFolder::feedWithIdentifier(const QString &identifier) const
{
    for (auto &feed : allFeeds()) {
        if (feed->libraryObjectIdentifier() == identifier)
            return feed;
    }
    return nullptr;
}

QVariantMap VLFolder::propertyListRepresentation() const
{
    QVariantMap dictionary = VLFolderItem::propertyListRepresentation();
    dictionary.insert(FolderItemTypeKey, FolderItemType);
    QVariantList items;
    items.reserve(m_items.size());
    for (const auto &item : m_items)
        items.append(item->propertyListRepresentation());
    dictionary.insert(ItemsKey, items);
    return dictionary;
}

void VLFolder::registerUndo(std::function<void(VLFolder &)> inverse)
{
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    if (!undoManager)
        return;
    undoManager->registerUndo([weakSelf = weak_from_this(), inverse = std::move(inverse)] {
        if (const auto self = weakSelf.lock())
            inverse(static_cast<VLFolder &>(*self));
    });
}

const VLPropertyKeyTable &VLFolder::propertyKeys() const
{
    static const VLPropertyKeyTable table(
        &baseKeyTable(), {
                             VLPropertyKey{
                                 NameKey,
                                 VLValueType::String,
                                 [](const VLLibraryObject &object) {
                                     const QString &name = static_cast<const VLFolder &>(object).m_name;
                                     return name.isEmpty() ? VLPropertyKeyDetail::storedValue(QString())
                                                           : QVariant(name);
                                 },
                                 // Through the rename: a first naming makes the directory, another name moves
                                 // it, and a node without a name leaves the folder as it is.
                                 [](VLLibraryObject &object, const QVariant &value) {
                                     static_cast<VLFolder &>(object).setName(value.toString());
                                 },
                             },
                             vlProperty(IsExpandedKey, &VLFolder::isExpanded, &VLFolder::setIsExpanded),
                         });
    return table;
}
