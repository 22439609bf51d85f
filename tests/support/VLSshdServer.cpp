/*
 * Runs an sshd of its own on a loopback port, with host key, configuration and log in a temporary
 * folder. The first start() lays these out through prepare(); each start then takes a share in the
 * test account, launches sshd and tries the port until it accepts connections. kill() ends the
 * server with its sessions and gives the share back, and a later start() uses the same folder, key
 * and port again. The account's password and holder count are shared with other test processes
 * through files, the count under a lock.
 */
#include "VLSshdServer.h"

#include "VLLoopbackPort.h"
#include "VLServerProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <functional>
#include <mutex>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every sshd server on the machine shares the account and its password, and test processes run side by
// side, so the password and the number of servers holding the account live in a root-only folder under a
// file lock; the last server to stop locks the account again.
const char *const SshdAccountFolder = "/run/velmor-sftp-test";
// Keeps the threads of this process apart; the file lock does the same between processes.
std::mutex sshdAccountMutex;

// A missing or unreadable file gives empty bytes, which callers take as no holders, no key or no
// log.
QByteArray readSshdFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a tool to its end with the input on its standard input. A time-out, a crash and a non-zero
// exit code all count as failure, and the tool's own output goes into problem.
bool runSshdTool(const QString &program, const QStringList &arguments, const QByteArray &input,
                 QString *problem)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.write(input);
    // A tool that reads its input to the end, as chpasswd does, would otherwise wait for more.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *problem = QStringLiteral("%1 %2 failed: %3")
                       .arg(program, arguments.join(QLatin1Char(' ')), QString::fromUtf8(process.readAll()));
        return false;
    }
    return true;
}

// Runs `change` on the shared holder count under the machine-wide lock.
bool changeSshdAccountHolders(const std::function<bool(int &holders)> &change)
{
    std::lock_guard threadLock(sshdAccountMutex);
    ::mkdir(SshdAccountFolder, 0700);
    const QString folder = QString::fromLatin1(SshdAccountFolder);
    // O_CLOEXEC keeps the descriptor out of the tools started under the lock; a child that
    // inherited it could hold the lock beyond the close below. O_NOFOLLOW makes the open fail if
    // the path is a symbolic link.
    const int lockFile = ::open((folder + QStringLiteral("/lock")).toLocal8Bit().constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFile < 0 || ::flock(lockFile, LOCK_EX) != 0) {
        if (lockFile >= 0)
            ::close(lockFile);
        return false;
    }
    // Without a holders file, or with no number in it, the count starts at 0.
    int holders = readSshdFile(folder + QStringLiteral("/holders")).trimmed().toInt();
    // The change runs with the lock held, so setting the password and locking the account cannot
    // overlap between two processes.
    const bool done = change(holders);
    {
        // Written out before the lock is let go: a buffered count read by the next holder would be stale.
        QFile count(folder + QStringLiteral("/holders"));
        if (count.open(QIODevice::WriteOnly | QIODevice::Truncate))
            count.write(QByteArray::number(std::max(holders, 0)));
    }
    ::close(lockFile);
    return done;
}

bool holdSshdAccount(QString *problem)
{
    // The first holder takes the count from 0 to 1 and sets the password, which makes a locked
    // account usable again; a second one just makes it 2. If chpasswd fails the count stays 0, so
    // the next caller tries again.
    return changeSshdAccountHolders([problem](int &holders) {
        if (holders <= 0) {
            holders = 0;
            if (!runSshdTool(QStringLiteral("/usr/sbin/chpasswd"), {},
                             (VLSshdServer::userName() + QLatin1Char(':') + VLSshdServer::password() +
                              QLatin1Char('\n'))
                                 .toUtf8(),
                             problem))
                return false;
        }
        ++holders;
        return true;
    });
}

void releaseSshdAccount()
{
    // Going from 2 to 1 leaves the account open for the other server; going from 1 to 0 locks it.
    changeSshdAccountHolders([](int &holders) {
        QString problem;
        if (--holders <= 0)
            runSshdTool(QStringLiteral("/usr/bin/passwd"), {QStringLiteral("--lock"), VLSshdServer::userName()},
                        {}, &problem);
        return true;
    });
}

} // namespace

VLSshdServer::VLSshdServer(Login login) : m_login(login) {}

VLSshdServer::~VLSshdServer()
{
    kill();
}

QString VLSshdServer::userName()
{
    return QStringLiteral("velmor-sftp-test");
}

