#include "VLLoopbackPort.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VLTest {

int bindLoopback(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

quint16 freeLoopbackPort()
{
    // Below the kernel's range of ephemeral ports (and the FTP server's passive ranges), so that no client
    // socket of a test running beside this one takes the port between this check and the server's bind.
    constexpr int First = 10000;
    constexpr int Count = 10000;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto port = quint16(First + QRandomGenerator::global()->bounded(Count));
        const int fd = bindLoopback(port);
        if (fd >= 0) {
            ::close(fd);
            return port;
        }
    }
    return 0;
}

bool loopbackPortAcceptsConnections(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

bool waitForLoopbackPort(quint16 port, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!loopbackPortAcceptsConnections(port)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace VLTest
