#pragma once

#include <QString>

#include <optional>

// The site folder of a local-folder server as the bound of a folder chooser. Paths are compared in their
// canonical forms (links resolved, "." and ".." gone, no trailing "/") and at a separator, so neither a
// sibling whose name begins with the site folder's nor a link inside the site that leads out counts as
// inside.
class VLSiteFolderBounds
{
public:
    explicit VLSiteFolderBounds(const QString &siteFolderPath);

    // The path as the server record holds it.
    const QString &siteFolderPath() const { return m_siteFolderPath; }
    bool siteFolderExists() const { return !m_canonicalSiteFolder.isEmpty(); }

    // Whether the existing folder is the site folder or lies below it.
    bool contains(const QString &path) const;
    // The folder relative to the site folder: "" for the site folder itself, "a/b" below it; none outside
    // it or when it does not exist.
    std::optional<QString> relativePath(const QString &path) const;
    // Where a chooser starts: the current folder inside the site when it exists, else the site folder.
    QString startingFolder(const QString &currentFolder) const;

private:
    QString m_siteFolderPath;
    QString m_canonicalSiteFolder;
};
