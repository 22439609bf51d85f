#include "VLFeedXMLFileManager.h"

#include "feedxml/VLFeedXMLReader.h"
#include "feedxml/VLFeedXMLWriter.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFolder.h"
#include "model/VLLibraryManager.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationQueue.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

// The whole file; the reason when it cannot be read.
bool readFile(const QString &path, QByteArray *data, VLError *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        VLError::set(error, VLError::fromErrno(
                                errno, QStringLiteral("The feed file \"%1\" couldn't be read.").arg(path)));
        return false;
    }
    *data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        VLError::set(error, VLError::withDescription(
                                VLErrorDomain::Cocoa, 256,
                                QStringLiteral("The feed file \"%1\" couldn't be read.").arg(path),
                                file.errorString()));
        return false;
    }
    return true;
}

VLError missingFileError(const VLFeed &feed)
{
    return VLError::fromErrno(ENOENT, QStringLiteral("The feed \"%1\" has no file.").arg(feed.title()));
}

} // namespace

std::shared_ptr<VLFeedXMLFileManager> VLFeedXMLFileManager::initWithFeed(VLFeed *feed)
{
    std::shared_ptr<VLFeedXMLFileManager> manager(new VLFeedXMLFileManager);
    manager->setFeed(feed);
    return manager;
}

VLFeedXMLFileManager::VLFeedXMLFileManager()
{
    m_closeObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLLibraryManagerWillCloseLibraryNotification, nullptr,
        [this](const VLNotification &) { libraryManagerWillCloseLibrary(); });
}

VLFeedXMLFileManager::~VLFeedXMLFileManager()
{
    VLNotificationCenter::defaultCenter().removeObserver(m_closeObserver);
    if (m_registered)
        VLFileCoordinator::removeFilePresenter(this);
}

void VLFeedXMLFileManager::setFeed(VLFeed *feed)
{
    if (m_registered) {
        VLFileCoordinator::removeFilePresenter(this);
        m_registered = false;
    }
    m_feed = feed;
    if (m_feed && !m_libraryIsClosing && !m_feed->filename().isEmpty() && m_feed->parentFolder()) {
        VLFileCoordinator::addFilePresenter(shared_from_this());
        m_registered = true;
    }
}

void VLFeedXMLFileManager::libraryManagerWillCloseLibrary()
{
    m_libraryIsClosing = true;
    if (m_registered) {
        VLFileCoordinator::removeFilePresenter(this);
        m_registered = false;
    }
}

QUrl VLFeedXMLFileManager::presentedItemURL() const
{
    if (!m_feed || m_feed->filename().isEmpty())
        return {};
    const QString path = m_feed->absoluteFilename();
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

bool VLFeedXMLFileManager::saveFeed(VLError *error)
{
    if (m_suspendSaveOperations || !m_feed || !m_feed->isLoaded())
        return true;
    const QUrl url = presentedItemURL();
    if (url.isEmpty()) {
        VLError::set(error, missingFileError(*m_feed));
        return false;
    }
    VLFileCoordinator coordinator(this);
    const bool written = coordinator.coordinateWritingItemAtURL(
        url, VLFileCoordinator::WritingNormally, error, [this](const QUrl &fileURL, VLError *writeError) {
            setSuspendSaveOperations(true);
            const bool ok = VLFeedXMLWriter::writeXMLToFile(*m_feed, fileURL.toLocalFile(), writeError);
            if (ok)
                m_feed->setLastDateXMLFileChanged(QDateTime::currentDateTimeUtc());
            setSuspendSaveOperations(false);
            return ok;
        });
    if (written) {
        // Aliased so that observers get the feed pointer, while the queue keeps the feed alive until then.
        const std::shared_ptr<const void> sender(m_feed->shared_from_this(),
                                                 static_cast<const void *>(m_feed));
        VLNotificationQueue::defaultQueue().enqueueNotification(VLFeedDidSaveNotification, sender);
    }
    return written;
}

bool VLFeedXMLFileManager::loadFeed(VLError *error)
{
    setSuspendSaveOperations(true);
    const QUrl url = presentedItemURL();
    VLError loadError;
    bool loaded = false;
    if (url.isEmpty()) {
        loadError = missingFileError(*m_feed);
    } else {
        QByteArray data;
        VLFileCoordinator coordinator(this);
        const bool read = coordinator.coordinateReadingItemAtURL(
            url, &loadError, [this, &data](const QUrl &fileURL, VLError *readError) {
                const QString path = fileURL.toLocalFile();
                if (!readFile(path, &data, readError))
                    return false;
                const QDateTime modified = QFileInfo(path).lastModified();
                m_feed->setLastDateXMLFileChanged(modified.isValid() ? modified.toUTC()
                                                                     : QDateTime::currentDateTimeUtc());
                return true;
            });
        loaded = read && VLFeedXMLReader::readFromData(*m_feed, data, &loadError);
    }
    setSuspendSaveOperations(false);

    if (!loaded) {
        VLLog::log("Error loading feed at path %@: %@", url, loadError);
        VLError::set(error, loadError);
        return false;
    }
    if (m_feed->useiTunesExtension())
        m_feed->feedAttributes()->setAllowHTTPSEnclosureURLs(true);
    return true;
}
