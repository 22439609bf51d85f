/*
 * Decides whether a path lies in a site folder by resolving both paths and comparing them as text.
 * relativePath() does the work; contains() and startFolder() build on its null result.
 */
#include "VLSiteFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The canonical path of an existing folder; the cleaned path of one that does not exist.
QString comparableSitePath(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

namespace VLSiteFolder {

bool contains(const QString &siteFolder, const QString &path)
{
    return !relativePath(siteFolder, path).isNull();
}

QString relativePath(const QString &siteFolder, const QString &path)
{
    if (siteFolder.isEmpty() || path.isEmpty())
        return {};
    const QString site = comparableSitePath(siteFolder);
    const QString candidate = comparableSitePath(path);
    // Empty but not null: contains() tells the site folder itself from an outside path by this
    // difference.
    if (candidate == site)
        return QStringLiteral("");
    // A site of "/" already ends in the separator. With "/srv/www", the path "/srv/www/blog/img"
    // yields "blog/img".
    const QString prefix = site.endsWith(u'/') ? site : site + u'/';
    if (!candidate.startsWith(prefix))
        return {};
    return candidate.mid(prefix.size());
}

QString startFolder(const QString &siteFolder, const QString &folder)
{
    if (!folder.isEmpty()) {
        const QString joined = QDir::cleanPath(siteFolder + u'/' + folder);
        if (QFileInfo(joined).isDir() && contains(siteFolder, joined))
            return joined;
    }
    return siteFolder;
}

} // namespace VLSiteFolder
