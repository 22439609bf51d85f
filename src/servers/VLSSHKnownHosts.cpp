/*
 * Loads the lines of a known-hosts file into a libssh2 collection tied to one session and answers
 * from it which host-key methods to prefer and whether a key matches; a new key goes into the
 * collection and onto the end of the file. preferredHostKeyMethods serves before the handshake,
 * while HostKey::fromSession and fingerprint need its result. One table links libssh2's key types,
 * known-hosts masks and method names, so a key type outside it can be neither matched nor
 * recorded. The session must outlive the object, because freeing the collection uses it.
 */
#include "VLSSHKnownHosts.h"

#include "platform/VLLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct KnownHostKeyKind
{
    int hostKeyType;
    int knownHostMask;
    const char *methodName;
};

// The order counts: preferredHostKeyMethods lists a host's recorded key types in the order of
// these rows.
constexpr KnownHostKeyKind KnownHostKeyKinds[] = {
    {LIBSSH2_HOSTKEY_TYPE_ED25519, LIBSSH2_KNOWNHOST_KEY_ED25519, "ssh-ed25519"},
    {LIBSSH2_HOSTKEY_TYPE_ECDSA_256, LIBSSH2_KNOWNHOST_KEY_ECDSA_256, "ecdsa-sha2-nistp256"},
    {LIBSSH2_HOSTKEY_TYPE_ECDSA_384, LIBSSH2_KNOWNHOST_KEY_ECDSA_384, "ecdsa-sha2-nistp384"},
    {LIBSSH2_HOSTKEY_TYPE_ECDSA_521, LIBSSH2_KNOWNHOST_KEY_ECDSA_521, "ecdsa-sha2-nistp521"},
    {LIBSSH2_HOSTKEY_TYPE_RSA, LIBSSH2_KNOWNHOST_KEY_SSHRSA, "ssh-rsa"},
    {LIBSSH2_HOSTKEY_TYPE_DSS, LIBSSH2_KNOWNHOST_KEY_SSHDSS, "ssh-dss"},
};

const KnownHostKeyKind *knownHostKeyKind(int hostKeyType)
{
    for (const KnownHostKeyKind &kind : KnownHostKeyKinds) {
        if (kind.hostKeyType == hostKeyType)
            return &kind;
    }
    return nullptr;
}

// The mask confines the comparison to entries of one key type, so a host recorded only with
// another type gives NOTFOUND, not MISMATCH. KEYENC_RAW marks the key as binary rather than
// Base64, which is why its length is passed.
int knownHostCheck(LIBSSH2_KNOWNHOSTS *hosts, const QByteArray &host, int port, const QByteArray &key,
                   int knownHostMask)
{
    libssh2_knownhost *found = nullptr;
    return libssh2_knownhost_checkp(hosts, host.constData(), port, key.constData(), size_t(key.size()),
                                    LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | knownHostMask,
                                    &found);
}

// A write may take only part of the data or be interrupted by a signal, so the rest is offered
// again until all is out. After a failed write, errno is left for the caller to report.
bool writeAllToKnownHosts(int fd, const QByteArray &data)
{
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

QByteArray VLSSHKnownHosts::HostKey::typeName() const
{
    const KnownHostKeyKind *kind = knownHostKeyKind(type);
    return kind ? QByteArray(kind->methodName) : QByteArray("unknown");
}

// Copies the key, since the buffer belongs to the session. Without a key the result is null, which
// check answers with Failure.
VLSSHKnownHosts::HostKey VLSSHKnownHosts::HostKey::fromSession(LIBSSH2_SESSION *session)
{
    size_t length = 0;
    int type = LIBSSH2_HOSTKEY_TYPE_UNKNOWN;
    const char *key = libssh2_session_hostkey(session, &length, &type);
    if (!key || length == 0)
        return {};
    return {QByteArray(key, qsizetype(length)), type};
}

QString VLSSHKnownHosts::defaultPath()
{
    return QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
}

QString VLSSHKnownHosts::fingerprint(LIBSSH2_SESSION *session)
{
    const char *hash = libssh2_hostkey_hash(session, LIBSSH2_HOSTKEY_HASH_SHA256);
    if (!hash)
        return {};
    // libssh2 gives the raw digest without a length; SHA-256 has 32 bytes, which make 43 Base64
    // characters once the single padding sign is dropped.
    return QStringLiteral("SHA256:") +
           QString::fromLatin1(QByteArray(hash, 32).toBase64(QByteArray::OmitTrailingEquals));
}

VLSSHKnownHosts::VLSSHKnownHosts(LIBSSH2_SESSION *session, const QString &path)
    : m_session(session), m_path(path), m_hosts(libssh2_knownhost_init(session))
{
    QFile file(path);
    // When the file cannot be opened the collection stays empty, and check finds no entry; when
    // the collection itself could not be created, check answers Failure.
    if (!m_hosts || !file.open(QIODevice::ReadOnly))
        return;
    // libssh2_knownhost_readfile stops at the first line it cannot parse (a key type it does not know, a
    // marker line), which would hide every key below it.
    int skipped = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (libssh2_knownhost_readline(m_hosts, line.constData(), size_t(line.size()),
                                       LIBSSH2_KNOWNHOST_FILE_OPENSSH) != 0)
            ++skipped;
    }
    if (skipped > 0)
        VLLog::log("Skipped %@ lines of %@ that cannot be read", skipped, path);
}

VLSSHKnownHosts::~VLSSHKnownHosts()
{
    if (m_hosts)
        libssh2_knownhost_free(m_hosts);
}

