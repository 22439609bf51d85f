/*
 * Moves a feed between memory and its RSS file, and follows changes other processes make to that
 * file. Saves and loads run on the main thread under file coordination, and each one records the
 * identity of the file it wrote or read. A change notice arrives on the presenter queue, which
 * works only from a mutex-guarded snapshot of the feed: it compares the file with the recorded
 * identity, reads the data if they differ, and posts it to the main thread. There the feed is
 * reloaded and the open editors are moved to the new items, unless the record has changed in the
 * meantime.
 */
#include "VLFeedXMLFileManager.h"

#include "feedxml/VLFeedXMLReader.h"
#include "feedxml/VLFeedXMLWriter.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFolder.h"
#include "model/VLItemEditorRegistry.h"
#include "model/VLLibraryManager.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLNotificationQueue.h"
#include "platform/VLOperationQueue.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>

namespace {

const QString ChangedFileType = QStringLiteral("application/rss+xml");

QString couldNotReadDescription(const QString &path)
{
    return QStringLiteral("The feed file \"%1\" couldn't be read.").arg(path);
}

// The whole file and what it was when read (taken from the open file, so it is the identity of the data).
bool readFile(const QString &path, QByteArray *data, VLFileIdentity *identity, VLError *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        VLError::set(error, VLError::fromErrno(errno, couldNotReadDescription(path)));
        return false;
    }
    *data = file.readAll();
    // readAll reports no failure of its own and may return only part of the file, so the error
    // state has to be checked before the data counts as complete.
    if (file.error() != QFileDevice::NoError) {
        VLError::set(error, VLError::withDescription(VLErrorDomain::Cocoa, 256, couldNotReadDescription(path),
                                                     file.errorString()));
        return false;
    }
    *identity = VLFileIdentity::ofDescriptor(file.handle());
    return true;
}

// The identity counts nanoseconds and QDateTime takes milliseconds, so the division drops the
// rest: 1,500,000,000,123,456,789 ns becomes 1,500,000,000,123 ms. An identity without a file
// yields the current time.
QDateTime modificationDate(const VLFileIdentity &identity)
{
    if (!identity.exists)
        return QDateTime::currentDateTimeUtc();
    return QDateTime::fromMSecsSinceEpoch(identity.modificationTimeNs / 1000000, Qt::UTC);
}

VLError missingFileError(const VLFeed &feed)
{
    return VLError::fromErrno(ENOENT, QStringLiteral("The feed \"%1\" has no file.").arg(feed.title()));
}

// Items sharing a guid collapse into one entry, so a guid counts as present as long as at least
// one item carries it.
QSet<QString> guidsOf(const QList<std::shared_ptr<VLFeedItem>> &items)
{
    QSet<QString> guids;
    guids.reserve(items.size());
    for (const auto &item : items)
        guids.insert(item->guid());
    return guids;
}

} // namespace

VLFeedXMLFileManager::SaveSuspension::SaveSuspension(VLFeedXMLFileManager &manager) : m_manager(manager)
{
    // A depth rather than a flag: a load inside a reload takes it from 1 to 2 and back to 1, and
    // saving stays suspended until the outer object is gone too.
    ++m_manager.m_suspensionDepth;
}

VLFeedXMLFileManager::SaveSuspension::~SaveSuspension()
{
    --m_manager.m_suspensionDepth;
}

std::shared_ptr<VLFeedXMLFileManager> VLFeedXMLFileManager::initWithFeed(VLFeed *feed)
{
    std::shared_ptr<VLFeedXMLFileManager> manager(new VLFeedXMLFileManager);
    // setFeed may call shared_from_this, which works only once a shared_ptr owns the manager. That
    // is why the feed is set here and not in the constructor.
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
    // The observer captures a bare this, so it must be removed before the manager is gone.
    VLNotificationCenter::defaultCenter().removeObserver(m_closeObserver);
    unregisterAsPresenter();
}

