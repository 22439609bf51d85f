#include "VLFolderLock.h"

#include "VLFilePath.h"

#include <QFile>

#include <algorithm>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct HeldLock
{
    const VLFolderLock *owner;
    dev_t device;
    ino_t inode;
    VLFolderLock::Mode mode;
};

// The folder locks this thread holds, so that a nested coordination of the same folder does not wait for
// its own outer one.
thread_local std::vector<HeldLock> heldLocks;

bool endsWith(const std::string &text, const std::string &suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The guarding folder, or its nearest existing ancestor when it does not exist yet.
int openExistingFolder(std::string folder, int *errnum)
{
    for (;;) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
            return fd;
        if ((errno != ENOENT && errno != ENOTDIR) || folder == "/") {
            *errnum = errno;
            return -1;
        }
        folder = VLFilePath::parentFolder(folder);
    }
}

int flockRetryingInterrupts(int fd, int operation)
{
    int result;
    do
        result = ::flock(fd, operation);
    while (result < 0 && errno == EINTR);
    return result;
}

} // namespace

std::string VLFolderLock::guardingFolder(const std::string &itemPath)
{
    // The item itself counts: coordinating the whole package must exclude coordinating a file inside it.
    for (std::string path = itemPath; path != "/"; path = VLFilePath::parentFolder(path)) {
        if (endsWith(path, ".vllib"))
            return path;
    }
    return VLFilePath::parentFolder(itemPath);
}

VLFolderLock::~VLFolderLock()
{
    if (m_fd < 0)
        return;
    heldLocks.erase(std::find_if(heldLocks.begin(), heldLocks.end(),
                                 [this](const HeldLock &held) { return held.owner == this; }));
    // Closing the only descriptor of its open file description releases the flock.
    ::close(m_fd);
}

bool VLFolderLock::lock(const std::string &itemPath, Mode mode, VLError *error)
{
    const auto fail = [&](int errnum) {
        VLError::set(error, VLError::fromErrno(errnum, QStringLiteral("Couldn't coordinate access to “%1”.")
                                                           .arg(QFile::decodeName(itemPath.c_str()))));
        return false;
    };
    int errnum = 0;
    const int fd = openExistingFolder(guardingFolder(itemPath), &errnum);
    if (fd < 0)
        return fail(errnum);
    struct stat status;
    if (::fstat(fd, &status) < 0) {
        errnum = errno;
        ::close(fd);
        return fail(errnum);
    }
    const auto held = std::find_if(heldLocks.begin(), heldLocks.end(), [&](const HeldLock &lock) {
        return lock.device == status.st_dev && lock.inode == status.st_ino;
    });
    if (held != heldLocks.end()) {
        ::close(fd);
        return held->mode == Exclusive || mode == Shared ? true : fail(EDEADLK);
    }
    if (flockRetryingInterrupts(fd, mode == Exclusive ? LOCK_EX : LOCK_SH) < 0) {
        errnum = errno;
        ::close(fd);
        return fail(errnum);
    }
    m_fd = fd;
    heldLocks.push_back({this, status.st_dev, status.st_ino, mode});
    return true;
}
