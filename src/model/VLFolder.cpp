#include "VLFolder.h"

#include "model/VLFeed.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

const QString VLFolder::FolderItemType = QStringLiteral("VLFolder");

namespace {

const QString NameKey = QStringLiteral("name");
const QString ItemsKey = QStringLiteral("items");

// Moves a directory without ever replacing what is at the destination, as a rename in the sidebar must not
// swallow an existing folder of the new name.
bool moveItemAtPath(const QString &from, const QString &to, VLError *error)
{
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                    QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0)
        return true;
    VLError::set(error, VLError::fromErrno(
                            errno, QStringLiteral("\"%1\" couldn't be moved to \"%2\".").arg(from, to)));
    return false;
}

bool createDirectoryAtPath(const QString &path, VLError *error)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return true;
    VLError::set(
        error, VLError::fromErrno(errno, QStringLiteral("The folder \"%1\" couldn't be created.").arg(path)));
    return false;
}

} // namespace

void VLFolder::setName(const QString &name)
{
    if (name.isEmpty() || name == m_name)
        return;

    if (VLUndoManager *undoManager = VLLibraryManager::undoManager()) {
        undoManager->registerUndo([weakSelf = weak_from_this(), oldName = m_name] {
            if (const auto self = weakSelf.lock())
                static_cast<VLFolder &>(*self).setName(oldName);
        });
        undoManager->setActionName(QCoreApplication::translate("VLFolder", "Rename Folder"));
    }

    const std::shared_ptr<VLFolder> parent = parentFolder();
    const QString newPath =
        (parent ? parent->absoluteFilename() : VLLibraryManager::sharedManager().libraryFolderPath()) + u'/' +
        name;
    VLError error;
    if (!m_name.isEmpty()) {
        const QString currentPath = absoluteFilename();
        if (moveItemAtPath(currentPath, newPath, &error))
            m_name = name;
        else
            VLLog::log("An error occurred moving folder from path %@ to path %@: %@", currentPath, newPath,
                       error);
    } else {
        m_name = name;
        if (!QFileInfo::exists(newPath) && !createDirectoryAtPath(newPath, &error))
            VLLog::log("An error occurred creating folder at path %@: %@", newPath, error);
    }

    dataDidChange();
    VLNotificationCenter::defaultCenter().postNotification(VLFolderNameDidChangeNotification, this);
}

QString VLFolder::absoluteFilename()
{
    if (m_name.isEmpty())
        m_name = QStringLiteral("Untitled");
    const std::shared_ptr<VLFolder> parent = parentFolder();
    return (parent ? parent->absoluteFilename() : VLLibraryManager::sharedManager().libraryFolderPath()) +
           u'/' + m_name;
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
    const qsizetype index = m_items.indexOf(folder);
    if (index < 0)
        return;
    registerUndo([folder](VLFolder &self) { self.addFolder(folder); });
    removeObjectFromItemsAtIndex(index);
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
    const qsizetype index = m_items.indexOf(feed);
    if (index < 0)
        return;
    registerUndo([feed](VLFolder &self) { self.addFeed(feed); });
    removeObjectFromItemsAtIndex(index);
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

void VLFolder::setValuesFromPropertyListRepresentation(const QVariantMap &dictionary)
{
    VLFolderItem::setValuesFromPropertyListRepresentation(dictionary);

    const auto self = std::static_pointer_cast<VLFolder>(shared_from_this());
    QList<std::shared_ptr<VLFolderItem>> items;
    for (const QVariant &element : dictionary.value(ItemsKey).toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap node = element.toMap();
        const QString type = node.value(FolderItemTypeKey).toString();
        std::shared_ptr<VLFolderItem> item;
        if (type == FolderItemType)
            item = VLLibraryObject::initWithPropertyListRepresentation<VLFolder>(node);
        else if (type == VLFeed::FolderItemType)
            item = feedFromNode(node);
        if (!item)
            continue;
        item->setParentFolder(self);
        items.append(std::move(item));
    }
    m_items = std::move(items);
    dataDidChange();
}

std::shared_ptr<VLFeed> VLFolder::feedFromNode(const QVariantMap &node)
{
    auto feed = VLLibraryObject::initWithPropertyListRepresentation<VLFeed>(node);
    // The identifier names the feed's library folder: one from another computer must not name a path.
    if (!VLString::isUUIDString(feed->libraryObjectIdentifier())) {
        VLLog::log("Skipping feed with malformed identifier: %@", feed->libraryObjectIdentifier());
        return nullptr;
    }
    VLError error;
    if (!feed->readFromURL(feed->libraryFileURL(), &error))
        VLLog::log("Error reading feed: %@", error);
    return feed;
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
        &baseKeyTable(),
        {
            VLPropertyKey{
                NameKey,
                VLValueType::String,
                [](const VLLibraryObject &object) {
                    return VLPropertyKeyDetail::storedValue(static_cast<const VLFolder &>(object).m_name);
                },
                // Reading never clears a name: a node without one leaves the folder as it is.
                [](VLLibraryObject &object, const QVariant &value) {
                    if (!value.toString().isEmpty())
                        static_cast<VLFolder &>(object).m_name = value.toString();
                },
            },
            vlProperty("isExpanded", &VLFolder::isExpanded, &VLFolder::setIsExpanded),
        });
    return table;
}
