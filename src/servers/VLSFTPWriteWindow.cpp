/*
 * Keeps an upload's unacknowledged bytes as one run in a buffer, m_pending bytes from m_start on,
 * topped up by the reader and offered whole to the writer once per step. The caller repeats step
 * until it answers Finished or a failure.
 */
#include "VLSFTPWriteWindow.h"

#include <cstring>

VLSFTPWriteWindow::VLSFTPWriteWindow(qint64 windowSize)
    : m_windowSize(windowSize), m_buffer(new char[size_t(2 * windowSize)])
{
}

VLSFTPWriteWindow::Step VLSFTPWriteWindow::step(const Reader &reader, const Writer &writer,
                                                qint64 *acknowledged)
{
    *acknowledged = 0;
    if (!m_endOfFile && m_pending < m_windowSize) {
        // With a window of 8 and m_start at 9, the pending bytes move to the front; at 8 they
        // stay, since 8 + 8 still fits the 16-byte buffer.
        if (m_start > m_windowSize) {
            std::memmove(m_buffer.get(), m_buffer.get() + m_start, size_t(m_pending));
            m_start = 0;
        }
        while (!m_endOfFile && m_pending < m_windowSize) {
            const qint64 count = reader(m_buffer.get() + m_start + m_pending, m_windowSize - m_pending);
            if (count < 0) {
                *acknowledged = count;
                return Step::ReadFailed;
            }
            m_endOfFile = count == 0;
            m_pending += count;
        }
    }
    if (m_pending == 0)
        return Step::Finished;
    const qint64 written = writer(m_buffer.get() + m_start, m_pending);
    if (written < 0) {
        *acknowledged = written;
        return Step::WriteFailed;
    }
    m_start += written;
    m_pending -= written;
    *acknowledged = written;
    return Step::Acknowledged;
}
