#pragma once

#include <QString>

// What the desktop does with files for the program.
namespace VLWorkspace {

// The desktop's file manager shows the file or folder selected in its parent folder; without a file
// manager on the session bus, the parent folder opens.
void revealFile(const QString &path);

} // namespace VLWorkspace