void VLFeedXMLFileManager::setFeed(VLFeed *feed)
{
    // Done while m_feed is still the old feed, because presentedItemURL derives the presented file
    // from it.
    unregisterAsPresenter();
    m_feed = feed;
    m_unloadedByFailedReload = false;
    m_itemsBeforeFailedReload.clear();
    // Comes before registering, so that a change notice arriving right after it already finds the
    // new feed's path in the snapshot.
    updateSnapshot(nullptr);
    if (m_feed && !m_libraryIsClosing && !m_feed->filename().isEmpty() && m_feed->parentFolder()) {
        VLFileCoordinator::addFilePresenter(shared_from_this());
        m_registered = true;
    }
}

void VLFeedXMLFileManager::unregisterAsPresenter()
{
    // setFeed, the closing of the library and the destructor all come through here; the flag makes
    // a repeated call harmless.
    if (!m_registered)
        return;
    VLFileCoordinator::removeFilePresenter(this);
    m_registered = false;
}

void VLFeedXMLFileManager::libraryManagerWillCloseLibrary()
{
    // Stays set from here on: a later setFeed registers no presenter, and a reload already posted
    // to the main thread is dropped.
    m_libraryIsClosing = true;
    unregisterAsPresenter();
}

// Rebuilds the snapshot from the feed, so it belongs on the main thread. Pass the identity after a
// read or write of the file; null carries the recorded one over as long as the path is the same.
void VLFeedXMLFileManager::updateSnapshot(const VLFileIdentity *recorded)
{
    Snapshot current;
    if (m_feed) {
        // A feed unloaded by a failed reload still counts as loaded here, otherwise
        // presentedItemDidChange would ignore the complete file that can bring it back.
        current.loaded = m_feed->isLoaded() || m_unloadedByFailedReload;
        current.path = m_feed->filename().isEmpty() ? QString() : m_feed->absoluteFilename();
        current.feedName = m_feed->title();
    }
    std::lock_guard lock(m_snapshotMutex);
    // A feed emptied by a failed reload is still known by its last title.
    if (current.feedName.isEmpty() && m_feed && !m_feed->isLoaded() && current.path == m_snapshot.path)
        current.feedName = m_snapshot.feedName;
    // A feed whose file changes keeps no record of the old one.
    current.recorded = recorded                          ? *recorded
                       : current.path == m_snapshot.path ? m_snapshot.recorded
                                                         : VLFileIdentity();
    m_snapshot = std::move(current);
}

VLFeedXMLFileManager::Snapshot VLFeedXMLFileManager::snapshot() const
{
    std::lock_guard lock(m_snapshotMutex);
    // Returns a copy, so the caller works with values that belong together and holds no lock while
    // it does file work.
    return m_snapshot;
}

