#pragma once

#include "platform/VLError.h"

#include <QString>

// Copying and moving a file or a whole folder, as the library upgrade and the library move need.
namespace VLFileCopy {

// Copies the file or the folder with everything in it to the destination, which must not exist yet.
// Symbolic links are copied as links, with the target they name, never followed. On failure the error
// names what could not be copied; what was copied so far stays.
bool copyItemAtPath(const QString &source, const QString &destination, VLError *error);

// Moves the item to the destination, which must not exist yet. Across file systems the item is copied and
// the source removed only once the whole copy is there; a copy that failed halfway is removed again, so
// the item is then only where it was.
bool moveItemAtPath(const QString &source, const QString &destination, VLError *error);

} // namespace VLFileCopy
