/*
 * Sets up and runs a private Apache whose config, password file, documents and logs lie in one
 * temporary folder. Config lines, users and WebDAV folders are gathered before start(), with
 * placeholders left in the text, because the ports are chosen anew for each attempt. startOnce()
 * then expands the text, writes httpd.conf, launches the server and polls until both ports answer.
 * Since the server may run as www-data, the methods that make files for it also adjust their
 * permissions or owner.
 */
#include "VLApacheServer.h"

#include "VLLoopbackPort.h"
#include "VLTestCertificate.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace {

// The text ends outside any section, so that the lines startOnce() appends apply to the main
// server. A placeholder added here also needs its replacement in expanded().
const char *const ApacheBaseConfiguration = R"CONF(
ServerRoot /usr/lib/apache2
ServerName 127.0.0.1
Listen 127.0.0.1:@PORT@
Listen 127.0.0.1:@SSLPORT@
PidFile @FOLDER@/httpd.pid
ErrorLog @FOLDER@/error.log
LogFormat "%h \"%r\" %>s" brief
CustomLog @FOLDER@/access.log brief
LoadModule mpm_event_module modules/mod_mpm_event.so
LoadModule authz_core_module modules/mod_authz_core.so
LoadModule authn_core_module modules/mod_authn_core.so
LoadModule authn_file_module modules/mod_authn_file.so
LoadModule authz_user_module modules/mod_authz_user.so
LoadModule authz_host_module modules/mod_authz_host.so
LoadModule auth_basic_module modules/mod_auth_basic.so
LoadModule mime_module modules/mod_mime.so
LoadModule dir_module modules/mod_dir.so
LoadModule alias_module modules/mod_alias.so
LoadModule rewrite_module modules/mod_rewrite.so
LoadModule socache_shmcb_module modules/mod_socache_shmcb.so
LoadModule ssl_module modules/mod_ssl.so
TypesConfig /etc/mime.types
AddType application/rss+xml .rss
AddType application/atom+xml .atom
DocumentRoot @ROOT@
SSLSessionCache shmcb:@FOLDER@/ssl_scache(512000)
<Directory />
  AllowOverride None
  Require all granted
</Directory>
<VirtualHost 127.0.0.1:@SSLPORT@>
  SSLEngine on
  SSLCertificateFile @FOLDER@/cert.pem
  SSLCertificateKeyFile @FOLDER@/key.pem
</VirtualHost>
RewriteEngine on
)CONF";

// A file that cannot be opened reads as empty, so the logs can be asked for before the server has
// written any.
QString readWholeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

VLApacheServer::VLApacheServer()
{
    // The server drops to www-data when started as root: its files must be readable by others.
    QFile::setPermissions(m_folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                               QFileDevice::ExeGroup);
    // Made at once, so that DocumentRoot names an existing folder even when a test writes no
    // documents.
    QDir().mkpath(documentFolder());
}

VLApacheServer::~VLApacheServer()
{
    // The wait lets the server end before the members go, as m_folder then removes the files the
    // server had open.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString VLApacheServer::documentFolder() const
{
    return m_folder.path() + QStringLiteral("/documents");
}

QString VLApacheServer::certificateFile() const
{
    return m_folder.path() + QStringLiteral("/cert.pem");
}

QUrl VLApacheServer::url(const QString &path, bool secure) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(secure ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(secure ? m_sslPort : m_port)
                    .arg(path));
}

// Placeholders stay as they are here; startOnce() expands them once the ports are known.
void VLApacheServer::addConfiguration(const QString &lines)
{
    m_extraConfiguration += lines + QLatin1Char('\n');
}

void VLApacheServer::addLogInFolder(const QString &relativeFolder, const QString &realm, const QString &moreLines)
{
    // The three texts go through a single arg() call, which fills all markers in one pass. With
    // chained calls, a "%1" or "%2" in moreLines, as rewrite rules use for back-references, could
    // be replaced too.
    addConfiguration(QStringLiteral("<Directory @ROOT@/%1>\n"
                                    "  AuthType Basic\n"
                                    "  AuthName \"%2\"\n"
                                    "  AuthUserFile @HTPASSWD@\n"
                                    "  Require valid-user\n"
                                    "%3\n"
                                    "</Directory>")
                         .arg(relativeFolder, realm, moreLines));
}

