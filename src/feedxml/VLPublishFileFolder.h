#pragma once

#include "platform/VLError.h"

#include <QString>

// Where the publish form of feed files is written before its upload: a folder of this process alone (mode
// 0700, made once inside the application's temporary folder), so that no other user can read items still
// held back or put a file of theirs in place of ours. Removed with the application's temporary folder.
namespace VLPublishFileFolder {

// The folder, made when missing; empty with the error when it cannot be made.
QString path(VLError *error);
// Creates a new empty file in the folder, named filename or, when that is taken, with " 1", " 2"... before
// the extension, with exclusive creation; answers its path, or empty with the error.
QString createUniqueFile(const QString &filename, VLError *error);

} // namespace VLPublishFileFolder
