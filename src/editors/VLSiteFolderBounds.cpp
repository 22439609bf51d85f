/*
 * Resolves the site folder once, at construction, and judges later paths by resolving them too and
 * testing them against that stored form as a prefix.
 */
#include "VLSiteFolderBounds.h"

#include <QDir>
#include <QFileInfo>

VLSiteFolderBounds::VLSiteFolderBounds(const QString &siteFolderPath)
    : m_siteFolderPath(siteFolderPath)
{
    const QFileInfo info(siteFolderPath);
    if (!siteFolderPath.isEmpty() && info.isDir())
        m_canonicalSiteFolder = info.canonicalFilePath();
}

std::optional<QString> VLSiteFolderBounds::relativePath(const QString &path) const
{
    if (!siteFolderExists() || path.isEmpty())
        return std::nullopt;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist.
    if (canonical.isEmpty())
        return std::nullopt;
    if (canonical == m_canonicalSiteFolder)
        return QString();
    // The root "/" already ends in the separator. For "/srv/site" the prefix "/srv/site/" admits
    // "/srv/site/a/b", giving "a/b", and refuses "/srv/site2".
    const QString prefix =
        m_canonicalSiteFolder.endsWith(QLatin1Char('/')) ? m_canonicalSiteFolder : m_canonicalSiteFolder + '/';
    if (!canonical.startsWith(prefix))
        return std::nullopt;
    return canonical.mid(prefix.size());
}

bool VLSiteFolderBounds::contains(const QString &path) const
{
    return relativePath(path).has_value();
}

QString VLSiteFolderBounds::startingFolder(const QString &currentFolder) const
{
    if (!currentFolder.isEmpty()) {
        // filePath returns an absolute currentFolder unchanged, so the contains test is still
        // needed.
        const QString candidate = QDir(m_siteFolderPath).filePath(currentFolder);
        if (QFileInfo(candidate).isDir() && contains(candidate))
            return QDir::cleanPath(candidate);
    }
    return m_siteFolderPath;
}
