/*
 * Counts record writes and deletions from a folder's inotify events, read on a thread of its own.
 * The constructor starts that thread only once the watch is in place. The thread sleeps in poll
 * until events arrive or the eventfd is written; stopping writes it, lets the thread empty the
 * queue, joins it and then answers the counts, which the mutex guards.
 */
#include "VLRecordFileCounter.h"

#include "model/VLFeedItemAttributes.h"

#include <QFile>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

VLRecordFileCounter::VLRecordFileCounter(const QString &folder)
{
    m_inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    m_stop = ::eventfd(0, EFD_CLOEXEC);
    if (m_inotify < 0 || m_stop < 0)
        return;
    m_watch = ::inotify_add_watch(m_inotify, QFile::encodeName(folder).constData(),
                                  IN_MOVED_TO | IN_CREATE | IN_DELETE);
    if (m_watch >= 0)
        m_reader = std::thread([this] { readEvents(); });
}

VLRecordFileCounter::~VLRecordFileCounter()
{
    // The reader uses both descriptors, so it has to be joined before they close.
    stop();
    if (m_inotify >= 0)
        ::close(m_inotify);
    if (m_stop >= 0)
        ::close(m_stop);
}

VLRecordFileCounter::Counts VLRecordFileCounter::stop()
{
    // A second call, such as the destructor's, finds nothing to join and answers the same counts.
    if (m_reader.joinable()) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stop, &one, sizeof one);
        m_reader.join();
    }
    std::lock_guard lock(m_mutex);
    m_counts.recordsWritten = m_written.size();
    return m_counts;
}

void VLRecordFileCounter::readEvents()
{
    const QString suffix = u'.' + VLFeedItemAttributes::FileExtension;
    alignas(inotify_event) char buffer[64 * 1024];
    bool stopping = false;
    for (;;) {
        pollfd descriptors[] = {{m_inotify, POLLIN, 0}, {m_stop, POLLIN, 0}};
        // Once asked to stop, whatever is still queued is read before leaving.
        if (::poll(descriptors, stopping ? 1 : 2, stopping ? 0 : -1) < 0)
            continue;
        if (descriptors[1].revents & POLLIN)
            stopping = true;
        // The descriptor is non-blocking: on an empty queue read fails at once, which ends the
        // loop when stopping.
        const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
        if (length <= 0) {
            if (stopping)
                return;
            continue;
        }
        std::lock_guard lock(m_mutex);
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            // An overflow event has no name, so it must be caught before the suffix test drops it.
            if (event->mask & IN_Q_OVERFLOW) {
                m_counts.overflowed = true;
                continue;
            }
            const QString name = event->len ? QFile::decodeName(event->name) : QString();
            if (!name.endsWith(suffix))
                continue;
            if (event->mask & IN_DELETE) {
                ++m_counts.deletes;
            } else {
                ++m_counts.writes;
                // Three writes of one record add 3 to writes but one name here.
                m_written.insert(name);
            }
        }
    }
}
