// VLFeed's files: the feed file in the library tree (or the link there), moving it between folders,
// loading it, and the feed's library folder.

#include "VLFeed.h"

#include "feedxml/VLFeedXMLFileManager.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFileManager.h"
#include "model/VLFolder.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "platform/VLLog.h"

#include <QFileInfo>

#include <cerrno>

namespace {

QUrl entryURL(const QString &folder, const QString &name)
{
    return QUrl::fromLocalFile(folder + u'/' + name);
}

VLError noLibraryFolderError()
{
    return VLError::fromErrno(ENOENT, QStringLiteral("The feed has no library folder."));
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
    const QString path = velmorAbsoluteFilename();
    return !path.isEmpty() && VLFileManager::isAliasAtURL(QUrl::fromLocalFile(path));
}

QString VLFeed::aliasAbsoluteFilename() const
{
    const QString path = velmorAbsoluteFilename();
    if (path.isEmpty())
        return path;
    VLError error;
    const QUrl original = VLFileManager::originalURLForAliasAtURL(QUrl::fromLocalFile(path), &error);
    if (original.isEmpty()) {
        VLLog::log("Error getting original path of %@: %@", path, error);
        return path;
    }
    return original.toLocalFile();
}

QString VLFeed::absoluteFilename() const
{
    return isAlias() ? aliasAbsoluteFilename() : velmorAbsoluteFilename();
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

bool VLFeed::loadData(VLError *error)
{
    if (m_isLoaded)
        return true;
    const QString path = absoluteFilename();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        VLLog::log("Couldn't load the feed \"%@\" because the original file is missing: %@", m_title, path);
        VLError::set(error,
                     VLError::withDescription(ErrorDomain, OriginalFileMissingError,
                                              QStringLiteral("The original file is missing: %1").arg(path)));
        return false;
    }
    if (!m_feedXMLFileManager)
        makeFeedXMLFileManager();
    m_isLoaded = m_feedXMLFileManager->loadFeed(error);
    return m_isLoaded;
}

QUrl VLFeed::libraryFileURL() const
{
    if (!VLString::isUUIDString(libraryObjectIdentifier()))
        return {};
    return QUrl::fromLocalFile(VLLibraryManager::sharedManager().feedDataFolderPath() + u'/' +
                               libraryObjectIdentifier() + u'.' + LibraryFolderExtension);
}

bool VLFeed::writeToURL(const QUrl &url, VLError *error)
{
    const QString folder = url.toLocalFile();
    if (folder.isEmpty()) {
        VLError::set(error, noLibraryFolderError());
        return false;
    }
    return VLFileManager::createDirectoryAtPath(folder, error) &&
           m_feedAttributes->writeToURL(entryURL(folder, FeedAttributesFilename), error) &&
           m_iTunesAttributes->writeToURL(entryURL(folder, VLiTunesChannelAttributes::LibraryFilename),
                                          error);
}

bool VLFeed::readFromURL(const QUrl &url, VLError *error)
{
    const QString folder = url.toLocalFile();
    if (folder.isEmpty()) {
        VLError::set(error, noLibraryFolderError());
        return false;
    }
    setIsBeingUpdated(true);
    // A file that cannot be read leaves the object the feed has; only a feed left without one fails.
    const QUrl recordURL = entryURL(folder, FeedAttributesFilename);
    if (m_feedAttributes)
        m_feedAttributes->readFromURL(recordURL, error);
    else
        setFeedAttributes(VLLibraryObject::initWithFileAtURL<VLFeedAttributes>(recordURL, error));
    const QUrl iTunesURL = entryURL(folder, VLiTunesChannelAttributes::LibraryFilename);
    if (m_feedAttributes) {
        if (m_iTunesAttributes)
            m_iTunesAttributes->readFromURL(iTunesURL, error);
        else
            setITunesAttributes(
                VLLibraryObject::initWithFileAtURL<VLiTunesChannelAttributes>(iTunesURL, error));
    }
    if (!m_feedAttributes || !m_iTunesAttributes) {
        setIsBeingUpdated(false);
        return false;
    }
    const QDateTime modified = QFileInfo(folder).lastModified();
    if (modified.isValid())
        setDateLibraryFileLastChanged(modified.toUTC());
    setIsBeingUpdated(false);
    // The manager follows the feed's file name itself: one made when the feed was placed still serves.
    if (!m_feedXMLFileManager)
        makeFeedXMLFileManager();
    return true;
}
