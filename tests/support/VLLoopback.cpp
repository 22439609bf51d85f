#include "VLLoopback.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

int VLTest::bindLoopback(quint16 port)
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

quint16 VLTest::freeLoopbackPort()
{
    // Port 0 lets the kernel choose and getsockname() tells its choice. The socket is closed
    // before returning, so another process can still take the port before the caller binds it.
    const int fd = bindLoopback(0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const bool known = ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    ::close(fd);
    return known ? ntohs(address.sin_port) : 0;
}

bool VLTest::acceptsLoopbackConnections(quint16 port)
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

std::vector<pid_t> VLTest::descendantProcesses(pid_t root)
{
    std::vector<std::pair<pid_t, pid_t>> parents; // (process, its parent)
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isNumber = false;
        const pid_t pid = entry.toInt(&isNumber);
        if (!isNumber)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process that ended since the folder was listed has no stat file any more and is
        // skipped.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so read after its closing parenthesis.
        const QByteArray line = stat.readAll();
        // The 2 skips the parenthesis and the space: "42 (a b) S 7 1" leaves "S 7 1", so field 1
        // is the parent, 7.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.emplace_back(pid, pid_t(fields.at(1).toInt()));
    }
    std::vector<pid_t> found{root};
    // The list grows while it is walked, hence the index: push_back() can invalidate iterators.
    // With 11 below 10 and 12 below 11, root 10 gives 10, 11, 12, and the root is dropped at the
    // end.
    for (size_t i = 0; i < found.size(); ++i) {
        for (const auto &[pid, parent] : parents) {
            if (parent == found[i])
                found.push_back(pid);
        }
    }
    found.erase(found.begin());
    return found;
}

void VLTest::killServerProcess(QProcess &process)
{
    const auto pid = pid_t(process.processId());
    // processId() is 0 when nothing runs, and kill() with 0 would signal the test's own process
    // group.
    if (pid > 0) {
        ::kill(pid, SIGSTOP); // forks nothing more meanwhile
        // Collected before the server dies: its orphans get another parent and could no longer be
        // found through it.
        for (const pid_t session : descendantProcesses(pid))
            ::kill(session, SIGKILL);
        ::kill(pid, SIGKILL);
    }
    process.waitForFinished(5000);
}
