#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class VLServer;

// One file or folder on a server as the server browser shows it, made from a listing entry. Folders are
// told apart by identity, never by path: the browser makes new objects for the same path after a listing.
// An entry holds its folder weakly and remembers the folder's path, so that a folder's entries do not keep
// it alive.
class VLServerFile : public std::enable_shared_from_this<VLServerFile>
{
public:
    // An entry of a listing ("filename", "fileSize", "dateModified", "fileType", "linkDestination"; other
    // keys are ignored), inside the folder.
    static std::shared_ptr<VLServerFile> fileWithListingEntry(const QVariantMap &entry,
                                                              const std::shared_ptr<VLServer> &server,
                                                              const std::shared_ptr<VLServerFile> &parent);
    // A folder of a path's chain: the component as its name, the previous folder as parent (none for the
    // first, whose name is "/" for an absolute path).
    static std::shared_ptr<VLServerFile> folderWithFilename(const QString &filename,
                                                            const std::shared_ptr<VLServer> &server,
                                                            const std::shared_ptr<VLServerFile> &parent);
    // Whether a listing's name can stand for an entry of the folder: names starting with "." (hidden
    // files, "." and "..") and names no server path could hold ("/", NUL, empty) are left out.
    static bool isListableFilename(const QString &filename);

    // The name shown: the display name when set, else the file name.
    QString displayName() const { return m_displayName.isEmpty() ? m_filename : m_displayName; }
    void setDisplayName(const QString &displayName) { m_displayName = displayName; }
    const QString &filename() const { return m_filename; }
    const QDateTime &dateModified() const { return m_dateModified; }
    // 0 for a folder.
    qint64 fileSize() const { return isDirectory() ? 0 : m_fileSize; }
    const QString &fileType() const { return m_fileType; }
    const QString &linkDestination() const { return m_linkDestination; }
    bool isDirectory() const;
    bool isLink() const;

    // With a folder: the folder's path joined with the link destination (for a link) or the file name.
    // Without: the file name when it is absolute, else "/" and the file name; "/" for no name.
    QString path() const;
    // "ftp", "sftp", "ftps" or "http" by the server's protocol; empty for the others.
    QString serverScheme() const;

    const std::shared_ptr<VLServer> &server() const { return m_server; }
    std::shared_ptr<VLServerFile> parent() const { return m_parent.lock(); }
    bool hasParent() const { return m_hasParent; }
    // The entry a link points to, when known.
    std::shared_ptr<VLServerFile> linkFile() const { return m_linkFile; }

    const QList<std::shared_ptr<VLServerFile>> &files() const { return m_files; }
    // Replaces the entries, becomes their folder, and marks the listing as retrieved.
    void setFiles(const QList<std::shared_ptr<VLServerFile>> &files);
    bool filesRetrieved() const { return m_filesRetrieved; }
    // The first entry whose file name is exactly the name, or none.
    std::shared_ptr<VLServerFile> fileWithFilename(const QString &filename) const;

private:
    VLServerFile() = default;
    void setParent(const std::shared_ptr<VLServerFile> &parent);

    QString m_displayName;
    QString m_filename;
    QDateTime m_dateModified;
    qint64 m_fileSize = 0;
    QString m_fileType;
    QString m_linkDestination;
    std::shared_ptr<VLServer> m_server;
    std::weak_ptr<VLServerFile> m_parent;
    bool m_hasParent = false;
    QString m_parentPath;
    std::shared_ptr<VLServerFile> m_linkFile;
    QList<std::shared_ptr<VLServerFile>> m_files;
    bool m_filesRetrieved = false;
};
