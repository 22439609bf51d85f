#pragma once

#include <QString>

// Folders inside a local-folder server's site folder. Paths are compared by their canonical form on a
// separator boundary, so "/srv/www2" is not inside "/srv/www" and a link cannot lead out of the site.
namespace VLSiteFolder {

// Whether the path is the site folder or a folder below it.
bool contains(const QString &siteFolder, const QString &path);
// The path below the site folder, without a leading "/"; null when the path is not inside it.
QString relativePath(const QString &siteFolder, const QString &path);
// Where a chooser starts: the folder below the site folder when it exists, else the site folder.
QString startFolder(const QString &siteFolder, const QString &folder);

} // namespace VLSiteFolder
