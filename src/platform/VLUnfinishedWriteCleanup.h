#pragma once

#include <QString>

// Removes what interrupted atomic writes left behind in a folder tree: the hidden files of
// VLAtomicFileWriter, and the complete copies an older writer left beside a file under "<name>.XXXXXX"
// (six letters and digits) when it was stopped between making the copy and renaming it. Only regular files
// of those two forms are removed, and only once they are a minute old, so that a write still under way (in
// this process or another installation's on a synchronised folder) is left alone. Links are not followed.
namespace VLUnfinishedWriteCleanup {

// Cleans the folder and every folder below it; logs one line for each folder where files were removed.
// Answers the number of files removed.
qint64 removeLeftoversInTree(const QString &folder);

// Whether the entry of the folder is an older writer's copy: a regular file named after a regular file
// beside it, with a six-character suffix, whose contents read as the same kind of file (a property list,
// or XML with the same root element). Its age does not count here.
bool isLeftoverCopy(const QString &folder, const QString &name);

} // namespace VLUnfinishedWriteCleanup
