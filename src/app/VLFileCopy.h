#pragma once

#include "platform/VLError.h"

#include <QString>

// Copying a file or a whole folder, as the library upgrade needs.
namespace VLFileCopy {

// Copies the file or the folder with everything in it to the destination, which must not exist yet. On
// failure the error names what could not be copied; what was copied so far stays.
bool copyItemAtPath(const QString &source, const QString &destination, VLError *error);

} // namespace VLFileCopy
