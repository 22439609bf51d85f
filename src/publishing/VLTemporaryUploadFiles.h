#pragma once

#include "platform/VLError.h"

#include <QString>

// The files made only to be uploaded (generated pictures, the publish form of a feed) live in the
// application's private temporary folder (mode 0700). Every upload record gets a folder of its own there,
// so that two records whose pictures have the same name (two items' cover.jpg) never overwrite each other
// or delete the other's file.
namespace VLTemporaryUploadFiles {

// The folder of the record's generated files, named by its identifier, made (mode 0700) when missing;
// empty with the error when it cannot be made.
QString folderForRecord(const QString &recordIdentifier, VLError *error);

// True when the path leads to an existing file inside the application's private temporary folder, links
// resolved on both sides; a user's file elsewhere, in the system's temporary folder too, never is.
bool isTemporaryFile(const QString &path);
// Deletes the file only when isTemporaryFile; true when it was deleted.
bool removeTemporaryFile(const QString &path);

} // namespace VLTemporaryUploadFiles
