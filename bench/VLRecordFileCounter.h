#pragma once

#include <QSet>
#include <QString>

#include <mutex>
#include <thread>

// Counts what happens to the item record files of one folder while it watches, through inotify. Record
// files are only ever written atomically: a write is a record file put in place, renamed over the old one
// or, for a new record, linked in from an unnamed temporary file; a deletion is a record file removed.
// Temporary names do not count. It sees every process's changes, so nothing in the program under
// measurement has to count for it.
class VLRecordFileCounter
{
public:
    struct Counts
    {
        qint64 writes = 0;
        qint64 deletes = 0;
        // Distinct record files written.
        qint64 recordsWritten = 0;
        // The kernel dropped events: the counts are too low.
        bool overflowed = false;
    };

    // Starts watching the folder; isValid tells whether that worked.
    explicit VLRecordFileCounter(const QString &folder);
    ~VLRecordFileCounter();
    VLRecordFileCounter(const VLRecordFileCounter &) = delete;
    VLRecordFileCounter &operator=(const VLRecordFileCounter &) = delete;

    bool isValid() const { return m_watch >= 0; }
    // Stops watching, once every change made so far has been seen, and answers the counts.
    Counts stop();

private:
    void readEvents();

    int m_inotify = -1;
    int m_watch = -1;
    int m_stop = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    Counts m_counts;
    QSet<QString> m_written;
};
