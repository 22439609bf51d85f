// The library manager as presenter of the whole library package: what another computer adds, changes or
// deletes in it through a synchronised folder.
//
// Every file that has an object of its own is heard by that object alone: the library data file by the
// library, each record by its record, the entries of a feed's library folder (drafts, item records) by the
// feed. The manager takes in only what no object presents: a new computer's device file, a feed's whole
// library folder deleted, and the package itself going away. So each outside change is read once.

#include "VLLibraryManager.h"

#include "VLLibraryManagerDelegate.h"
#include "model/VLFeed.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryDevice.h"
#include "platform/VLApplication.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLFilePath.h"
#include "platform/VLFileVersionConflicts.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLMainQueueBatch.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "publishing/VLPublishManager.h"

#include <QFileInfo>

namespace {

const QString &DeviceFileExtension = VLLibraryDevice::PathExtension;

std::string presentingPathOf(const QString &path)
{
    return VLFilePath::ofURL(QUrl::fromLocalFile(path));
}

} // namespace

void VLLibraryManager::startPresentingLibraryPackage()
{
    if (!m_presenterHandle)
        // The manager lives for the whole process; the handle only lets the registry hold it weakly.
        m_presenterHandle = std::shared_ptr<VLFilePresenter>(this, [](VLFilePresenter *) {});
    m_libraryGone = false;
    VLFileCoordinator::addFilePresenter(m_presenterHandle);
}

void VLLibraryManager::stopPresentingLibraryPackage()
{
    VLFileCoordinator::removeFilePresenter(this);
}

QUrl VLLibraryManager::presentedItemURL() const
{
    return QUrl::fromLocalFile(libraryFilePath());
}

void VLLibraryManager::accommodatePresentedItemDeletion(const std::function<void(const VLError &)> &completion)
{
    // Nothing may be written into the package from now on, before the main thread hears of it.
    const bool wasLoaded = m_libraryLoaded;
    m_libraryGone = true;
    completion(VLError());
    if (wasLoaded)
        VLMainQueue::post([this] { libraryPackageWasRemoved(); });
}

void VLLibraryManager::libraryPackageWasRemoved()
{
    {
        std::lock_guard lock(m_pendingWritesMutex);
        m_pendingWrites.clear();
    }
    VLLog::log("The library package %@ was deleted or moved away; Velmor quits without saving into it.",
               libraryFilePath());
    // Editors would write their drafts into the package and make it anew.
    if (m_delegate && m_library) {
        for (const std::shared_ptr<VLFeed> &feed : m_library->rootFolder()->allFeeds())
            m_delegate->libraryManagerCloseAllEditorsForFeed(*this, *feed);
    }
    VLApplication::terminate();
}

void VLLibraryManager::accommodatePresentedSubitemDeletionAtURL(
    const QUrl &url, const std::function<void(const VLError &)> &completion)
{
    const std::string path = VLFilePath::ofURL(url);
    const std::string feedData = presentingPathOf(feedDataFolderPath());
    if (!VLFilePath::isBelow(path, feedData)) {
        completion(VLError());
        return;
    }
    const QFileInfo item(url.toLocalFile());
    if (VLFilePath::parentFolder(path) == feedData && item.suffix() == VLFeed::LibraryFolderExtension) {
        // The feed is looked up where the model lives; an unknown one is left alone there.
        const QString identifier = item.completeBaseName();
        VLMainQueueBatch::shared().add(QStringLiteral("remove feed ") + identifier, [this, identifier] {
            if (!acceptsPresentedChanges())
                return;
            if (const std::shared_ptr<VLFeed> feed = m_library->feedWithIdentifier(identifier))
                feedWasRemovedElsewhere(feed);
        });
        completion(VLError());
        return;
    }
    // Inside a feed's library folder: the feed presents that folder itself and answers for the entry.
    const std::string relative = path.substr(feedData.size() + 1);
    const QString topEntry = QFile::decodeName(relative.substr(0, relative.find('/')).c_str());
    if (QFileInfo(topEntry).suffix() == VLFeed::LibraryFolderExtension)
        return;
    completion(VLError());
}

