/*
 * Picks the library out of a list of paths by looking at the disk and the name's ending.
 */
#include "VLLibraryDocumentArgument.h"

#include <QFileInfo>

bool VLLibraryDocumentArgument::isLibraryDocument(const QString &path)
{
    const QFileInfo info(path);
    // The ending must fit the kind: a folder named "a.vllibrary" does not qualify.
    if (info.isDir())
        return info.fileName().endsWith(QLatin1String(".vllib"));
    return info.isFile() && info.fileName().endsWith(QLatin1String(".vllibrary"));
}

QString VLLibraryDocumentArgument::libraryDocumentInPaths(const QStringList &paths)
{
    QString found;
    for (const QString &path : paths) {
        if (!isLibraryDocument(path))
            continue;
        // Two candidates leave the choice open, so neither is answered, even if both are the same
        // path.
        if (!found.isEmpty())
            return {};
        found = QFileInfo(path).absoluteFilePath();
    }
    return found;
}
