#include "VLLibraryManager.h"

#include "model/VLFeed.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryDevice.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUndoManager.h"

#include <QCoreApplication>

// The manager and its undo manager are never destroyed: the library objects they hold would otherwise be
// torn down after the services their destructors call.
VLLibraryManager &VLLibraryManager::sharedManager()
{
    static VLLibraryManager *manager = new VLLibraryManager;
    return *manager;
}

VLUndoManager *VLLibraryManager::undoManager()
{
    if (!VLMainQueue::isMainThread())
        return nullptr;
    static VLUndoManager *manager = new VLUndoManager;
    return manager;
}

void VLLibraryManager::setLibrary(std::shared_ptr<VLLibrary> library)
{
    m_library = std::move(library);
    // Whether the package went away belongs to the library that was open.
    m_libraryGone = false;
    if (!m_library)
        m_libraryLoaded = false;
}

void VLLibraryManager::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_readOnlyLogged = false;
}

bool VLLibraryManager::refusesWriting()
{
    if (m_libraryGone)
        return true;
    if (!m_readOnly)
        return false;
    if (!m_readOnlyLogged) {
        m_readOnlyLogged = true;
        VLLog::log(
            "The library was saved by a newer version of Velmor; nothing is saved in it this session.");
    }
    return true;
}

void VLLibraryManager::libraryDataDidChange(VLLibraryObject *object)
{
    if (!m_libraryLoaded || m_suspendLibraryDataChange || !object->shouldSaveInLibrary() || refusesWriting())
        return;

    // The bytes are made here, where the model lives, so the save queue never reads an object that the
    // main thread is changing. A newer change replaces a write that has not started yet.
    VLError error;
    const QByteArray data = object->propertyListFileData(&error);
    if (data.isEmpty()) {
        VLLog::log("Couldn't save %@: %@", object->libraryFileURL(), error);
        return;
    }
    queuePendingWrite(object, PendingWrite{object->shared_from_this(), object->libraryFileURL(), data});
}

void VLLibraryManager::removeObjectFileFromLibrary(VLLibraryObject *object)
{
    removeObjectFileFromLibrary(object, object->libraryFileURL());
}

void VLLibraryManager::removeObjectFileFromLibrary(VLLibraryObject *object, const QUrl &url)
{
    if (url.isEmpty() || refusesWriting())
        return;
    queuePendingWrite(object, PendingWrite{object->shared_from_this(), url, {}, true});
}

void VLLibraryManager::queuePendingWrite(VLLibraryObject *object, PendingWrite write)
{
    {
        std::lock_guard lock(m_pendingWritesMutex);
        const bool queued = m_pendingWrites.contains(object);
        m_pendingWrites.insert(object, std::move(write));
        if (queued)
            return;
    }
    m_operationQueue.addOperation([this, object] {
        PendingWrite write;
        {
            std::lock_guard lock(m_pendingWritesMutex);
            write = m_pendingWrites.take(object);
            // Dropped meanwhile: the object's folder went away with its feed.
            if (!write.object)
                return;
            m_writesUnderWay.insert(object);
        }
        VLError writeError;
        if (write.removesFile) {
            if (!write.object->removeFileInLibrary(write.url, &writeError))
                VLLog::log("Couldn't remove %@: %@", write.url, writeError);
        } else if (!write.object->saveDataInLibrary(write.data, write.url, &writeError)) {
            VLLog::log("Couldn't save %@: %@", write.url, writeError);
        }
        std::lock_guard lock(m_pendingWritesMutex);
        m_writesUnderWay.remove(object);
    });
}

bool VLLibraryManager::hasUnwrittenChanges(VLLibraryObject *object)
{
    std::lock_guard lock(m_pendingWritesMutex);
    return m_pendingWrites.contains(object) || m_writesUnderWay.contains(object);
}

bool VLLibraryManager::saveLibrary(VLError *error)
{
    if (!m_libraryLoaded || refusesWriting())
        return true;
    if (!m_library) {
        VLError::set(error, VLError::withDescription(
                                VLLibraryManagerErrorDomain, NoLibraryToSaveError,
                                QCoreApplication::translate("VLLibraryManager", "No library to save.")));
        return false;
    }
    bool created = false;
    if (!checkLibraryFolder(&created, error))
        return false;
    const bool saved = created ? saveFullLibrary(error) : writeLibraryDataFile(error);
    if (saved)
        saveSharedLibraryInfo();
    return saved;
}

bool VLLibraryManager::writeLibraryDataFile(VLError *error)
{
    // Coordinated, with the library as presenter: other processes wait for the write, and the library is
    // not told of its own change, which it would otherwise merge as another computer's.
    const QByteArray data = m_library->propertyListFileData(error);
    return !data.isEmpty() &&
           m_library->saveDataInLibrary(data, QUrl::fromLocalFile(libraryDataFilePath()), error);
}

bool VLLibraryManager::saveFullLibrary(VLError *error)
{
    if (refusesWriting())
        return true;
    if (!writeLibraryDataFile(error))
        return false;
    for (const auto &device : m_library->devices()) {
        VLError deviceError;
        if (!device->saveInLibrary(&deviceError)) {
            VLLog::log("Couldn't save device: %@", deviceError);
            VLError::set(error, deviceError);
            return false;
        }
    }
    for (const auto &feed : m_library->rootFolder()->allFeeds()) {
        VLError feedError;
        if (!feed->saveInLibrary(&feedError))
            VLLog::log("Cannot save feed %@ in library for full save: %@", feed->title(), feedError);
    }
    return true;
}

bool VLLibraryManager::closeLibrary(VLError *error)
{
    if (!m_libraryLoaded)
        return true;
    if (!saveLibrary(error))
        return false;
    // Changes queued before closing still reach the disk before anything else opens the package.
    m_operationQueue.waitUntilAllOperationsAreFinished();
    stopPresentingLibraryPackage();
    VLNotificationCenter::defaultCenter().postNotification(VLLibraryManagerWillCloseLibraryNotification,
                                                           this);
    setLibrary(nullptr);
    setReadOnly(false);
    return true;
}
