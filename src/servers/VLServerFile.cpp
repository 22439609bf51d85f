/*
 * Builds the tree of entries that stands for a server's folders, and derives each entry's path
 * from it. Both factories fill a new object and hang it below its parent; setFiles later gives a
 * folder its listing and makes itself the parent of those entries. Ownership runs downwards only:
 * a folder holds its entries strongly, while an entry keeps a weak pointer and a copy of the
 * folder's path.
 */
#include "VLServerFile.h"

#include "model/VLStringFileNames.h"
#include "servers/VLServer.h"
#include "servers/VLServerConnection.h"

std::shared_ptr<VLServerFile> VLServerFile::fileWithListingEntry(const QVariantMap &entry,
                                                                 const std::shared_ptr<VLServer> &server,
                                                                 const std::shared_ptr<VLServerFile> &parent)
{
    std::shared_ptr<VLServerFile> file(new VLServerFile);
    // A key missing from the entry yields an invalid QVariant, so its field becomes an empty
    // string, 0 or an invalid date.
    file->m_filename = entry.value(VLRemoteFile::FilenameKey).toString();
    file->m_fileSize = entry.value(VLRemoteFile::FileSizeKey).toLongLong();
    file->m_dateModified = entry.value(VLRemoteFile::DateModifiedKey).toDateTime();
    file->m_fileType = entry.value(VLRemoteFile::FileTypeKey).toString();
    file->m_linkDestination = entry.value(VLRemoteFile::LinkDestinationKey).toString();
    file->m_server = server;
    file->setParent(parent);
    return file;
}

std::shared_ptr<VLServerFile> VLServerFile::folderWithFilename(const QString &filename,
                                                               const std::shared_ptr<VLServer> &server,
                                                               const std::shared_ptr<VLServerFile> &parent)
{
    std::shared_ptr<VLServerFile> folder(new VLServerFile);
    folder->m_filename = filename;
    folder->m_fileType = VLRemoteFile::FileTypeDirectory;
    folder->m_server = server;
    folder->setParent(parent);
    return folder;
}

bool VLServerFile::isListableFilename(const QString &filename)
{
    return !filename.isEmpty() && !filename.startsWith(u'.') && !filename.contains(u'/') &&
           !filename.contains(QChar(u'\0'));
}

void VLServerFile::setParent(const std::shared_ptr<VLServerFile> &parent)
{
    m_parent = parent;
    // Stays true after the weak pointer expires, so path() goes on using the copied folder path
    // once the folder is released.
    m_hasParent = parent != nullptr;
    m_parentPath = parent ? parent->path() : QString();
}

bool VLServerFile::isDirectory() const
{
    return m_fileType == VLRemoteFile::FileTypeDirectory;
}

bool VLServerFile::isLink() const
{
    return m_fileType == VLRemoteFile::FileTypeSymbolicLink;
}

QString VLServerFile::path() const
{
    if (m_hasParent) {
        const QString &name = isLink() && !m_linkDestination.isEmpty() ? m_linkDestination : m_filename;
        return VLString::stringByAppendingPathComponents(m_parentPath, {name});
    }
    // Top of a chain: no name and "/" both give "/", while "www" gives "/www".
    if (m_filename.isEmpty())
        return QStringLiteral("/");
    return m_filename.startsWith(u'/') ? m_filename : QStringLiteral("/%1").arg(m_filename);
}

QString VLServerFile::serverScheme() const
{
    // The -1 keeps a null server from being dereferenced.
    switch (m_server ? m_server->protocol() : -1) {
    case VLServerProtocolFTP:
        return QStringLiteral("ftp");
    case VLServerProtocolSFTP:
        return QStringLiteral("sftp");
    case VLServerProtocolFTPOverTLS:
        return QStringLiteral("ftps");
    case VLServerProtocolMobileMe:
        return QStringLiteral("http");
    default:
        return {};
    }
}

void VLServerFile::setFiles(const QList<std::shared_ptr<VLServerFile>> &files)
{
    m_files = files;
    // Needs a shared_ptr to own this folder already, which both factories ensure.
    const std::shared_ptr<VLServerFile> self = shared_from_this();
    for (const auto &file : m_files)
        file->setParent(self);
    // Set for an empty list too, which tells an empty folder from one not yet listed.
    m_filesRetrieved = true;
}

std::shared_ptr<VLServerFile> VLServerFile::fileWithFilename(const QString &filename) const
{
    for (const auto &file : m_files) {
        if (file->m_filename == filename)
            return file;
    }
    return nullptr;
}