QUrl VLFeedXMLFileManager::presentedItemURL() const
{
    if (!m_feed || m_feed->filename().isEmpty())
        return {};
    const QString path = m_feed->absoluteFilename();
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

VLOperationQueue *VLFeedXMLFileManager::presentedItemOperationQueue()
{
    std::lock_guard lock(m_snapshotMutex);
    if (!m_presentedOperationQueue)
        m_presentedOperationQueue = std::make_unique<VLOperationQueue>(1);
    return m_presentedOperationQueue.get();
}

bool VLFeedXMLFileManager::saveFeed(VLError *error)
{
    if (suspendSaveOperations() || !m_feed || !m_feed->isLoaded())
        return true;
    const QUrl url = presentedItemURL();
    if (url.isEmpty()) {
        VLError::set(error, missingFileError(*m_feed));
        return false;
    }
    VLFileIdentity written;
    VLFileCoordinator coordinator(this);
    const bool saved = coordinator.coordinateWritingItemAtURL(
        url, VLFileCoordinator::WritingNormally, error,
        [this, &written](const QUrl &fileURL, VLError *writeError) {
            // Has to be in place before the date is set below, since a setter's request to save
            // would otherwise start another write inside this one.
            const SaveSuspension suspension(*this);
            const QString path = fileURL.toLocalFile();
            if (!VLFeedXMLWriter::writeXMLToFile(*m_feed, path, writeError))
                return false;
            m_feed->setLastDateXMLFileChanged(QDateTime::currentDateTimeUtc());
            // Still under the lock: nobody else can have changed the file since.
            written = VLFileIdentity::ofPath(QFile::encodeName(path).toStdString());
            return true;
        });
    if (!saved)
        return false;
    // With our own write on record, a change notice for it finds an equal identity and causes no
    // reload.
    updateSnapshot(&written);
    // Aliased so that observers get the feed pointer, while the queue keeps the feed alive until then.
    const std::shared_ptr<const void> sender(m_feed->shared_from_this(), static_cast<const void *>(m_feed));
    VLNotificationQueue::defaultQueue().enqueueNotification(VLFeedDidSaveNotification, sender);
    return true;
}

// Needs a feed to be set: the error for a missing file is built from the feed's title.
bool VLFeedXMLFileManager::loadFeed(VLError *error)
{
    const QUrl url = presentedItemURL();
    VLError loadError;
    bool loaded = false;
    {
        const SaveSuspension suspension(*this);
        if (url.isEmpty()) {
            loadError = missingFileError(*m_feed);
        } else {
            QByteArray data;
            VLFileIdentity identity;
            VLFileCoordinator coordinator(this);
            const bool read = coordinator.coordinateReadingItemAtURL(
                url, &loadError, [&data, &identity](const QUrl &fileURL, VLError *readError) {
                    return readFile(fileURL.toLocalFile(), &data, &identity, readError);
                });
            if (read) {
                m_feed->setLastDateXMLFileChanged(modificationDate(identity));
                loaded = VLFeedXMLReader::readFromData(*m_feed, data, &loadError);
                // Even a file that does not parse is what was read: only another change is news.
                updateSnapshot(&identity);
            }
        }
    }

    if (!loaded) {
        VLLog::log("Error loading feed at path %@: %@", url, loadError);
        VLError::set(error, loadError);
        return false;
    }
    m_unloadedByFailedReload = false;
    m_itemsBeforeFailedReload.clear();
    updateSnapshot(nullptr);
    if (m_feed->useiTunesExtension())
        m_feed->feedAttributes()->setAllowHTTPSEnclosureURLs(true);
    return true;
}

void VLFeedXMLFileManager::presentedItemDidChange()
{
    // Taken once for the whole pass; its recorded identity travels with the data, so the main
    // thread can tell whether the file was read or written in between.
    const Snapshot seen = snapshot();
    // An unloaded feed reads its file when it is needed; a deleted file leaves the feed as it is.
    if (!seen.loaded || seen.path.isEmpty() || !QFileInfo::exists(seen.path))
        return;
    ChangedFile changed;
    if (!readChangedFile(seen, &changed))
        return;
    // The posted block may run after the manager is gone; the weak pointer then turns it into a
    // no-op instead of keeping the manager alive.
    const std::weak_ptr<VLFeedXMLFileManager> weakSelf = weak_from_this();
    VLMainQueue::post([weakSelf, changed = std::move(changed), recorded = seen.recorded] {
        if (const auto self = weakSelf.lock())
            self->reloadFromChangedFile(changed, recorded);
    });
}

// Works in two steps: the first only identifies the file, so an unchanged one costs no full read.
// The second takes the identity again from the open file, so that the identity handed on belongs
// to the data even if the file changed between the steps.
bool VLFeedXMLFileManager::readChangedFile(const Snapshot &seen, ChangedFile *changed)
{
    const QUrl url = QUrl::fromLocalFile(seen.path);
    // No presenter: reading reports nothing back to anyone, and this thread must not ask the feed for its
    // URL.
    VLFileCoordinator coordinator;
    VLFileIdentity current;
    VLError error;
    const bool identified = coordinator.coordinateReadingItemAtURL(
        url, &error, [&current](const QUrl &fileURL, VLError *statError) {
            const QString path = fileURL.toLocalFile();
            current = VLFileIdentity::ofPath(QFile::encodeName(path).toStdString());
            if (!current.exists)
                VLError::set(statError, VLError::fromErrno(errno, couldNotReadDescription(path)));
            return current.exists;
        });
    if (!identified) {
        // Removed between the notice and the read: like any deletion, nothing to do.
        if (error.domain() != VLErrorDomain::POSIX || error.code() != ENOENT)
            VLLog::log("Couldn't get date modified for changed feed: %@", error);
        return false;
    }
    // Sync tools keep the other machine's (older) date, and a permissions change leaves the file as it was:
    // only a file that differs from what we last read or wrote is news.
    if (current == seen.recorded)
        return false;
    const bool read = coordinator.coordinateReadingItemAtURL(
        url, &error, [changed](const QUrl &fileURL, VLError *readError) {
            return readFile(fileURL.toLocalFile(), &changed->data, &changed->identity, readError);
        });
    if (!read) {
        VLLog::log("Couldn't read changed data for feed %@: %@:", seen.feedName, error);
        return false;
    }
    changed->modified = modificationDate(changed->identity);
    return true;
}

// Each condition may have changed while the block waited. For example, data read when identity A
// was on record is dropped if a save has recorded B since.
void VLFeedXMLFileManager::reloadFromChangedFile(const ChangedFile &changed,
                                                 const VLFileIdentity &seenRecorded)
{
    if (!m_feed || m_libraryIsClosing || !m_registered)
        return;
    // We wrote or read the file since the data was read: the data is older than what the feed holds.
    if (snapshot().recorded != seenRecorded)
        return;
    if (!m_feed->isLoaded() && !m_unloadedByFailedReload)
        return;

    const SaveSuspension suspension(*this);
    // The list holds shared pointers, so the old items outlive the reload and can still be
    // compared afterwards. After a failed reload the feed no longer has them, and the list kept
    // from then is used.
    const QList<std::shared_ptr<VLFeedItem>> itemsBefore =
        m_feed->isLoaded() ? m_feed->items() : m_itemsBeforeFailedReload;
    // Fetched before the reload, which may leave the feed without a title for the log message.
    const QString name = snapshot().feedName;
    VLError error;
    if (!m_feed->reloadFromData(changed.data, ChangedFileType, &error)) {
        VLLog::log("Error reloading feed %@ from changed file: %@", name, error);
        // The rebuild read the file again; when that failed too the feed is unloaded, and then writes nothing
        // over the file until a complete one arrives.
        if (!m_feed->isLoaded()) {
            m_unloadedByFailedReload = true;
            // If several reloads fail in a row, this stores the same list again, so the editors
            // are finally compared with the items of the last good state.
            m_itemsBeforeFailedReload = itemsBefore;
        }
        // The failed file is recorded as well, so another notice about the same file does not try
        // it again.
        updateSnapshot(&changed.identity);
        return;
    }
    m_unloadedByFailedReload = false;
    m_itemsBeforeFailedReload.clear();
    m_feed->setLastDateXMLFileChanged(changed.modified);
    updateSnapshot(&changed.identity);
    updateEditors(itemsBefore);
}

// Matches old and new items by guid, as a reload makes new item objects. With a, b and c before
// and b, c and d after, the editor of a is closed, while those of b and c receive the new objects.
void VLFeedXMLFileManager::updateEditors(const QList<std::shared_ptr<VLFeedItem>> &itemsBefore)
{
    VLItemEditorRegistry *editors = VLItemEditorRegistry::shared();
    if (!editors)
        return;
    const QList<std::shared_ptr<VLFeedItem>> &itemsAfter = m_feed->items();
    const QSet<QString> guidsAfter = guidsOf(itemsAfter);
    QList<std::shared_ptr<VLFeedItem>> vanished;
    for (const auto &item : itemsBefore) {
        if (!guidsAfter.contains(item->guid()))
            vanished.append(item);
    }
    if (!vanished.isEmpty())
        editors->closeAndRemoveEditorsForItems(vanished);
    for (const auto &item : itemsAfter) {
        VLItemEditor *editor = editors->existingEditorForItemWithGUID(m_feed, item->guid());
        if (!editor)
            continue;
        // An editor with edits gets the new item only as its original; setItem is kept for editors
        // without any.
        if (editor->itemEdited())
            editor->setOriginalItem(item);
        else
            editor->setItem(item);
    }
}
