/*
 * Runs the Python SFTP peer as a child process; the two share one temporary folder. start() lays
 * out the password, the authorized keys and the served root there, then launches the script and
 * reads the port from its first output line. The script's files in the same folder are the source
 * for attempts(), logs() and hostPublicKeyLine(). Keys have to be authorized before start().
 */
#include "VLAsyncSSHPeer.h"

#include "VLLoopbackPort.h"
#include "VLServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// These words are the script's command-line argument, so they must stay in step with it.
QString asyncSSHLoginName(VLAsyncSSHPeer::Login login)
{
    switch (login) {
    case VLAsyncSSHPeer::Login::Password:
        return QStringLiteral("password");
    case VLAsyncSSHPeer::Login::KeyboardInteractiveOnePrompt:
        return QStringLiteral("kbdint1");
    case VLAsyncSSHPeer::Login::KeyboardInteractiveTwoPrompts:
        return QStringLiteral("kbdint2");
    case VLAsyncSSHPeer::Login::PublicKey:
        return QStringLiteral("publickey");
    }
    // Reached only by a value outside the enum; with no default case, the compiler can warn about
    // an unhandled login.
    return {};
}

QByteArray readPeerFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

VLAsyncSSHPeer::VLAsyncSSHPeer(Login login) : m_login(login) {}

VLAsyncSSHPeer::~VLAsyncSSHPeer()
{
    kill();
}

QString VLAsyncSSHPeer::password()
{
    return QStringLiteral("Pq9-peer-Secret");
}

QString VLAsyncSSHPeer::rootFolder() const
{
    return m_folder.path() + QStringLiteral("/root");
}

QByteArray VLAsyncSSHPeer::hostPublicKeyLine() const
{
    const QList<QByteArray> fields = readPeerFile(m_folder.path() + QStringLiteral("/hostkey.pub")).split(' ');
    // Keeps the key type and the key and drops the comment: "ssh-ed25519 AAAA me" gives
    // "ssh-ed25519 AAAA". The trim removes the line end when there is no comment. A missing file
    // gives a single empty field and so an empty answer.
    return fields.size() >= 2 ? fields.at(0) + ' ' + fields.at(1).trimmed() : QByteArray();
}

bool VLAsyncSSHPeer::authorizeKey(const QString &publicKeyFile, QString *problem)
{
    QFile keys(m_folder.path() + QStringLiteral("/authorized_keys"));
    const QByteArray line = readPeerFile(publicKeyFile).trimmed() + '\n';
    // An unreadable or empty key file leaves just the added newline, of size 1, and is refused.
    if (line.size() < 2 || !keys.open(QIODevice::Append) || keys.write(line) != line.size()) {
        *problem = QStringLiteral("cannot authorize %1").arg(publicKeyFile);
        return false;
    }
    return true;
}

QStringList VLAsyncSSHPeer::attempts() const
{
    return QString::fromUtf8(readPeerFile(m_folder.path() + QStringLiteral("/attempts.log")))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool VLAsyncSSHPeer::start(QString *problem)
{
    QFile passwordFile(m_folder.path() + QStringLiteral("/password"));
    QFile keys(m_folder.path() + QStringLiteral("/authorized_keys"));
    // The key file is opened for appending, which creates it if missing but keeps the keys that
    // authorizeKey() put there.
    if (!m_folder.isValid() || !QDir().mkpath(rootFolder()) || !passwordFile.open(QIODevice::WriteOnly) ||
        passwordFile.write(password().toUtf8()) < 0 || !keys.open(QIODevice::Append)) {
        *problem = QStringLiteral("cannot lay out %1").arg(m_folder.path());
        return false;
    }
    // Flushes the password to disk before the peer is launched.
    passwordFile.close();
    for (const char *folder : {"odd", "many"})
        QDir(rootFolder()).mkpath(QString::fromLatin1(folder));
    m_process = std::make_unique<QProcess>();
    m_process->setStandardErrorFile(m_folder.path() + QStringLiteral("/peer.err"));
    m_process->start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(VELMOR_ASYNCSSH_PEER_SCRIPT), m_folder.path(), asyncSSHLoginName(m_login)});
    const QDeadlineTimer deadline(15000);
    // Waits in steps of 100 ms for a whole line, so that half a port number is never read, and
    // gives up early when the peer ends.
    while (!m_process->canReadLine() && m_process->state() != QProcess::NotRunning && !deadline.hasExpired())
        m_process->waitForReadyRead(100);
    // A missing line or one that is no number converts to 0, so the one check below covers a
    // timeout, an early end and other output.
    m_port = quint16(m_process->readLine().trimmed().toUInt());
    if (m_port == 0) {
        *problem = QStringLiteral("the asyncssh peer did not start.\n") + logs();
        return false;
    }
    return true;
}

// May be called repeatedly or before start(). The folder stays, so attempts() and logs() still
// answer afterwards.
void VLAsyncSSHPeer::kill()
{
    if (!m_process)
        return;
    VLTest::killServerProcess(*m_process);
    m_process.reset();
}

QString VLAsyncSSHPeer::logs() const
{
    return QStringLiteral("--- asyncssh peer\n%1--- attempts\n%2")
        .arg(QString::fromUtf8(readPeerFile(m_folder.path() + QStringLiteral("/peer.err"))),
             QString::fromUtf8(readPeerFile(m_folder.path() + QStringLiteral("/attempts.log"))));
}
