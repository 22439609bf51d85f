/*
 * Finds the processes below a server by the parent links in /proc and kills them together with it.
 * The order matters: the root is stopped, its descendants are listed and killed, and the root goes
 * last, because the children of a dead process get a new parent and could no longer be traced to
 * it.
 */
#include "VLServerProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <signal.h>

std::vector<pid_t> VLTest::descendantProcesses(pid_t root)
{
    std::vector<std::pair<pid_t, pid_t>> parents; // (process, its parent)
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isNumber = false;
        const pid_t pid = entry.toInt(&isNumber);
        if (!isNumber)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // A process may end between the listing and this open; it is passed over.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so read after its closing parenthesis.
        const QByteArray line = stat.readAll();
        // "12 (a b) S 7 ..." leaves "S 7 ...", so field 1 is the parent, 7.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.emplace_back(pid, pid_t(fields.at(1).toInt()));
    }
    std::vector<pid_t> found{root};
    // The list grows while it is walked, one generation after another; an index stays valid when
    // push_back moves the storage.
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
    // A process that is not running has the ID 0, and kill(0, ...) would signal the test's own
    // process group.
    if (pid > 0) {
        ::kill(pid, SIGSTOP); // forks nothing more meanwhile
        for (const pid_t session : descendantProcesses(pid))
            ::kill(session, SIGKILL);
        ::kill(pid, SIGKILL);
    }
    process.waitForFinished(5000);
}
