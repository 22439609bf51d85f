#pragma once

#include <QString>
#include <QStringList>

// File names for new local files and for uploads, paths, and two small recognisers.
namespace VLString {

// The user default choosing the form of upload file names: 0 (or absent) lower case with "-" for spaces,
// 1 lower case with "_", 2 case kept and spaces removed, 3 the name unchanged.
inline const QString GeneratedFilenameStyleKey = QStringLiteral("GeneratedFilenameStyle");

// The name itself when the directory holds nothing of that name, else the first free "name N.ext" with N
// from 1. Names are compared ignoring case, both NFC-normalised, since libraries live on case-insensitive
// volumes too and names may arrive decomposed. Only the name is returned.
QString makeFilenameUniqueInDirectory(const QString &name, const QString &directory);
// Whether the directory holds an entry that a new entry of the name would clash with, compared as
// makeFilenameUniqueInDirectory compares; the entry named `except` (an item about to be renamed) does not
// count.
bool isFilenameTakenInDirectory(const QString &name, const QString &directory, const QString &except = {});

// A name for a local file or folder: trimmed, a leading "." and every "/", ":" and "~" made "-", cut at
// the first line break.
QString stringSanitizedForFileName(const QString &receiver);
// A name for a file on a server, in the user's GeneratedFilenameStyle.
QString stringSanitizedForOnlineFileName(const QString &receiver);
// What spaces become in upload names of the current GeneratedFilenameStyle.
QString onlineFilenameSeparator();

// The target path written relative to the receiver, the base path: ".." for every base component
// beyond the common ones, then the rest of the target. A target not starting with "/" is returned as it is.
QString relativePathFromPath(const QString &receiver, const QString &targetPath);
// The receiver with each component appended, one "/" between parts.
QString stringByAppendingPathComponents(const QString &receiver, const QStringList &components);

// Whether the receiver begins with the prefix and ":", as element names of an XML namespace do.
bool hasNamespacePrefix(const QString &receiver, const QString &prefix);
// Whether the receiver holds an "@" and its first "@" is neither its first nor its last character.
bool containsEmailAddress(const QString &receiver);

} // namespace VLString
