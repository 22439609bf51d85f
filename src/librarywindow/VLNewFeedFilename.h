#pragma once

#include <QString>

// Where the New Feed sheet writes the feed's file, and the name it proposes for it.
namespace VLNewFeedFilename {

// The custom location when it is in use and set, else the selected folder's directory.
QString targetDirectory(bool useCustomLocation, const QString &customLocation, const QString &folderDirectory);
// The folder and the name; the folder alone without a name.
QString filePath(const QString &directory, const QString &filename);

// The title made a file name with the extension "xml", unique in the directory; empty for a title that
// leaves nothing once sanitised.
QString automaticFilename(const QString &title, const QString &directory);

// A name the user typed, kept to one path component.
QString typedFilename(const QString &typed);

} // namespace VLNewFeedFilename
