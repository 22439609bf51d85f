/*
 * Works out the new feed's folder and file name from plain strings, leaving the cleaning and the
 * search for a free name to VLString.
 */
#include "VLNewFeedFilename.h"

#include "model/VLStringFileNames.h"

#include <QDir>

namespace VLNewFeedFilename {

QString targetDirectory(bool useCustomLocation, const QString &customLocation, const QString &folderDirectory)
{
    return useCustomLocation && !customLocation.isEmpty() ? customLocation : folderDirectory;
}

QString filePath(const QString &directory, const QString &filename)
{
    if (filename.isEmpty())
        return directory;
    return QDir(directory).filePath(filename);
}

QString automaticFilename(const QString &title, const QString &directory)
{
    const QString base = VLString::stringSanitizedForFileName(title);
    if (base.isEmpty())
        return {};
    // The extension is added first, so uniqueness is tested on the full name, as in "News.xml".
    return VLString::makeFilenameUniqueInDirectory(base + QStringLiteral(".xml"), directory);
}

QString typedFilename(const QString &typed)
{
    return VLString::stringSanitizedForFileName(typed);
}

} // namespace VLNewFeedFilename