// If an ecdsa-sha2-nistp256 key is recorded and libssh2 supports ssh-ed25519 and
// ecdsa-sha2-nistp256, the answer is "ecdsa-sha2-nistp256,ssh-ed25519".
QByteArray VLSSHKnownHosts::preferredHostKeyMethods(const QByteArray &host, int port) const
{
    if (!m_hosts)
        return {};
    // A key that cannot match tells by a mismatch whether the file holds a key of that type for the host.
    const QByteArray probe(1, '\0');
    QList<QByteArray> known;
    for (const KnownHostKeyKind &kind : KnownHostKeyKinds) {
        if (knownHostCheck(m_hosts, host, port, probe, kind.knownHostMask) == LIBSSH2_KNOWNHOST_CHECK_MISMATCH)
            known << kind.methodName;
    }
    if (known.isEmpty())
        return {};
    const char **supported = nullptr;
    // A negative count, libssh2's sign of an error, keeps the loops below from running, and the
    // result is empty.
    const int count = libssh2_session_supported_algs(m_session, LIBSSH2_METHOD_HOSTKEY, &supported);
    QList<QByteArray> methods;
    // Recorded types that libssh2 does not support drop out here.
    for (const QByteArray &method : known) {
        for (int i = 0; i < count; ++i) {
            if (method == supported[i])
                methods << method;
        }
    }
    // The other methods follow in libssh2's order, so a server that no longer offers a recorded
    // type can still complete the handshake.
    for (int i = 0; i < count; ++i) {
        if (!methods.contains(QByteArray(supported[i])))
            methods << supported[i];
    }
    // Only the array is freed; methods holds its own copies of the names.
    if (supported)
        libssh2_free(m_session, supported);
    return methods.join(',');
}

// Failure means that nothing could be compared, which callers must keep apart from NotFound, where
// the host simply has no entry of this key type.
VLSSHKnownHosts::Check VLSSHKnownHosts::check(const QByteArray &host, int port, const HostKey &key) const
{
    const KnownHostKeyKind *kind = knownHostKeyKind(key.type);
    if (!m_hosts || !kind || key.isNull())
        return Check::Failure;
    switch (knownHostCheck(m_hosts, host, port, key.key, kind->knownHostMask)) {
    case LIBSSH2_KNOWNHOST_CHECK_MATCH:
        return Check::Match;
    case LIBSSH2_KNOWNHOST_CHECK_MISMATCH:
        return Check::Mismatch;
    case LIBSSH2_KNOWNHOST_CHECK_NOTFOUND:
        return Check::NotFound;
    default:
        return Check::Failure;
    }
}

// The key joins the collection in memory first, because libssh2 formats the line from that entry.
// If writing the file then fails, this object still knows the key.
bool VLSSHKnownHosts::addHostKey(const QByteArray &host, int port, const HostKey &key, VLError *error)
{
    const KnownHostKeyKind *kind = knownHostKeyKind(key.type);
    // Host "files" on port 2222 becomes "[files]:2222", the form libssh2_knownhost_checkp looks up
    // when it is given a port.
    const QByteArray name = port == 22 ? host : "[" + host + "]:" + QByteArray::number(port);
    libssh2_knownhost *entry = nullptr;
    // A line that does not fit makes writeline fail, which ends in the error below before the file
    // is touched.
    QByteArray line(16384, '\0');
    size_t lineLength = 0;
    if (!m_hosts || !kind ||
        libssh2_knownhost_addc(m_hosts, name.constData(), nullptr, key.key.constData(), size_t(key.key.size()),
                               nullptr, 0,
                               LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | kind->knownHostMask,
                               &entry) != 0 ||
        libssh2_knownhost_writeline(m_hosts, entry, line.data(), size_t(line.size()), &lineLength,
                                    LIBSSH2_KNOWNHOST_FILE_OPENSSH) != 0) {
        VLError::set(error, VLError::fromErrno(EINVAL, QStringLiteral("The host key cannot be recorded.")));
        return false;
    }
    line.truncate(qsizetype(lineLength));

    const QString folder = QFileInfo(m_path).absolutePath();
    const QByteArray folderPath = QFile::encodeName(folder);
    // Another program may create the folder after the check, so EEXIST counts as success. Only one
    // level is made; a missing parent folder is an error.
    if (!QFileInfo::exists(folder) && ::mkdir(folderPath.constData(), 0700) != 0 && errno != EEXIST) {
        VLError::set(error, VLError::fromErrno(errno, QStringLiteral("Cannot create %1.").arg(folder)));
        return false;
    }
    // O_APPEND puts the line at the end of the file as it is when written, and read access is
    // needed to look at the last byte. The mode applies only to a file created here.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        VLError::set(error, VLError::fromErrno(errno, QStringLiteral("Cannot open %1.").arg(m_path)));
        return false;
    }
    // ssh and other programs may append at the same time; a file that ends without a line feed gets one
    // first, so the new entry never joins the last line.
    bool written = ::flock(fd, LOCK_EX) == 0;
    struct stat status = {};
    // Starting as a line feed, it makes an empty file or a failed read add nothing before the
    // entry.
    char last = '\n';
    if (written && ::fstat(fd, &status) == 0 && status.st_size > 0 &&
        ::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n')
        line.prepend('\n');
    written = written && writeAllToKnownHosts(fd, line);
    // Saved first, because close may change errno. Closing the descriptor also releases the lock.
    const int savedErrno = errno;
    ::close(fd);
    if (!written) {
        VLError::set(error, VLError::fromErrno(savedErrno, QStringLiteral("Cannot write %1.").arg(m_path)));
        return false;
    }
    return true;
}
