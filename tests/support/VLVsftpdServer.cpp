#include "VLVsftpdServer.h"

#include "VLLoopbackPort.h"
#include "VLServerProcess.h"
#include "VLTestCertificate.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// Both the probe for free ports and pasv_max_port in the config use this count, so the server is
// offered just the ports that were probed.
constexpr int PassivePortCount = 32;

// The first port of a run of free ports for passive data connections, away from the kernel's range of
// ephemeral ports so that client sockets do not take them meanwhile.
quint16 freePassiveRange()
{
    // Each attempt binds the whole run at once and gives up at the first port taken. The start
    // lies in 20000 to 31999, so the highest port probed is 31999 + 31 = 32030, below 32768, where
    // Linux's ephemeral range begins by default. After 50 failed attempts the answer is 0.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const auto first = quint16(20000 + QRandomGenerator::global()->bounded(12000));
        std::vector<int> bound;
        for (int i = 0; i < PassivePortCount; ++i) {
            const int fd = VLTest::bindLoopback(quint16(first + i));
            if (fd < 0)
                break;
            bound.push_back(fd);
        }
        const bool free = bound.size() == PassivePortCount;
        // The sockets are closed on success too, since vsftpd must bind these ports itself.
        for (int fd : bound)
            ::close(fd);
        if (free)
            return first;
    }
    return 0;
}

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened reads as empty, so logs can be asked for before the server has
    // written them.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

VLVsftpdServer::VLVsftpdServer(Security security, const QString &certificateHost)
    : m_security(security), m_certificateHost(certificateHost)
{
}

VLVsftpdServer::~VLVsftpdServer()
{
    kill();
}

QString VLVsftpdServer::rootFolder() const
{
    return folder() + QStringLiteral("/root");
}

QString VLVsftpdServer::uploadFolder() const
{
    return rootFolder() + QStringLiteral("/incoming");
}

QString VLVsftpdServer::certificateFile() const
{
    return folder() + QStringLiteral("/cert.pem");
}

QString VLVsftpdServer::configPath() const
{
    return folder() + QStringLiteral("/vsftpd.conf");
}

bool VLVsftpdServer::start(QString *problem)
{
    if (isRunning())
        return true;
    if (!m_prepared && !prepare(problem))
        return false;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Appending keeps the output of earlier runs when the server is started again.
    m_process->setStandardOutputFile(folder() + QStringLiteral("/vsftpd.out"), QIODevice::Append);
    if (m_fileSizeLimit > 0) {
        const rlim_t limit = rlim_t(m_fileSizeLimit);
        // Runs in the child between fork and exec, so the limit binds vsftpd and the sessions it
        // forks but not the test program. It applies to each file they write, logs included. The
        // value is captured by copy.
        m_process->setChildProcessModifier([limit] {
            const rlimit fileSize{limit, limit};
            setrlimit(RLIMIT_FSIZE, &fileSize);
        });
    }
    m_process->start(QStringLiteral("/usr/sbin/vsftpd"), {configPath()});
    if (!m_process->waitForStarted(5000)) {
        *problem = QStringLiteral("vsftpd did not start: %1").arg(m_process->errorString());
        return false;
    }
    return waitForPort(problem);
}

void VLVsftpdServer::kill()
{
    if (!m_process)
        return;
    // Every session process calls setsid(), so neither a process group nor the listener's death ends them.
    VLTest::killServerProcess(*m_process);
    // Without a process object isRunning() is false, and the next start() makes a new one.
    m_process.reset();
}

bool VLVsftpdServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

bool VLVsftpdServer::prepare(QString *problem)
{
    if (!m_folder.isValid()) {
        *problem = QStringLiteral("no temporary folder: %1").arg(m_folder.errorString());
        return false;
    }
    // vsftpd refuses a chroot folder that others may write, and the anonymous session writes as "ftp".
    const passwd *ftpUser = ::getpwnam("ftp");
    if (!ftpUser) {
        *problem = QStringLiteral("the system user \"ftp\" is missing");
        return false;
    }
    const QString empty = folder() + QStringLiteral("/empty");
    // QTemporaryDir creates its folder for the owner alone, so it is opened to 0755 for the "ftp"
    // user to reach the files below. Making the upload folder also makes its parent, the root
    // folder, which stays with the creating user; only the upload folder is handed to "ftp". The
    // chown is what needs root.
    if (!QDir().mkpath(empty) || !QDir().mkpath(uploadFolder()) ||
        ::chmod(QFile::encodeName(folder()).constData(), 0755) != 0 ||
        ::chmod(QFile::encodeName(empty).constData(), 0755) != 0 ||
        ::chmod(QFile::encodeName(rootFolder()).constData(), 0755) != 0 ||
        ::chown(QFile::encodeName(uploadFolder()).constData(), ftpUser->pw_uid, ftpUser->pw_gid) != 0) {
        *problem = QStringLiteral("cannot lay out %1 (vsftpd must run as root)").arg(folder());
        return false;
    }
    m_port = VLTest::freeLoopbackPort();
    m_passivePort = freePassiveRange();
    if (m_port == 0 || m_passivePort == 0) {
        *problem = QStringLiteral("no free ports on 127.0.0.1");
        return false;
    }
    if (m_security == Security::ExplicitTLS &&
        !VLTest::makeSelfSignedCertificate(folder(), m_certificateHost, problem))
        return false;
    if (!writeConfig(problem))
        return false;
    // Set only after every step has succeeded, so a failed preparation is repeated in full by the
    // next start().
    m_prepared = true;
    return true;
}

