/*
 * Both lookups fill the identity through one helper, so a path and a descriptor of the same
 * unchanged file compare equal.
 */
#include "VLFilePresenter.h"

#include <sys/stat.h>

namespace {

VLFileIdentity identityOf(const struct stat &status)
{
    return {true, status.st_dev, status.st_ino, status.st_size,
            status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec};
}

} // namespace

VLFileIdentity VLFileIdentity::ofPath(const std::string &path)
{
    struct stat status;
    // Follows symbolic links, so a dangling link counts as not existing.
    if (::stat(path.c_str(), &status) < 0)
        return {};
    return identityOf(status);
}

VLFileIdentity VLFileIdentity::ofDescriptor(int fd)
{
    struct stat status;
    if (::fstat(fd, &status) < 0)
        return {};
    return identityOf(status);
}
