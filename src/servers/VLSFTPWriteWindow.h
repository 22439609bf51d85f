#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

// The bytes of one upload between the local file and libssh2_sftp_write. libssh2 sends what it is offered
// as a train of write requests and returns once the first of them are acknowledged; the rest stays in
// flight, and the next call must offer those bytes again, first, followed by new ones. The window keeps the
// unacknowledged bytes and refills behind them up to its size, so every byte of the file is read once and
// the line stays busy while acknowledgements come back.
class VLSFTPWriteWindow
{
public:
    // Fills the buffer with up to maximum bytes; answers the count, 0 at the end of the file, <0 on error.
    using Reader = std::function<qint64(char *buffer, qint64 maximum)>;
    // Offers count bytes, the unacknowledged ones first; answers how many were acknowledged, <0 on error.
    using Writer = std::function<qint64(const char *buffer, qint64 count)>;
    enum class Step { Acknowledged, Finished, ReadFailed, WriteFailed };

    explicit VLSFTPWriteWindow(qint64 windowSize);

    // Refills the window and offers it once. Acknowledged: *acknowledged bytes reached the server (possibly
    // none); Finished: the whole file did. Failures carry the reader's or writer's negative answer.
    Step step(const Reader &reader, const Writer &writer, qint64 *acknowledged);

private:
    const qint64 m_windowSize;
    // Twice the window: the pending bytes move back to the front only once they have passed its middle, so
    // each byte is moved at most once.
    std::unique_ptr<char[]> m_buffer;
    qint64 m_start = 0;
    qint64 m_pending = 0;
    bool m_endOfFile = false;
};