bool VLVsftpdServer::writeConfig(QString *problem)
{
    const QString t = folder();
    // The folder fills each %2. A passive range starting at 20000 gives pasv_min_port=20000 and
    // pasv_max_port=20031, as both ends are included.
    QString config = QStringLiteral("listen=YES\n"
                                    "listen_ipv6=NO\n"
                                    "listen_address=127.0.0.1\n"
                                    "listen_port=%1\n"
                                    "background=NO\n"
                                    "secure_chroot_dir=%2/empty\n"
                                    "pasv_enable=YES\n"
                                    "pasv_address=127.0.0.1\n"
                                    "pasv_min_port=%3\n"
                                    "pasv_max_port=%4\n"
                                    "port_enable=YES\n"
                                    "connect_from_port_20=NO\n"
                                    "anonymous_enable=YES\n"
                                    "no_anon_password=NO\n"
                                    "anon_root=%2/root\n"
                                    "write_enable=YES\n"
                                    "anon_upload_enable=YES\n"
                                    "anon_mkdir_write_enable=YES\n"
                                    "anon_other_write_enable=YES\n"
                                    "anon_umask=022\n"
                                    "xferlog_enable=YES\n"
                                    "vsftpd_log_file=%2/vsftpd.log\n"
                                    "log_ftp_protocol=YES\n")
                         .arg(m_port)
                         .arg(t)
                         .arg(m_passivePort)
                         .arg(m_passivePort + PassivePortCount - 1);
    if (m_security == Security::ExplicitTLS)
        config += QStringLiteral("ssl_enable=YES\n"
                                 "rsa_cert_file=%1/cert.pem\n"
                                 "rsa_private_key_file=%1/key.pem\n"
                                 "allow_anon_ssl=YES\n"
                                 "force_anon_logins_ssl=YES\n"
                                 "force_anon_data_ssl=YES\n")
                      .arg(t);
    QFile file(configPath());
    // A short write counts as a failure, so vsftpd is not started on a truncated config.
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) != config.toUtf8().size()) {
        *problem = QStringLiteral("cannot write %1").arg(configPath());
        return false;
    }
    return true;
}

bool VLVsftpdServer::waitForPort(QString *problem)
{
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (VLTest::loopbackPortAcceptsConnections(m_port))
            return true;
        // Serves as the pause between probes as well: it waits up to 50 ms, and returns true early
        // if vsftpd exits, for instance over a rejected config, so that the log is reported
        // without waiting out the 10 seconds.
        if (m_process->waitForFinished(50)) {
            *problem = QStringLiteral("vsftpd ended at once.\n") + logs();
            return false;
        }
    }
    *problem = QStringLiteral("vsftpd does not accept connections on port %1.\n").arg(m_port) + logs();
    return false;
}

QByteArray VLVsftpdServer::protocolLog() const
{
    return readAll(folder() + QStringLiteral("/vsftpd.log"));
}

int VLVsftpdServer::loginCount() const
{
    // Counts over the whole log, earlier runs included, so a test interested in one step should
    // compare the counts before and after it. Failed logins read "] FAIL LOGIN: " and do not
    // match.
    return int(protocolLog().count("] OK LOGIN: "));
}

QString VLVsftpdServer::logs() const
{
    // One arg() call with all four texts substitutes them in a single pass, so a percent sign
    // followed by a digit inside a log is not taken for a placeholder.
    return QStringLiteral("--- %1\n%2--- vsftpd.log\n%3--- vsftpd.out\n%4")
        .arg(configPath(), QString::fromUtf8(readAll(configPath())), QString::fromUtf8(protocolLog()),
             QString::fromUtf8(readAll(folder() + QStringLiteral("/vsftpd.out"))));
}
