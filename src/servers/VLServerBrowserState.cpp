/*
 * Moves through a server's folders by keeping the current folder, its parent chain and the history
 * in step with each other. After beginWithServer, setCurrentFolder enters a folder and answers
 * whether it needs a listing; didRetrieveFileList then stores the listing and rebuilds the chain
 * from the path. Folders are looked up by shared pointer, not by path, so a rebuild has to swap
 * its new folder object into the history. The checks that confine the browser go through
 * siteRootPath, which depends on the server's path, the home directory and
 * canBrowseBelowServerPath.
 */
#include "VLServerBrowserState.h"

#include "model/VLStringFileNames.h"
#include "servers/VLServer.h"
#include "servers/VLServerFile.h"

#include <QCoreApplication>

namespace {

// A path without its trailing "/" (the root stays "/").
QString browserPathWithoutTrailingSlash(QString path)
{
    // Repeated slashes go too: "/var/www//" becomes "/var/www". The size test keeps "/" from
    // turning into an empty path.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

// The caller's can... settings survive a new browse. The home directory does not, so a relative
// server path has no full site root until setConnectionHomeDirectory is called again.
void VLServerBrowserState::beginWithServer(const std::shared_ptr<VLServer> &server)
{
    m_server = server;
    m_hasConnection = false;
    m_homeDirectory.clear();
    m_currentFolder.reset();
    m_parentFolders.clear();
    m_history.clear();
}

QString VLServerBrowserState::startPathForInitialPath(const QString &initialPath) const
{
    // With a server path of "/var/www", the initial path "blog" starts the browse at
    // "/var/www/blog". Without a server path the initial path is used unchanged.
    if (!canBrowseBelowServerPath && m_server && !m_server->path().isEmpty())
        return VLString::stringByAppendingPathComponents(m_server->path(), {initialPath});
    return initialPath;
}

QString VLServerBrowserState::siteRootPath() const
{
    if (canBrowseBelowServerPath || !m_server)
        return m_homeDirectory;
    const QString serverPath = m_server->path();
    if (serverPath.startsWith(u'/'))
        return serverPath;
    // A relative server path counts from the home directory: "public_html" under "/home/site"
    // gives "/home/site/public_html".
    return VLString::stringByAppendingPathComponents(m_homeDirectory, {serverPath});
}

bool VLServerBrowserState::isPathWithinSiteRoot(const QString &path) const
{
    const QString root = browserPathWithoutTrailingSlash(siteRootPath());
    const QString candidate = browserPathWithoutTrailingSlash(path);
    // An empty root, as before the home directory is known, confines nothing, and neither does
    // "/".
    if (root.isEmpty() || root == u"/")
        return true;
    return candidate == root || candidate.startsWith(root + u'/');
}

bool VLServerBrowserState::setCurrentFolder(const std::shared_ptr<VLServerFile> &folder)
{
    if (!folder || folder == m_currentFolder)
        return false;
    // Must run before m_currentFolder changes, because the history is cut at the folder being
    // left.
    addFolderToHistory(folder);
    m_currentFolder = folder;
    keepParentFoldersInStep();
    return !folder->filesRetrieved();
}

// No folder at all passes as valid; the error is set only on a refusal.
bool VLServerBrowserState::validateCurrentFolder(const std::shared_ptr<VLServerFile> &folder, VLError *error) const
{
    if (canBrowseBelowServerPath || !folder || isPathWithinSiteRoot(folder->path()))
        return true;
    VLError::set(error, VLError::withDescription(
                            ErrorDomain, 0,
                            QCoreApplication::translate("VLServerBrowserController",
                                                        "You cannot navigate above the web site's root folder.")));
    return false;
}

// Going up to a folder already in the chain drops the deeper ones before it: [c, b, a] becomes [b,
// a] when b is entered. A folder not in the chain is put in front as the new deepest one.
void VLServerBrowserState::keepParentFoldersInStep()
{
    const qsizetype index = m_parentFolders.indexOf(m_currentFolder);
    if (index < 0)
        m_parentFolders.prepend(m_currentFolder);
    else
        m_parentFolders.remove(0, index);
}

void VLServerBrowserState::rebuildParentFoldersForPath(const QString &path)
{
    const QString fullPath = path.isEmpty() ? QStringLiteral("/") : path;
    QStringList components = fullPath.split(u'/', Qt::SkipEmptyParts);
    // The split discards the leading slash, so the root is added back as its own folder: "/a/b"
    // gives "/", "a", "b" and the chain [b, a, /].
    if (fullPath.startsWith(u'/'))
        components.prepend(QStringLiteral("/"));

    QList<std::shared_ptr<VLServerFile>> chain;
    std::shared_ptr<VLServerFile> previous;
    for (const QString &component : components) {
        auto folder = VLServerFile::folderWithFilename(component, m_server, previous);
        // Only the first folder of the path, the one without a predecessor, shows the server's
        // root name.
        if (!previous && m_server)
            folder->setDisplayName(m_server->rootPathDisplayName());
        chain.prepend(folder);
        previous = folder;
    }
    m_parentFolders = chain;
    const std::shared_ptr<VLServerFile> deepest = chain.isEmpty() ? nullptr : chain.first();
    if (!deepest)
        return;
    if (m_currentFolder) {
        if (m_currentFolder->filesRetrieved())
            deepest->setFiles(m_currentFolder->files());
        // Replacing the entry in place keeps the steps back and forward: with b current, [c, b, a]
        // becomes [c, new b, a]. A current folder missing from the history has no place to reuse,
        // so the new one is added instead.
        const qsizetype index = indexInHistory(m_currentFolder);
        if (index >= 0)
            m_history[index] = deepest;
        else
            addFolderToHistory(deepest);
    }
    m_currentFolder = deepest;
}

qsizetype VLServerBrowserState::didRetrieveFileList(const VLRemoteFileList &list, const QString &path)
{
    QList<std::shared_ptr<VLServerFile>> files;
    files.reserve(list.size());
    for (const QVariantMap &entry : list) {
        if (VLServerFile::isListableFilename(entry.value(VLRemoteFile::FilenameKey).toString()))
            files.append(VLServerFile::fileWithListingEntry(entry, m_server, m_currentFolder));
    }
    // The first listing of a browse arrives without a current folder. This one only holds the
    // entries until the rebuild below hands them to the chain's deepest folder.
    if (!m_currentFolder)
        m_currentFolder = VLServerFile::folderWithFilename(path, m_server, nullptr);
    // The entries must be set before the rebuild, which copies them from the current folder to its
    // replacement.
    m_currentFolder->setFiles(files);
    rebuildParentFoldersForPath(path);
    return files.size();
}

std::shared_ptr<VLServerFile> VLServerBrowserState::parentFolder() const
{
    const qsizetype index = m_parentFolders.indexOf(m_currentFolder);
    if (index < 0 || m_parentFolders.size() <= 1 || index + 1 >= m_parentFolders.size())
        return nullptr;
    return m_parentFolders.at(index + 1);
}

bool VLServerBrowserState::canShowParent() const
{
    if (m_parentFolders.size() <= 1)
        return false;
    if (canBrowseBelowServerPath)
        return true;
    if (!m_hasConnection || !m_currentFolder)
        return false;
    // Confinement is tested on the folder's own parent: at the site root "/var/www" the parent
    // "/var" lies outside, so the way up is closed.
    const std::shared_ptr<VLServerFile> parent = m_currentFolder->parent();
    return parent && isPathWithinSiteRoot(parent->path());
}

qsizetype VLServerBrowserState::indexInHistory(const std::shared_ptr<VLServerFile> &folder) const
{
    return folder ? m_history.indexOf(folder) : -1;
}

void VLServerBrowserState::addFolderToHistory(const std::shared_ptr<VLServerFile> &folder)
{
    // Folders newer than the current one are dropped first: with [d, c, b, a] and c current,
    // visiting e leaves [e, c, b, a].
    const qsizetype current = indexInHistory(m_currentFolder);
    if (current > 0)
        m_history.remove(0, current);
    // A folder already listed keeps its place. Stepping back from b to a in [b, a] therefore
    // leaves the list alone and b stays reachable as the forward folder.
    if (!m_history.contains(folder))
        m_history.prepend(folder);
}

bool VLServerBrowserState::canGoBack() const
{
    const qsizetype index = indexInHistory(m_currentFolder);
    return index >= 0 && index + 1 < m_history.size();
}

bool VLServerBrowserState::canGoForward() const
{
    // Index 0 is the newest folder and -1 means not in the history; neither has anything ahead of
    // it.
    return indexInHistory(m_currentFolder) > 0;
}

std::shared_ptr<VLServerFile> VLServerBrowserState::backFolder() const
{
    return canGoBack() ? m_history.at(indexInHistory(m_currentFolder) + 1) : nullptr;
}

std::shared_ptr<VLServerFile> VLServerBrowserState::forwardFolder() const
{
    return canGoForward() ? m_history.at(indexInHistory(m_currentFolder) - 1) : nullptr;
}

bool VLServerBrowserState::isChoosable(const VLServerFile &file) const
{
    if (canChooseFolders)
        return file.isDirectory() || file.isLink();
    if (canChooseFiles)
        return !file.isDirectory();
    return false;
}

QString VLServerBrowserState::selectedPath(const std::shared_ptr<VLServerFile> &selectedEntry) const
{
    const std::shared_ptr<VLServerFile> &chosen = selectedEntry ? selectedEntry : m_currentFolder;
    if (!chosen)
        return {};
    const QString path = chosen->path();
    // Compared component by component: a folder beside the root whose name merely starts like it is
    // outside, and its absolute path is answered.
    if (!isPathWithinSiteRoot(path))
        return path;
    const QString root = browserPathWithoutTrailingSlash(siteRootPath());
    // An unknown root passes the check above as unconfined, but there is nothing to be relative
    // to, so the absolute path is answered.
    if (root.isEmpty())
        return path;
    // With the root "/var/www", "/var/www/blog/img" gives "blog/img". The root itself gives ".",
    // which is turned into an empty string.
    const QString relative = VLString::relativePathFromPath(root, browserPathWithoutTrailingSlash(path));
    return relative == u"." ? QString() : relative;
}

std::shared_ptr<VLServerFile> VLServerBrowserState::entryNamedIgnoringCase(const QString &name) const
{
    if (!m_currentFolder)
        return nullptr;
    for (const auto &file : m_currentFolder->files()) {
        // When several names differ only in case, the first one in the folder's order is answered.
        if (file->filename().compare(name, Qt::CaseInsensitive) == 0)
            return file;
    }
    return nullptr;
}