QString VLSshdServer::password()
{
    // Made once per boot and kept where only root reads it, so that every test process logs in with it.
    static const QString value = [] {
        ::mkdir(SshdAccountFolder, 0700);
        const QString path = QString::fromLatin1(SshdAccountFolder) + QStringLiteral("/password");
        // Two random numbers in base 36 give letters and digits alone, so neither a colon nor a
        // line break can upset the "name:password" line that chpasswd reads.
        const QString fresh = QStringLiteral("Vl-%1-%2")
                                  .arg(QRandomGenerator::system()->generate64(), 0, 36)
                                  .arg(QRandomGenerator::system()->generate(), 0, 36);
        // Written whole under a name of its own, then linked into place: a process that finds the file,
        // however soon after another made it, reads all of it.
        const QString draft = path + QStringLiteral(".%1").arg(::getpid());
        const int file = ::open(draft.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file >= 0) {
            const QByteArray bytes = fresh.toUtf8();
            // A short write counts as a failure, so an incomplete password is not linked into
            // place.
            const bool written = ::write(file, bytes.constData(), size_t(bytes.size())) == bytes.size();
            ::close(file);
            // link() fails when the path exists, so of several processes starting together one
            // sets the password. The others fall through and read the one it wrote.
            const bool linked = written && ::link(draft.toLocal8Bit().constData(), path.toLocal8Bit().constData()) == 0;
            ::unlink(draft.toLocal8Bit().constData());
            if (linked)
                return fresh;
        }
        return QString::fromUtf8(readSshdFile(path).trimmed());
    }();
    return value;
}

QString VLSshdServer::userFolder() const
{
    return folder() + QStringLiteral("/files");
}

QString VLSshdServer::hostPublicKeyFile() const
{
    return folder() + QStringLiteral("/hostkey.pub");
}

QByteArray VLSshdServer::hostPublicKeyLine() const
{
    // Drops the comment at the end: "type key comment" becomes "type key". A missing or malformed
    // file gives an empty line.
    const QList<QByteArray> fields = readSshdFile(hostPublicKeyFile()).trimmed().split(' ');
    return fields.size() >= 2 ? fields.at(0) + ' ' + fields.at(1) : QByteArray();
}

QString VLSshdServer::configPath() const
{
    return folder() + QStringLiteral("/sshd_config");
}

bool VLSshdServer::makeKey(const QString &path, const QString &type, const QString &passphrase, bool pem,
                           QString *problem)
{
    // ssh-keygen asks before it overwrites a key, and with its input closed it would get no
    // answer.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".pub"));
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-t"), type, QStringLiteral("-N"), passphrase,
                          QStringLiteral("-C"), QStringLiteral("velmor-test"), QStringLiteral("-f"), path};
    if (pem)
        arguments << QStringLiteral("-m") << QStringLiteral("PEM");
    return runSshdTool(QStringLiteral("/usr/bin/ssh-keygen"), arguments, {}, problem);
}

bool VLSshdServer::authorizeKey(const QString &publicKeyFile, QString *problem)
{
    // Appending lets a test authorize several keys. sshd reads this file at each login, so a key
    // added while the server runs counts too.
    QFile keys(folder() + QStringLiteral("/authorized_keys"));
    const QByteArray line = readSshdFile(publicKeyFile).trimmed() + '\n';
    // An empty or missing key file leaves the line break alone, of size 1, and is refused.
    if (line.size() < 2 || !keys.open(QIODevice::Append) || keys.write(line) != line.size()) {
        *problem = QStringLiteral("cannot authorize %1").arg(publicKeyFile);
        return false;
    }
    return true;
}

