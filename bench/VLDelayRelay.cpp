/*
 * Carries TCP connections to a port on the same machine and delays the bytes both ways. start()
 * opens the listener and the accepting thread; an accepted client gets a Link of two Directions,
 * each a queue between a reading and a sending thread under its own mutex. m_mutex guards the link
 * list and the stop flag. Threads end when their sockets are shut down, which the destructor does
 * before joining them.
 */
#include "VLDelayRelay.h"

#include <QByteArray>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t DelayRelayChunkSize = 256 * 1024;

bool delayRelayWriteAll(int socket, const char *data, qsizetype length)
{
    // send() may take only part: if 100 of 256 KiB go out, the next pass offers the remaining 156.
    // MSG_NOSIGNAL turns a closed peer into false instead of a SIGPIPE.
    while (length > 0) {
        const ssize_t written = ::send(socket, data, size_t(length), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        length -= written;
    }
    return true;
}

} // namespace

struct VLDelayRelay::Direction
{
    int from = -1;
    int to = -1;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<std::chrono::steady_clock::time_point, QByteArray>> chunks;
    // Set once by the reader; chunks still queued go out before the writer acts on it.
    bool ended = false;
    std::thread reader;
    std::thread writer;
};

struct VLDelayRelay::Link
{
    int client = -1;
    int server = -1;
    Direction upstream;
    Direction downstream;
};

VLDelayRelay::VLDelayRelay(quint16 targetPort, std::chrono::milliseconds delay)
    : m_targetPort(targetPort), m_delay(delay)
{
}

VLDelayRelay::~VLDelayRelay()
{
    {
        // Released before the joins, because the acceptor needs this mutex to finish a connection
        // it has just taken.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (const auto &link : m_links) {
            ::shutdown(link->client, SHUT_RDWR);
            ::shutdown(link->server, SHUT_RDWR);
        }
    }
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_acceptor.joinable())
        m_acceptor.join();
    // With the acceptor gone the list no longer changes, so no lock is needed. Descriptors are
    // closed only after the joins, so no thread can meet a reused number.
    for (const auto &link : m_links) {
        for (Direction *direction : {&link->upstream, &link->downstream}) {
            direction->reader.join();
            direction->writer.join();
        }
        ::close(link->client);
        ::close(link->server);
    }
    if (m_listener >= 0)
        ::close(m_listener);
}

bool VLDelayRelay::start(QString *problem)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at 0, so the system picks a free one and getsockname() reads it back.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 8) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        *problem = QStringLiteral("the delay relay cannot listen: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptConnections(); });
    return true;
}

void VLDelayRelay::acceptConnections()
{
    for (;;) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        target.sin_port = htons(m_targetPort);
        if (server < 0 || ::connect(server, reinterpret_cast<sockaddr *>(&target), sizeof target) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            continue;
        }
        // Without this, small writes could be held back beyond the intended delay.
        const int noDelay = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        std::lock_guard lock(m_mutex);
        // The destructor may have walked the list already; a link added now would never be shut
        // down.
        if (m_stopping) {
            ::close(client);
            ::close(server);
            return;
        }
        // On the heap, so the Direction addresses held by the threads survive the move into the
        // list.
        auto link = std::make_unique<Link>();
        link->client = client;
        link->server = server;
        link->upstream.from = link->downstream.to = client;
        link->upstream.to = link->downstream.from = server;
        for (Direction *direction : {&link->upstream, &link->downstream}) {
            direction->reader = std::thread([this, direction] { relay(*direction); });
            direction->writer = std::thread([this, direction] { send(*direction); });
        }
        m_links.push_back(std::move(link));
    }
}

// Reads chunks as they come and stamps each with the time it may leave.
void VLDelayRelay::relay(Direction &direction)
{
    QByteArray buffer(DelayRelayChunkSize, Qt::Uninitialized);
    for (;;) {
        const ssize_t count = ::recv(direction.from, buffer.data(), size_t(buffer.size()), 0);
        if (count < 0 && errno == EINTR)
            continue;
        std::lock_guard lock(direction.mutex);
        if (count <= 0) {
            direction.ended = true;
            direction.changed.notify_one();
            return;
        }
        // Due times count from arrival, so delays overlap: with 50 ms, chunks read at 0 and 10 ms
        // leave at 50 and 60, not 50 and 100.
        direction.chunks.emplace_back(std::chrono::steady_clock::now() + m_delay, buffer.left(count));
        direction.changed.notify_one();
    }
}

// Sends each chunk once its delay is over; passes the end on as a half-close.
void VLDelayRelay::send(Direction &direction)
{
    for (;;) {
        std::unique_lock lock(direction.mutex);
        direction.changed.wait(lock, [&] { return direction.ended || !direction.chunks.empty(); });
        if (direction.chunks.empty()) {
            ::shutdown(direction.to, SHUT_WR);
            return;
        }
        auto [due, chunk] = std::move(direction.chunks.front());
        direction.chunks.pop_front();
        // The reader must be able to queue and stamp further chunks during the sleep.
        lock.unlock();
        std::this_thread::sleep_until(due);
        // Ending the reads wakes this direction's reader, which would otherwise go on filling a
        // queue nobody empties.
        if (!delayRelayWriteAll(direction.to, chunk.constData(), chunk.size())) {
            ::shutdown(direction.from, SHUT_RD);
            return;
        }
    }
}