bool VLApacheServer::addDAVFolders(const QStringList &relativeFolders, QString *problem)
{
    addConfiguration(QStringLiteral("LoadModule dav_module modules/mod_dav.so\n"
                                    "LoadModule dav_fs_module modules/mod_dav_fs.so\n"
                                    "DavLockDB @FOLDER@/davlock/DavLock"));
    // DavLockDB names a file that the server creates itself, so its folder must exist and be
    // writable by the server as well.
    QStringList folders = {m_folder.path() + QStringLiteral("/davlock")};
    for (const QString &relative : relativeFolders) {
        addConfiguration(QStringLiteral("<Directory @ROOT@/%1>\n  Dav On\n</Directory>").arg(relative));
        folders.append(documentFolder() + QLatin1Char('/') + relative);
    }
    // As root, Apache runs as www-data, which must write there.
    const passwd *serverUser = ::geteuid() == 0 ? ::getpwnam("www-data") : nullptr;
    // mkpath() also succeeds for a folder that is already there. serverUser is null when not root,
    // and also when there is no www-data account; the owner is then left alone.
    for (const QString &folder : std::as_const(folders)) {
        if (!QDir().mkpath(folder) ||
            (serverUser && ::chown(QFile::encodeName(folder).constData(), serverUser->pw_uid, serverUser->pw_gid) != 0)) {
            *problem = QStringLiteral("cannot make the WebDAV folder %1 for the server").arg(folder);
            return false;
        }
    }
    return true;
}

bool VLApacheServer::addUser(const QString &user, const QString &password, QString *problem)
{
    QProcess htpasswd;
    // The option c creates the password file and would wipe an existing one, so only the first
    // user is added with it. b takes the password from the command line and B hashes it with
    // bcrypt.
    QStringList arguments = {m_hasUsers ? QStringLiteral("-bB") : QStringLiteral("-cbB"),
                             m_folder.path() + QStringLiteral("/htpasswd"), user, password};
    htpasswd.start(QStringLiteral("htpasswd"), arguments);
    // The wait also fails when htpasswd cannot be started at all, not only when it takes over 30
    // seconds.
    if (!htpasswd.waitForFinished(30000) || htpasswd.exitCode() != 0) {
        *problem = QStringLiteral("htpasswd failed: ") + QString::fromLocal8Bit(htpasswd.readAllStandardError());
        return false;
    }
    // The server reads this file under its own user, so others need read permission.
    QFile::setPermissions(m_folder.path() + QStringLiteral("/htpasswd"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                              QFileDevice::ReadGroup);
    // Set only after success, so that the call after a failed first one creates the file again.
    m_hasUsers = true;
    return true;
}

// Replaces a document that already exists and makes the folders above it as needed. Works while
// the server runs too.
bool VLApacheServer::writeDocument(const QString &relativePath, const QByteArray &data) const
{
    const QString path = documentFolder() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return false;
    // Set explicitly, so that a strict umask of the test's process cannot hide the document from
    // the server.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                        QFileDevice::ReadGroup);
    return true;
}

QString VLApacheServer::expanded(const QString &text) const
{
    return QString(text)
        .replace(QStringLiteral("@PORT@"), QString::number(m_port))
        .replace(QStringLiteral("@SSLPORT@"), QString::number(m_sslPort))
        .replace(QStringLiteral("@ROOT@"), documentFolder())
        .replace(QStringLiteral("@HTPASSWD@"), m_folder.path() + QStringLiteral("/htpasswd"))
        .replace(QStringLiteral("@FOLDER@"), m_folder.path());
}

bool VLApacheServer::start(QString *problem)
{
    // A port found free can be taken by a server of a test running beside this one before ours binds it;
    // the server then ends at once, and a new pair of ports is tried.
    constexpr int Attempts = 3;
    bool endedEarly = false;
    // Each attempt overwrites httpd.conf and *problem, so after three failures the caller gets the
    // reason and logs of the last one.
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (startOnce(problem, &endedEarly))
            return true;
        // Failures before the launch, and a server still running at the deadline without
        // listening, are not put down to a taken port and end the attempts here.
        if (!endedEarly)
            return false;
    }
    return false;
}

