/*
 * Reads folders ahead on a few threads while the owning thread takes the results, reading for
 * itself any folder no worker has begun. The atomic claimed flag lets exactly one thread read each
 * folder; entries and done then pass to the taker under m_mutex. The taken flag has no lock, so
 * take belongs to one thread. Instances must end on their own thread in reverse order of creation,
 * because each puts back the one before it.
 */
#include "VLItemRecordFolderReads.h"

#include "model/VLLibraryObject.h"
#include "platform/VLFileVersionConflicts.h"

#include <QDir>

#include <algorithm>

namespace {

thread_local VLItemRecordFolderReads *currentItemRecordFolderReads = nullptr;

// Enough workers to overlap the file reads and the parsing of several folders; the main thread builds
// the feeds beside them.
constexpr size_t MaximumRecordFolderWorkers = 4;

} // namespace

VLItemRecordFolderReads::VLItemRecordFolderReads(const QStringList &folders)
    : m_previous(currentItemRecordFolderReads)
{
    currentItemRecordFolderReads = this;
    m_folders.reserve(folders.size());
    for (const QString &path : folders) {
        if (m_byPath.contains(path))
            continue;
        auto folder = std::make_unique<Folder>();
        folder->path = path;
        m_byPath.insert(path, folder.get());
        m_folders.push_back(std::move(folder));
    }
    // The core count may be reported as 0, hence the minimum of one: 3 folders on 8 cores get 3
    // workers, no folders get none. Workers start last because they read m_folders without a lock.
    const size_t workers =
        std::min({m_folders.size(), MaximumRecordFolderWorkers, size_t(std::max(1u, std::thread::hardware_concurrency()))});
    m_workers.reserve(workers);
    for (size_t i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

VLItemRecordFolderReads::~VLItemRecordFolderReads()
{
    // Folders no one took are not read any more.
    m_next = m_folders.size();
    // A worker still finishes the folder it is reading, and only then may the members it uses go
    // away.
    for (std::thread &worker : m_workers)
        worker.join();
    currentItemRecordFolderReads = m_previous;
}

VLItemRecordFolderReads *VLItemRecordFolderReads::current()
{
    return currentItemRecordFolderReads;
}

std::optional<QList<VLItemRecordFolderReads::Entry>> VLItemRecordFolderReads::take(const QString &path)
{
    Folder *folder = m_byPath.value(path);
    if (!folder || folder->taken)
        return std::nullopt;
    folder->taken = true;
    // The exchange answers the old value: false means the folder is now ours to read, true that a
    // worker has it and the wait below is needed.
    if (!folder->claimed.exchange(true))
        read(*folder);
    std::unique_lock lock(m_mutex);
    m_folderDone.wait(lock, [folder] { return folder->done; });
    return std::move(folder->entries);
}

QList<VLItemRecordFolderReads::Entry> VLItemRecordFolderReads::readFolder(const QString &folder)
{
    QList<Entry> entries;
    const QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    entries.reserve(names.size());
    for (const QString &name : names) {
        Entry entry{name, std::nullopt, {}};
        // Hidden files and conflict copies stay unread; the feed logs them as it passes them.
        if (!VLFileVersionConflicts::isForeignEntryName(name))
            entry.dictionary =
                VLLibraryObject::dictionaryFromPropertyListFile(folder + u'/' + name, &entry.error);
        entries.append(std::move(entry));
    }
    return entries;
}

void VLItemRecordFolderReads::work()
{
    // Each increment hands out a different index, and a folder the taker claimed first is passed
    // over.
    for (size_t index = m_next++; index < m_folders.size(); index = m_next++) {
        Folder &folder = *m_folders[index];
        if (!folder.claimed.exchange(true))
            read(folder);
    }
}

void VLItemRecordFolderReads::read(Folder &folder)
{
    // Read before locking, so that workers do not wait for each other's disk access.
    QList<Entry> entries = readFolder(folder.path);
    {
        const std::lock_guard lock(m_mutex);
        folder.entries = std::move(entries);
        folder.done = true;
    }
    m_folderDone.notify_all();
}
