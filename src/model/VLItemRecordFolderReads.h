#pragma once

#include "platform/VLError.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The item record folders of the feeds a library load is about to read, read ahead on worker threads in
// parallel while the main thread builds the feeds in order. Only the files are read and parsed here; the
// records are made, and every message logged, where the feed takes its folder, so the model and its
// notifications stay on the thread and in the order of a load without it. A folder the feed asks for
// before a worker has reached it is read there and then, so the load never waits on a folder no one reads.
// While one exists, it is the current thread's (nested ones stack).
class VLItemRecordFolderReads
{
public:
    // A folder entry: its file name and, for a file that is not a hidden or conflict-copy name, the
    // dictionary read from it or the error of the read (which nothing has logged yet).
    struct Entry
    {
        QString name;
        std::optional<QVariantMap> dictionary;
        VLError error;
    };

    explicit VLItemRecordFolderReads(const QStringList &folders);
    ~VLItemRecordFolderReads();
    VLItemRecordFolderReads(const VLItemRecordFolderReads &) = delete;
    VLItemRecordFolderReads &operator=(const VLItemRecordFolderReads &) = delete;

    static VLItemRecordFolderReads *current();

    // The folder's entries, sorted by name, once; none for a folder that is not one of the reads, or that
    // was taken before.
    std::optional<QList<Entry>> take(const QString &folder);
    // Reads the folder on the calling thread: what a worker does for each folder.
    static QList<Entry> readFolder(const QString &folder);

private:
    struct Folder
    {
        QString path;
        std::atomic<bool> claimed = false;
        bool done = false;
        bool taken = false;
        QList<Entry> entries;
    };

    void work();
    void read(Folder &folder);

    std::vector<std::unique_ptr<Folder>> m_folders;
    QHash<QString, Folder *> m_byPath;
    std::atomic<size_t> m_next = 0;
    std::mutex m_mutex;
    std::condition_variable m_folderDone;
    std::vector<std::thread> m_workers;
    VLItemRecordFolderReads *m_previous;
};