bool VLApacheServer::startOnce(QString *problem, bool *endedEarly)
{
    *endedEarly = false;
    m_port = VLTest::freeLoopbackPort();
    m_sslPort = VLTest::freeLoopbackPort();
    // The two ports are asked for separately, so they are compared as well: two Listen lines on
    // the same port could not both bind.
    if (m_port == 0 || m_sslPort == 0 || m_port == m_sslPort) {
        *problem = QStringLiteral("no free ports on 127.0.0.1");
        return false;
    }
    if (!VLTest::makeSelfSignedCertificate(m_folder.path(), QStringLiteral("127.0.0.1"), problem))
        return false;
    // Every folder below the document root must be searchable by the server's user.
    for (const QFileInfo &info : QDir(documentFolder()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        QFile::setPermissions(info.filePath(), QFile::permissions(info.filePath()) | QFileDevice::ReadOther |
                                                   QFileDevice::ExeOther);
    QFile::setPermissions(documentFolder(), QFile::permissions(documentFolder()) | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther);
    QString configuration = expanded(QString::fromUtf8(ApacheBaseConfiguration));
    // Apache needs to be told which user to drop to when root starts it; any other user could not
    // switch and runs it as itself.
    if (::geteuid() == 0)
        configuration += QStringLiteral("User www-data\nGroup www-data\n");
    // The test's own lines come after the LoadModule lines, since their directives are only known
    // once the modules are loaded.
    configuration += expanded(m_extraConfiguration);
    const QString configurationPath = m_folder.path() + QStringLiteral("/httpd.conf");
    QFile file(configurationPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(configuration.toUtf8()) < 0) {
        *problem = QStringLiteral("cannot write ") + configurationPath;
        return false;
    }
    // Closing flushes the buffered text to disk; the server would otherwise read an incomplete
    // config.
    file.close();
    // Errors printed before the error log is open land in the same stream, which logs() reads.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // With -X the server stays a single process in the foreground, so m_process is the server
    // itself and killing it leaves no workers behind.
    m_process.start(QStringLiteral("/usr/sbin/apache2"), {QStringLiteral("-X"), QStringLiteral("-f"), configurationPath});
    // Waiting on the process, so that a server that refuses its config is seen at once, with its complaint.
    QDeadlineTimer deadline(std::chrono::seconds(30));
    // Each round waits up to 100 ms for the server to end and, if it has not, tries both ports. A
    // server that ends leaves the loop at once instead of using up the 30 seconds.
    while (!deadline.hasExpired() && !m_process.waitForFinished(100)) {
        if (VLTest::loopbackPortAcceptsConnections(m_port) && VLTest::loopbackPortAcceptsConnections(m_sslPort))
            return true;
    }
    *endedEarly = m_process.state() == QProcess::NotRunning;
    *problem = QStringLiteral("apache2 did not start\n") + logs();
    return false;
}

QString VLApacheServer::accessLog() const
{
    return readWholeFile(m_folder.path() + QStringLiteral("/access.log"));
}

// Reading the process output consumes it, so a second call shows only what was printed since. That
// is also why m_process is mutable.
QString VLApacheServer::logs() const
{
    return QStringLiteral("--- httpd.conf\n") + readWholeFile(m_folder.path() + QStringLiteral("/httpd.conf")) +
           QStringLiteral("--- error.log\n") + readWholeFile(m_folder.path() + QStringLiteral("/error.log")) +
           QStringLiteral("--- access.log\n") + readWholeFile(m_folder.path() + QStringLiteral("/access.log")) +
           QStringLiteral("--- output\n") + QString::fromLocal8Bit(m_process.readAll()) +
           endText();
}

QString VLApacheServer::endText() const
{
    if (m_process.state() != QProcess::NotRunning)
        return QString();
    // Checked before the exit code, which means nothing after a crash.
    if (m_process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("--- ended by a signal\n");
    return QStringLiteral("--- ended with code %1\n").arg(m_process.exitCode());
}
