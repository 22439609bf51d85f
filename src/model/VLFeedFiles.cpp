// VLFeed's file in the library tree (or the link there) and moving it between folders.

#include "VLFeed.h"

#include "feedxml/VLFeedXMLFileManager.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFileManager.h"
#include "model/VLFolder.h"
#include "platform/VLLog.h"

#include <QFileInfo>

namespace {

bool isAliasPath(const QString &path)
{
    return !path.isEmpty() && VLFileManager::isAliasAtURL(QUrl::fromLocalFile(path));
}

// The file the alias at the path stands for; the path itself when the alias cannot be resolved.
QString originalPathOfAlias(const QString &path)
{
    VLError error;
    const QUrl original = VLFileManager::originalURLForAliasAtURL(QUrl::fromLocalFile(path), &error);
    if (original.isEmpty()) {
        VLLog::log("Error getting original path of %@: %@", path, error);
        return path;
    }
    return original.toLocalFile();
}

} // namespace

QString VLFeed::filename() const
{
    return m_feedAttributes->filename();
}

void VLFeed::setFilename(const QString &filename)
{
    m_feedAttributes->setFilename(filename);
}

void VLFeed::setFilenameWithoutRename(const QString &filename)
{
    m_feedAttributes->setFilenameWithoutRename(filename);
}

QString VLFeed::velmorAbsoluteFilename() const
{
    const std::shared_ptr<VLFolder> parent = parentFolder();
    const QString name = filename();
    // A file name from another computer's data may only name an entry of the folder's own directory.
    if (!parent || !isValidFileName(name))
        return {};
    return parent->absoluteFilename() + u'/' + name;
}

bool VLFeed::isAlias() const
{
    return isAliasPath(velmorAbsoluteFilename());
}

QString VLFeed::aliasAbsoluteFilename() const
{
    const QString path = velmorAbsoluteFilename();
    return path.isEmpty() ? path : originalPathOfAlias(path);
}

QString VLFeed::absoluteFilename() const
{
    // The path through the folders is worked out once.
    const QString path = velmorAbsoluteFilename();
    return isAliasPath(path) ? originalPathOfAlias(path) : path;
}

bool VLFeed::fileExists() const
{
    if (!parentFolder() || filename().isEmpty())
        return false;
    const QString path = absoluteFilename();
    return !path.isEmpty() && QFileInfo::exists(path);
}

QUrl VLFeed::feedFileURL() const
{
    const QString path = absoluteFilename();
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

void VLFeed::setParentFolder(const std::shared_ptr<VLFolder> &folder)
{
    const std::shared_ptr<VLFolder> current = parentFolder();
    if (folder == current)
        return;
    registerUndo([current](VLFeed &feed) { feed.setParentFolder(current); }, nullptr);

    if (!current) {
        VLFolderItem::setParentFolder(folder);
        if (!m_feedXMLFileManager && !filename().isEmpty())
            makeFeedXMLFileManager();
        return;
    }
    // Without a destination folder (undoing a first placement), or without a file in the tree, there is
    // nothing to move: only the link to the folder changes.
    const QString source = velmorAbsoluteFilename();
    if (!folder || source.isEmpty()) {
        VLFolderItem::setParentFolder(folder);
        return;
    }
    const QString destination = folder->pathOfItemNamed(filename());
    VLError error;
    // The file in the tree moves, never what it links to, and never out of the tree through a linked
    // folder.
    if (folder->moveItemIntoFolder(source, filename(), &error))
        VLFolderItem::setParentFolder(folder);
    else
        VLLog::log("An error occurred moving the feed from %@ to %@: %@", absoluteFilename(), destination,
                   error);
}
