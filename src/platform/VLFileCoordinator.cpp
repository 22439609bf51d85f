#include "VLFileCoordinator.h"

#include "VLFilePath.h"
#include "VLFilePresenterRegistry.h"
#include "VLFolderLock.h"

#include <cerrno>

void VLFileCoordinator::addFilePresenter(const std::shared_ptr<VLFilePresenter> &presenter)
{
    VLFilePresenterRegistry::shared().addPresenter(presenter);
}

void VLFileCoordinator::removeFilePresenter(const VLFilePresenter *presenter)
{
    VLFilePresenterRegistry::shared().removePresenter(presenter);
}

VLFileCoordinator::VLFileCoordinator(VLFilePresenter *presenter) : m_presenter(presenter) {}

bool VLFileCoordinator::coordinateReadingItemAtURL(const QUrl &url, VLError *error, const Accessor &reader)
{
    return coordinate(url, false, error, reader);
}

bool VLFileCoordinator::coordinateWritingItemAtURL(const QUrl &url, WritingOption option, VLError *error,
                                                   const Accessor &writer)
{
    // Deleting takes the same exclusive lock as writing; what the deletion leaves (nothing) is recorded for
    // the presenter like any write's result.
    Q_UNUSED(option);
    return coordinate(url, true, error, writer);
}

bool VLFileCoordinator::coordinate(const QUrl &url, bool exclusive, VLError *error, const Accessor &accessor)
{
    const std::string path = VLFilePath::ofURL(url);
    if (path.empty()) {
        const QString description =
            QStringLiteral("Couldn't coordinate access to “%1”, which is not a local file.");
        VLError::set(error, VLError::fromErrno(EINVAL, description.arg(url.toString())));
        return false;
    }
    VLFolderLock lock;
    if (!lock.lock(path, exclusive ? VLFolderLock::Exclusive : VLFolderLock::Shared, error))
        return false;
    // Ends before the lock is released, so a write's result is recorded before another writer can change it.
    VLFilePresenterRegistry::CoordinatedAccess access(m_presenter, path, exclusive);
    return accessor(url, error);
}