void VLLibraryManager::presentedSubitemDidAppearAtURL(const QUrl &url)
{
    presentedSubitemDidChangeAtURL(url);
}

void VLLibraryManager::presentedSubitemDidChangeAtURL(const QUrl &url)
{
    if (!m_libraryLoaded)
        return;
    const QString localPath = url.toLocalFile();
    if (!QFileInfo::exists(localPath)) {
        accommodatePresentedSubitemDeletionAtURL(url, [](const VLError &error) {
            if (!error.isNull())
                VLLog::log("Error removing subitem: %@", error);
        });
        return;
    }
    const QFileInfo item(localPath);
    if (VLFilePath::parentFolder(VLFilePath::ofURL(url)) != presentingPathOf(devicesFolderPath()) ||
        item.suffix() != DeviceFileExtension)
        return;
    if (VLFileVersionConflicts::isForeignEntryName(item.fileName())) {
        VLLog::log("Ignoring %@: a conflict copy or hidden file is no device record", localPath);
        return;
    }
    VLMainQueueBatch::shared().add(QStringLiteral("add device ") + localPath, [this, localPath] {
        if (!acceptsPresentedChanges())
            return;
        const bool wasSuspended = m_suspendLibraryDataChange;
        setSuspendLibraryDataChange(true);
        addDeviceFromFile(localPath);
        setSuspendLibraryDataChange(wasSuspended);
    });
}

bool VLLibraryManager::acceptsPresentedChanges() const
{
    // Changes that arrive after the library closed, or after its package went, find nothing to do.
    return m_libraryLoaded && m_library && !m_libraryGone && QFileInfo::exists(libraryFilePath());
}

void VLLibraryManager::addDeviceFromFile(const QString &path)
{
    // A computer the library lists already presents its record and reads it itself; the file is only
    // ever named after its device's identifier (below).
    if (m_library->deviceWithIdentifier(QFileInfo(path).completeBaseName()))
        return;
    VLError error;
    const auto device = VLLibraryObject::initWithFileAtURL<VLLibraryDevice>(QUrl::fromLocalFile(path), &error);
    if (!device) {
        // A file half written by a sync tool reads again at its next change.
        VLLog::log("Couldn't add device: %@", error);
        return;
    }
    // The identifier names the file that forgetting the device deletes: a record under another name
    // would make that delete the wrong file, or leave its own behind.
    if (QFileInfo(path).fileName() != device->deviceIdentifier() + u'.' + DeviceFileExtension) {
        VLLog::log("Couldn't add device: %@ holds the record of device %@", path, device->deviceIdentifier());
        return;
    }
    if (!m_library->deviceWithIdentifier(device->deviceIdentifier()))
        m_library->addDevice(device);
}

void VLLibraryManager::feedWasRemovedElsewhere(const std::shared_ptr<VLFeed> &feed)
{
    VLPublishManager::sharedManager().cancelJobsForFeed(feed);
    if (m_delegate)
        m_delegate->libraryManagerCloseAllEditorsForFeed(*this, *feed);
    // What was queued for the feed's folder would make it anew.
    const std::string feedFolder = VLFilePath::ofURL(feed->libraryFileURL());
    {
        std::lock_guard lock(m_pendingWritesMutex);
        for (auto it = m_pendingWrites.begin(); it != m_pendingWrites.end();) {
            const std::string path = VLFilePath::ofURL(it->url);
            if (!feedFolder.empty() && (path == feedFolder || VLFilePath::isBelow(path, feedFolder)))
                it = m_pendingWrites.erase(it);
            else
                ++it;
        }
    }
    if (const std::shared_ptr<VLFolder> parent = feed->parentFolder()) {
        const VLUndoRegistrationPause undoPause(undoManager());
        parent->removeFeed(feed);
    }
    VLNotificationCenter::defaultCenter().postNotification(VLLibraryManagerDidRemoveFeedNotification, feed.get());
}