// Does the work needed once for the object, before the first launch. m_prepared is set at the very
// end, so a start that failed halfway goes through all of it again.
bool VLSshdServer::prepare(QString *problem)
{
    if (::geteuid() != 0) {
        *problem = QStringLiteral("sshd tests need root (password logins need the test account)");
        return false;
    }
    const passwd *account = ::getpwnam(userName().toUtf8().constData());
    if (!account) {
        *problem = QStringLiteral("the account %1 is missing; run scripts/install-deps.sh").arg(userName());
        return false;
    }
    // Debian's sshd needs /run/sshd to exist. A QTemporaryDir is open to its owner alone, so it
    // gets mode 0755 to let the test account reach its files, and the account is made owner of
    // just that subfolder.
    if (!m_folder.isValid() || !QDir().mkpath(QStringLiteral("/run/sshd")) || !QDir().mkpath(userFolder()) ||
        ::chmod(QFile::encodeName(folder()).constData(), 0755) != 0 ||
        ::chown(QFile::encodeName(userFolder()).constData(), account->pw_uid, account->pw_gid) != 0) {
        *problem = QStringLiteral("cannot lay out %1").arg(folder());
        return false;
    }
    if (!makeKey(folder() + QStringLiteral("/hostkey"), QStringLiteral("ed25519"), {}, false, problem))
        return false;
    // Chosen once and kept, so the address stays the same when the server is killed and started
    // again.
    m_port = VLTest::freeLoopbackPort();
    if (m_port == 0) {
        *problem = QStringLiteral("no free port on 127.0.0.1");
        return false;
    }
    const QString t = folder();
    // The first arg() fills %1 with the port, the second fills each %2 with the folder and %3 with
    // the log level. With a cipher list set the level is DEBUG1, at which sshd also logs details
    // of the key exchange.
    QString config = QStringLiteral("Port %1\n"
                                    "ListenAddress 127.0.0.1\n"
                                    "HostKey %2/hostkey\n"
                                    "PidFile %2/sshd.pid\n"
                                    "LogLevel %3\n"
                                    "PubkeyAuthentication yes\n"
                                    "AuthorizedKeysFile %2/authorized_keys\n"
                                    "PermitRootLogin prohibit-password\n"
                                    "StrictModes no\n"
                                    "Subsystem sftp internal-sftp\n")
                         .arg(m_port)
                         .arg(t, m_ciphers.isEmpty() ? QStringLiteral("VERBOSE") : QStringLiteral("DEBUG1"));
    if (!m_ciphers.isEmpty())
        config += QStringLiteral("Ciphers %1\n").arg(m_ciphers);
    // One of the two ways to give a password is on at a time, so a test knows which one its login
    // used. The keyboard-interactive way has PAM ask for it.
    if (m_login == Login::KeyboardInteractive)
        config += QStringLiteral("PasswordAuthentication no\nKbdInteractiveAuthentication yes\nUsePAM yes\n");
    else
        config += QStringLiteral("PasswordAuthentication yes\nKbdInteractiveAuthentication no\nUsePAM no\n");
    // Recent OpenSSH refuses RSA signatures made with SHA-1 by default; the plus sign adds them to
    // the accepted algorithms instead of replacing the list.
    if (m_login == Login::LegacyRSA)
        config += QStringLiteral("PubkeyAcceptedAlgorithms +ssh-rsa\n");
    QFile file(configPath());
    // Opened for appending so that the file exists from the start and keys authorized earlier are
    // kept.
    QFile keys(t + QStringLiteral("/authorized_keys"));
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) != config.toUtf8().size() ||
        !keys.open(QIODevice::Append)) {
        *problem = QStringLiteral("cannot write %1").arg(configPath());
        return false;
    }
    m_prepared = true;
    return true;
}

bool VLSshdServer::start(QString *problem)
{
    if (isRunning())
        return true;
    if (!m_prepared && !prepare(problem))
        return false;
    // The flag makes the object count as one holder however often start() is called. When a later
    // step fails the share stays taken until kill() or the destructor gives it back.
    if (!m_holdsAccount) {
        if (!holdSshdAccount(problem))
            return false;
        m_holdsAccount = true;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Appended to, so the log of an earlier run survives a restart.
    m_process->setStandardOutputFile(folder() + QStringLiteral("/sshd.log"), QIODevice::Append);
    // -D keeps sshd in the foreground, so that m_process is the server itself and not a parent
    // that exits at once; -e sends its log to standard error, which is merged into the file above.
    m_process->start(QStringLiteral("/usr/sbin/sshd"), {QStringLiteral("-D"), QStringLiteral("-e"),
                                                       QStringLiteral("-f"), configPath()});
    if (!m_process->waitForStarted(5000)) {
        *problem = QStringLiteral("sshd did not start: %1").arg(m_process->errorString());
        return false;
    }
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (VLTest::loopbackPortAcceptsConnections(m_port))
            return true;
        // This wait is also the pause of 50 ms between two attempts. An sshd that gives up early,
        // on a bad configuration for example, is reported without waiting out the 10 seconds.
        if (m_process->waitForFinished(50)) {
            *problem = QStringLiteral("sshd ended at once.\n") + logs();
            return false;
        }
    }
    *problem = QStringLiteral("sshd does not accept connections on port %1.\n").arg(m_port) + logs();
    return false;
}

void VLSshdServer::kill()
{
    // The server and its sessions go first, so that none is left when the account is locked.
    // Calling this twice does no harm, since both parts clear their state.
    if (m_process) {
        VLTest::killServerProcess(*m_process);
        m_process.reset();
    }
    if (m_holdsAccount) {
        releaseSshdAccount();
        m_holdsAccount = false;
    }
}

bool VLSshdServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QByteArray VLSshdServer::serverLog() const
{
    return readSshdFile(folder() + QStringLiteral("/sshd.log"));
}

QString VLSshdServer::logs() const
{
    // Puts the configuration before the log, so a failed test shows the settings sshd ran with.
    return QStringLiteral("--- %1\n%2--- sshd.log\n%3")
        .arg(configPath(), QString::fromUtf8(readSshdFile(configPath())), QString::fromUtf8(serverLog()));
}
