#pragma once

#include "platform/VLError.h"
#include "servers/VLServerConnection.h"

#include <QList>
#include <QString>

#include <memory>

class VLServer;
class VLServerFile;

// Where the server browser is and where it has been, without any window: the current folder, the chain of
// its parent folders (the current folder first, the first folder of the path last), the history (newest
// first), the site root the browser is confined to, and which entries may be chosen. The browser window
// drives it and shows it.
class VLServerBrowserState
{
public:
    inline static const QString ErrorDomain = QStringLiteral("Server Browser");

    // The caller's settings.
    bool canChooseFolders = true;
    bool canChooseFiles = false;
    bool canCreateFolders = false;
    bool canBrowseBelowServerPath = false;

    // A new browse of the server: no folder, no chain, no history. The connection's home folder is
    // learnt when it is known (setConnectionHomeDirectory).
    void beginWithServer(const std::shared_ptr<VLServer> &server);
    const std::shared_ptr<VLServer> &server() const { return m_server; }
    void setHasConnection(bool hasConnection) { m_hasConnection = hasConnection; }
    void setConnectionHomeDirectory(const QString &directory) { m_homeDirectory = directory; }

    // The path the browse starts at: within the server's path unless browsing below it is allowed.
    QString startPathForInitialPath(const QString &initialPath) const;
    // The folder the browser is confined to: the connection's home folder when it may browse below the
    // server's path; else the server's path when absolute, or that path inside the home folder.
    QString siteRootPath() const;
    // Whether the path is the site root or lies inside it, component by component ("/var/www2" is not
    // inside "/var/www").
    bool isPathWithinSiteRoot(const QString &path) const;

    const std::shared_ptr<VLServerFile> &currentFolder() const { return m_currentFolder; }
    // Changes to another folder: the history and the parent chain follow. Answers whether the folder must
    // be listed (its entries were never retrieved).
    bool setCurrentFolder(const std::shared_ptr<VLServerFile> &folder);
    void clearCurrentFolder() { m_currentFolder.reset(); }
    // Refuses a folder outside the site root unless browsing below it is allowed.
    bool validateCurrentFolder(const std::shared_ptr<VLServerFile> &folder, VLError *error) const;

    const QList<std::shared_ptr<VLServerFile>> &parentFolders() const { return m_parentFolders; }
    // Makes a new chain of folders for the path, gives the current folder's entries to its deepest folder
    // and makes that folder current (in the history in place of the current one).
    void rebuildParentFoldersForPath(const QString &path);
    // A listing arrived for the path: its listable entries become the current folder's, and the chain is
    // made again for the path. Answers the number of entries kept.
    qsizetype didRetrieveFileList(const VLRemoteFileList &list, const QString &path);
    bool canShowParent() const;
    // The folder "up" leads to, or none.
    std::shared_ptr<VLServerFile> parentFolder() const;

    const QList<std::shared_ptr<VLServerFile>> &history() const { return m_history; }
    void addFolderToHistory(const std::shared_ptr<VLServerFile> &folder);
    bool canGoBack() const;
    bool canGoForward() const;
    // The history's folder one step back (older) or forward (newer), or none.
    std::shared_ptr<VLServerFile> backFolder() const;
    std::shared_ptr<VLServerFile> forwardFolder() const;
    void clearHistory() { m_history.clear(); }

    // Whether an entry of the listing may be selected: with folders choosable, folders and links; else,
    // with files choosable, everything that is not a folder; else nothing.
    bool isChoosable(const VLServerFile &file) const;
    // The path of the selected entry (the current folder without one), relative to the site root; the
    // absolute path for a place outside the root; empty for the root itself.
    QString selectedPath(const std::shared_ptr<VLServerFile> &selectedEntry) const;
    // The entry of the current folder whose name equals the name ignoring case, or none.
    std::shared_ptr<VLServerFile> entryNamedIgnoringCase(const QString &name) const;

private:
    qsizetype indexInHistory(const std::shared_ptr<VLServerFile> &folder) const;
    void keepParentFoldersInStep();

    std::shared_ptr<VLServer> m_server;
    bool m_hasConnection = false;
    QString m_homeDirectory;
    std::shared_ptr<VLServerFile> m_currentFolder;
    QList<std::shared_ptr<VLServerFile>> m_parentFolders;
    QList<std::shared_ptr<VLServerFile>> m_history;
};
