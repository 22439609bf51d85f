#pragma once

#include "VLError.h"

#include <string>

// An advisory flock() on the folder that guards a file, held while the object lives: the library package
// ("*.vllib") at or above the file, or the file's own folder when it lies outside a package. When that folder
// does not exist yet (a write may be about to make it), its nearest existing ancestor is locked instead.
//
// The folder itself is locked, so no lock file ever appears. Every lock opens the folder anew, and flock()
// locks belong to the open file description, so locks taken by threads of one process exclude each other
// just as those of other processes do. A thread that already holds the lock of a folder is let in again
// without a second lock, as long as it asks for no more than it holds.
class VLFolderLock
{
public:
    enum Mode { Shared, Exclusive };

    // The folder whose lock guards the item at the path (an absolute, clean path).
    static std::string guardingFolder(const std::string &itemPath);

    VLFolderLock() = default;
    ~VLFolderLock();
    VLFolderLock(const VLFolderLock &) = delete;
    VLFolderLock &operator=(const VLFolderLock &) = delete;

    // Blocks until the lock is had. NO with a POSIX error when the folder cannot be opened or locked, or
    // with EDEADLK when this thread holds the folder's shared lock and asks for the exclusive one (taking it
    // would wait for itself).
    bool lock(const std::string &itemPath, Mode mode, VLError *error);

private:
    int m_fd = -1;
};
