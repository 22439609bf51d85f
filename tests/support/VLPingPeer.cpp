/*
 * Runs ping_peer.py as a child process and reads back, from files in a temporary folder, the
 * requests it received. The constructor also reserves a second port that refuses connections, and
 * start() fails without it. After a successful start(), url() picks the kind of answer by its
 * path; kill() can end the peer early, and requests() and logs() still work afterwards.
 */
#include "VLPingPeer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The script sits beside this file; CMake compiles sources by their absolute path.
QString scriptPath()
{
    return QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("ping_peer.py"));
}

QString pathForAnswer(VLPingPeer::Answer answer)
{
    switch (answer) {
    case VLPingPeer::Answer::Accept:
        return QStringLiteral("/ok");
    case VLPingPeer::Answer::Flerror:
        return QStringLiteral("/flerror");
    case VLPingPeer::Answer::Fault:
        return QStringLiteral("/fault");
    case VLPingPeer::Answer::Status500:
        return QStringLiteral("/http500");
    case VLPingPeer::Answer::NotXML:
        return QStringLiteral("/garbage");
    }
    return {};
}

QByteArray readPeerFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a request whose body file is missing is
    // still listed, with an empty body.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

VLPingPeer::VLPingPeer()
{
    // Bound without listen(): a connection to it is refused at once, and nobody else can take the port.
    m_closedSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed address asks for port 0, so the kernel picks one, and getsockname() writes the
    // pick back into the same structure. The descriptor stays open until the destructor, which is
    // what keeps the port reserved.
    if (m_closedSocket >= 0 && ::bind(m_closedSocket, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
        ::getsockname(m_closedSocket, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        m_closedPort = ntohs(address.sin_port);
}

VLPingPeer::~VLPingPeer()
{
    kill();
    if (m_closedSocket >= 0)
        ::close(m_closedSocket);
}

bool VLPingPeer::start(QString *problem)
{
    if (!m_folder.isValid() || m_closedPort == 0) {
        *problem = QStringLiteral("no temporary folder or no port to hold closed");
        return false;
    }
    m_process = std::make_unique<QProcess>();
    m_process->start(QStringLiteral("/usr/bin/python3"), {scriptPath(), m_folder.path()});
    const QDeadlineTimer deadline(10000);
    // Waits in slices of 100 ms until a whole line is there, the script has exited or ten seconds
    // have passed. Part of a line does not end the wait, so the port is never read half written.
    while (!m_process->canReadLine() && m_process->state() != QProcess::NotRunning && !deadline.hasExpired())
        m_process->waitForReadyRead(100);
    bool isNumber = false;
    m_port = quint16(m_process->readLine().trimmed().toUInt(&isNumber));
    if (!isNumber || m_port == 0) {
        *problem = QStringLiteral("the ping peer reported no port.\n") + logs();
        kill();
        return false;
    }
    return true;
}

// Does nothing when no process is held, so the destructor may call it after a test already has.
// The port number is kept: url() then names an address where the peer no longer answers.
void VLPingPeer::kill()
{
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(5000);
    // Read after the process has finished, to get its last words, and before reset() destroys the
    // object that buffers them.
    m_output += QString::fromUtf8(m_process->readAllStandardError());
    m_process.reset();
}

QUrl VLPingPeer::url(Answer answer) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathForAnswer(answer)));
}

QUrl VLPingPeer::closedPortURL() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/ok").arg(m_closedPort));
}

QList<VLPingPeer::Request> VLPingPeer::requests() const
{
    QList<Request> requests;
    const QDir folder(m_folder.path());
    // The metadata file is renamed into place last: a request with one is complete.
    for (const QString &name : folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const QJsonObject meta = QJsonDocument::fromJson(readPeerFile(folder.filePath(name))).object();
        // Metadata and body share a base name, and only the last suffix is cut: "7.json" goes with
        // "7.body", "a.b.json" with "a.b.body". The order of the result is that of the file names.
        requests.append(
            {meta.value(QStringLiteral("path")).toString(),
             meta.value(QStringLiteral("contentType")).toString().toUtf8(),
             readPeerFile(folder.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".body")))});
    }
    return requests;
}

QString VLPingPeer::logs() const
{
    // Output of peers already killed comes first, then what the running one has written to its
    // error stream.
    QString output = m_output;
    if (m_process)
        output += QString::fromUtf8(m_process->readAllStandardError());
    return QStringLiteral("--- ping peer\n") + output;
}
