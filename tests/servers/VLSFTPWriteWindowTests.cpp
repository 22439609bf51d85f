/*
 * Drives the SFTP write window with a scripted reader and a fake server, and checks that each byte
 * arrives once, in order, and is counted once. The caller repeats step(), which gets bytes from
 * the reader, hands the writer the unacknowledged bytes with any new ones behind them, and returns
 * how many were acknowledged. Any answer other than Acknowledged ends the loop.
 */
#include "servers/VLSFTPWriteWindow.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A stand-in for libssh2_sftp_write: it takes the bytes beyond those still in flight from the previous
// call (the caller must offer those again, first), keeps at most its own limit in flight, and acknowledges
// a share of them each call.
struct InFlightWriter
{
    QByteArray received;
    qint64 inFlight = 0;
    qint64 maximumInFlight = 0;
    qint64 acknowledgeAtMost = 0;
    // The fixed seed gives the same series of short acknowledgements on every run, so a failure
    // can be repeated.
    QRandomGenerator random{7};

    qint64 write(const char *buffer, qint64 count)
    {
        EXPECT_GE(count, inFlight) << "bytes in flight were not offered again";
        // The first inFlight bytes of the buffer were received by an earlier call. With 30 in
        // flight and 100 offered, 70 are appended; if the window offered them in another order,
        // the received data would differ from the file.
        received.append(buffer + inFlight, count - inFlight);
        inFlight = count;
        maximumInFlight = std::max(maximumInFlight, inFlight);
        // bounded(n) gives 0 to n - 1, so this is 1 to n, cut to what is in flight. A limit of 1
        // therefore acknowledges a single byte per call.
        const qint64 acknowledged = std::min<qint64>(inFlight, 1 + random.bounded(int(acknowledgeAtMost)));
        inFlight -= acknowledged;
        return acknowledged;
    }
};

// Multiplying alone would repeat every 256 bytes; the i / 251 term shifts the pattern, so lost or
// doubled blocks show. Byte 251 is 114, where the product alone gives 113.
QByteArray windowPatternBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 251) & 0xff);
    return bytes;
}

} // namespace

TEST(VLSFTPWriteWindowTest, SendsEveryByteOnceAndReportsItAcknowledgedOnce)
{
    const struct
    {
        qint64 fileSize;
        qint64 windowSize;
        qint64 readPiece;      // the most one read returns
        qint64 acknowledgeAtMost;
    } cases[] = {
        {0, 1024, 1024, 100},
        {131072, 131072, 131072, 131072}, // exactly one window, acknowledged whole
        {131073, 131072, 131072, 30000},  // one byte more than the window
        {1000000, 65536, 4096, 30000},    // short reads and short writes
        {1000000, 65536, 65536, 1},       // a byte at a time comes back
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fileSize);
        const QByteArray file = windowPatternBytes(c.fileSize);
        qint64 readOffset = 0;
        const VLSFTPWriteWindow::Reader reader = [&](char *buffer, qint64 maximum) -> qint64 {
            // The smallest of what the window asks for, the case's read size and the rest of the
            // file. At the end the rest is 0, which tells the window that the file is over.
            const qint64 count = std::min({maximum, c.readPiece, qint64(file.size()) - readOffset});
            std::copy_n(file.constData() + readOffset, count, buffer);
            readOffset += count;
            return count;
        };
        InFlightWriter server;
        server.acknowledgeAtMost = c.acknowledgeAtMost;
        const VLSFTPWriteWindow::Writer writer = [&](const char *buffer, qint64 count) {
            return server.write(buffer, count);
        };

        VLSFTPWriteWindow window(c.windowSize);
        qint64 progress = 0;
        qint64 acknowledged = 0;
        VLSFTPWriteWindow::Step step;
        while ((step = window.step(reader, writer, &acknowledged)) == VLSFTPWriteWindow::Step::Acknowledged)
            progress += acknowledged;
        EXPECT_EQ(step, VLSFTPWriteWindow::Step::Finished);
        EXPECT_EQ(server.received, file);
        // The sum of all acknowledgements must equal the file size, or a progress display fed from
        // it would end short or run over.
        EXPECT_EQ(progress, c.fileSize);
        EXPECT_EQ(readOffset, c.fileSize);
        // The fake server keeps the largest number of bytes it had pending, which the window size
        // must bound.
        EXPECT_LE(server.maximumInFlight, c.windowSize);
    }
}

// A negative answer from the reader or the writer ends the step with its own result, and the
// number itself comes back through the last argument.
TEST(VLSFTPWriteWindowTest, ReadAndWriteFailuresStopWithTheirAnswer)
{
    VLSFTPWriteWindow window(1024);
    qint64 answer = 0;
    const auto failingReader = [](char *, qint64) -> qint64 { return -1; };
    const auto unusedWriter = [](const char *, qint64 count) { return count; };
    EXPECT_EQ(window.step(failingReader, unusedWriter, &answer), VLSFTPWriteWindow::Step::ReadFailed);
    EXPECT_EQ(answer, -1);

    // A new window, so the write failure is not mixed with the state that the failed read left
    // behind.
    VLSFTPWriteWindow second(1024);
    const auto oneByteReader = [](char *buffer, qint64) -> qint64 {
        buffer[0] = 'x';
        return 1;
    };
    const auto failingWriter = [](const char *, qint64) -> qint64 { return -9; };
    EXPECT_EQ(second.step(oneByteReader, failingWriter, &answer), VLSFTPWriteWindow::Step::WriteFailed);
    EXPECT_EQ(answer, -9);
}
