/*
 * Runs one SFTP connection through libssh2 in blocking mode. open() connects the socket, shakes
 * hands, checks the host key, logs in and starts the SFTP channel, or reuses what still works;
 * list(), makeDirectory() and upload() need that channel and come after it. Failures of libssh2
 * calls mostly pass through sessionError(), which turns the library's last error into a VLError
 * and sets m_broken unless the server merely refused a request. The failed operation then lets go
 * of its handle and closes a broken session, so that the next open() starts afresh.
 */
#include "VLSFTPSession.h"

#include "platform/VLLog.h"
#include "publishing/VLPublishLogController.h"
#include "publishing/VLPublishingErrors.h"
#include "servers/VLSFTPWriteWindow.h"
#include "servers/VLSSHKnownHosts.h"
#include "servers/VLSSHMessageTables.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStringDecoder>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString sftpTranslated(const char *text)
{
    // The context is part of the lookup key: translations of these texts are found only under this
    // name.
    return QCoreApplication::translate("VLSecureFTPConnection", text);
}

VLError sftpConnectionError(const QString &description, const QString &failureReason = {})
{
    return VLError::withDescription(VLPublishingErrorDomain, VLPublishingErrorConnectionFailed, description,
                                    failureReason);
}

const QString SFTPErrorDomain = QStringLiteral("SFTP");
constexpr qint64 SFTPNoMethodError = 30001;
// libssh2 trace bits: transport, key exchange, authentication, connection, SFTP, errors, public key.
constexpr int SFTPTraceMask = 0x1DE;

// The session's encryption and integrity methods, most preferred first (see startSession).
constexpr const char *SFTPCipherPreference = "aes128-ctr,aes192-ctr,aes256-ctr";
constexpr const char *SFTPMACPreference = "hmac-sha2-256,hmac-sha2-512,hmac-sha1";
constexpr int SFTPNameBufferSize = 4096;
constexpr long BrokenSessionTimeoutMilliseconds = 1000;

void initializeLibssh2()
{
    // Sessions may be created on several threads, and libssh2_init() is not thread-safe, so it
    // runs once per process. A failure is logged and not tried again.
    static std::once_flag once;
    std::call_once(once, [] {
        if (const int result = libssh2_init(0))
            VLLog::log("libssh2_init failed, result = %d", result);
    });
}

void writeSFTPLogLine(const QString &line)
{
    VLPublishLogController::sharedLogController().writeLineToLog(line);
}

// Waits for a non-blocking connect; 0 when it connected, else the errno that ended it.
int finishConnect(int fd, int timeoutMilliseconds)
{
    // A socket becomes writable when the connection attempt ends, whether it succeeded or not; the
    // result is therefore read from SO_ERROR afterwards.
    pollfd watched{fd, POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&watched, 1, timeoutMilliseconds);
    } while (ready < 0 && errno == EINTR);
    // poll() answers 0 when the time ran out. It sets no errno then, so ETIMEDOUT is supplied for
    // the caller's message table.
    if (ready == 0)
        return ETIMEDOUT;
    if (ready < 0)
        return errno;
    int result = 0;
    socklen_t length = sizeof result;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &length) != 0)
        return errno;
    return result;
}

QString sftpFileType(const LIBSSH2_SFTP_ATTRIBUTES &attributes)
{
    // The permissions field means something only when the server sent it, which the flag tells.
    if (!(attributes.flags & LIBSSH2_SFTP_ATTR_PERMISSIONS))
        return VLRemoteFile::FileTypeUnknown;
    // The mask keeps the type bits and drops the access bits: octal 0040755 becomes 0040000, a
    // directory. Types without a case, such as FIFOs, count as unknown.
    switch (attributes.permissions & S_IFMT) {
    case S_IFREG:
        return VLRemoteFile::FileTypeRegular;
    case S_IFDIR:
        return VLRemoteFile::FileTypeDirectory;
    case S_IFLNK:
        return VLRemoteFile::FileTypeSymbolicLink;
    case S_IFBLK:
        return VLRemoteFile::FileTypeBlockSpecial;
    case S_IFCHR:
        return VLRemoteFile::FileTypeCharacterSpecial;
    case S_IFSOCK:
        return VLRemoteFile::FileTypeSocket;
    default:
        return VLRemoteFile::FileTypeUnknown;
    }
}

// Names come from the server: anything that is not UTF-8 has no entry.
bool decodeSFTPName(const QByteArray &bytes, QString *name)
{
    // Stateless decoding makes a sequence cut off at the end an error instead of holding it back
    // for a next call. The name is written even when the answer is false, so callers must look at
    // the answer first.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *name = decoder(bytes);
    return !decoder.hasError() && !name->isEmpty();
}

// The text a path request filled in: its length as libssh2 answers it, up to a terminating zero.
QByteArray sftpReplyBytes(const QByteArray &buffer, int length)
{
    // The smaller of length and buffer size bounds the search, so it cannot run past the buffer.
    // With a length of 12 and a zero byte at index 11, 11 bytes remain.
    return buffer.left(qsizetype(qstrnlen(buffer.constData(), size_t(qMin(length, int(buffer.size()))))));
}

QString joinedSFTPPath(const QString &folder, const QString &name)
{
    // "/" and "a" give "/a", "/var" and "a" give "/var/a", and an empty folder gives just "a".
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

VLSFTPSession::VLSFTPSession(const Settings &settings) : m_settings(settings)
{
    initializeLibssh2();
}

VLSFTPSession::~VLSFTPSession()
{
    closeSession();
}

bool VLSFTPSession::open(const Login &login, const HostKeyAsker &askAboutHostKey, VLError *error)
{
    // A session is reused only when it is whole and logged in. A connection the server has dropped
    // in the meantime is not noticed here but by the first request that fails.
    if (m_broken || !m_session || !libssh2_userauth_authenticated(m_session)) {
        // Clears away whatever is left, since connectSocket() tries addresses only while m_socket
        // is negative and startSession() overwrites m_session.
        closeSession();
        if (!connectSocket(error) || !startSession(login, askAboutHostKey, error)) {
            closeSession();
            return false;
        }
    }
    if (!m_sftp && !startSFTP(error))
        return false;
    // Asked once: closeSession() leaves the folder in place, so a reconnect does not resolve it
    // again. The server resolves "./" against the folder the login starts in, and "/" stands in
    // when it gives no answer.
    if (m_homeDirectory.isEmpty()) {
        m_homeDirectory = realPath(QStringLiteral("./"));
        if (m_homeDirectory.isEmpty())
            m_homeDirectory = QStringLiteral("/");
    }
    return true;
}

bool VLSFTPSession::connectSocket(VLError *error)
{
    const QUrl &url = m_settings.serverURL;
    // Host names go to the resolver in their ASCII form, international ones as punycode.
    const QByteArray host = QUrl::toAce(url.host());
    // checkHostKey() must look up the same port that is connected to here, so startSession() uses
    // the same default of 22.
    const QByteArray service = QByteArray::number(url.port(22));
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    // Both IPv4 and IPv6 addresses are wanted; the loop below tries them in the resolver's order
    // and stops at the first that connects.
    hints.ai_family = AF_UNSPEC;
    addrinfo *addresses = nullptr;
    // The resolver's codes are not errno values and need their own text function.
    if (const int result = ::getaddrinfo(host.constData(), service.constData(), &hints, &addresses)) {
        VLError::set(error, sftpConnectionError(QString::fromLocal8Bit(::gai_strerror(result))));
        return false;
    }
    bool socketFailed = false;
    int connectErrno = 0;
    for (addrinfo *address = addresses; address && m_socket < 0; address = address->ai_next) {
        // Non-blocking, so that finishConnect() can limit the wait by the session's own timeout
        // instead of the system's, and close-on-exec, so that child processes do not inherit the
        // connection.
        const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                address->ai_protocol);
        if (fd < 0) {
            socketFailed = true;
            continue;
        }
        // Reset for each address, so the flag describes the last one tried: when connecting to the
        // first is refused and no socket can be made for the second, the socket message is
        // reported.
        socketFailed = false;
        // EINPROGRESS is the usual answer of a non-blocking connect and no failure; any other
        // errno ends the attempt on this address.
        int result = ::connect(fd, address->ai_addr, address->ai_addrlen) == 0 ? 0 : errno;
        if (result == EINPROGRESS)
            result = finishConnect(fd, m_timeoutMilliseconds.load());
        if (result == 0) {
            // libssh2 in blocking mode wants a blocking socket.
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            m_socket = fd;
        } else {
            connectErrno = result;
            ::close(fd);
        }
    }
    ::freeaddrinfo(addresses);
    if (m_socket >= 0)
        return true;
    QString reason;
    if (socketFailed) {
        reason = sftpTranslated("A socket issue occurred.");
    } else {
        reason = VLSSHMessageTables::message(VLSSHMessageTables::Table::ConnectErrorCodes, connectErrno);
        if (reason.isEmpty())
            reason = sftpTranslated("An unknown error occurred (%1).").arg(connectErrno);
    }
    VLError::set(error, sftpConnectionError(
                            sftpTranslated("Unable to connect to %1: %2").arg(QString::fromLatin1(host), reason)));
    return false;
}

bool VLSFTPSession::startSession(const Login &login, const HostKeyAsker &askAboutHostKey, VLError *error)
{
    // The null arguments select malloc() and free() for the session's memory, which
    // answerKeyboardInteractive() has to match. The last one is the abstract pointer through which
    // that callback finds this object.
    m_session = libssh2_session_init_ex(nullptr, nullptr, nullptr, this);
    if (!m_session) {
        VLError::set(error, sftpConnectionError(sftpTranslated("The session could not be created.")));
        return false;
    }
    libssh2_session_set_blocking(m_session, 1);
    libssh2_session_set_timeout(m_session, long(m_timeoutMilliseconds.load()));
    // The handler is in place before tracing starts, so that no output goes elsewhere. A libssh2
    // built without debugging support writes no trace at all.
    if (login.debugMode) {
        libssh2_trace_sethandler(m_session, nullptr, &VLSFTPSession::traceToLog);
        libssh2_trace(m_session, SFTPTraceMask);
    }

    const QByteArray host = QUrl::toAce(m_settings.serverURL.host());
    const int port = m_settings.serverURL.port(22);
    // Key types already recorded for this host are asked for first. A server with several keys
    // might otherwise present one that is not recorded and appear unknown. All method preferences
    // must be set before the handshake, which negotiates them.
    const QByteArray preferredMethods =
        VLSSHKnownHosts(m_session, m_settings.knownHostsPath).preferredHostKeyMethods(host, port);
    if (!preferredMethods.isEmpty())
        libssh2_session_method_pref(m_session, LIBSSH2_METHOD_HOSTKEY, preferredMethods.constData());
    // Only counter-mode AES and SHA-2 or SHA-1 HMACs: the block-chaining and stream ciphers and the MD5 and
    // RIPEMD MACs libssh2 also offers are not safe today. The 128-bit key comes first, as it costs the
    // least to encrypt here and to decrypt on the server, which a large upload keeps busy.
    for (const int method : {LIBSSH2_METHOD_CRYPT_CS, LIBSSH2_METHOD_CRYPT_SC})
        libssh2_session_method_pref(m_session, method, SFTPCipherPreference);
    // The two directions are negotiated separately, so each needs its own preference.
    for (const int method : {LIBSSH2_METHOD_MAC_CS, LIBSSH2_METHOD_MAC_SC})
        libssh2_session_method_pref(m_session, method, SFTPMACPreference);

    if (const int result = libssh2_session_handshake(m_session, m_socket)) {
        // The handshake's own result code is looked up and reported, not the library's last error
        // text. No flag is needed for the cleanup, as open() closes the session after any failure
        // here.
        QString reason = VLSSHMessageTables::message(VLSSHMessageTables::Table::SSHErrorCodes, result);
        const QString description = reason.isEmpty()
                                        ? sftpTranslated("An error occurred starting the session.")
                                        : sftpTranslated("Failed to start SSH session. %1").arg(reason);
        VLError::set(error, VLError::withDescription(VLPublishingErrorDomain, result, description));
        return false;
    }
    // The order matters: the login runs only after the host key was accepted, so no password goes
    // to a server that failed the check.
    return checkHostKey(askAboutHostKey, host, port, error) && authenticate(login, error);
}

bool VLSFTPSession::checkHostKey(const HostKeyAsker &askAboutHostKey, const QByteArray &host, int port,
                                 VLError *error)
{
    VLSSHKnownHosts knownHosts(m_session, m_settings.knownHostsPath);
    const VLSSHKnownHosts::HostKey key = VLSSHKnownHosts::HostKey::fromSession(m_session);
    const QString hostName = QString::fromLatin1(host);
    // Only a host without a record leads to the question below. A key that differs from the
    // recorded one ends the attempt without asking, and so does a check that could not be made.
    switch (knownHosts.check(host, port, key)) {
    case VLSSHKnownHosts::Check::Match:
        return true;
    case VLSSHKnownHosts::Check::Mismatch:
        VLError::set(error,
                     sftpConnectionError(sftpTranslated("The host key of \u201C%1\u201D does not match the key "
                                                        "recorded for it.")
                                             .arg(hostName)));
        return false;
    case VLSSHKnownHosts::Check::Failure:
        VLError::set(error, sftpConnectionError(
                                sftpTranslated("The host key of \u201C%1\u201D cannot be checked.").arg(hostName)));
        return false;
    case VLSSHKnownHosts::Check::NotFound:
        break;
    }
    const HostKeyQuestion question{hostName, port, QString::fromLatin1(key.typeName()),
                                   VLSSHKnownHosts::fingerprint(m_session)};
    // The asker sets this when somebody really saw the question. It separates a refusal from the
    // case that nobody could answer, which is reported with the key type and fingerprint.
    bool asked = false;
    if (!askAboutHostKey || !askAboutHostKey(question, &asked)) {
        if (asked) {
            VLError::set(error, sftpConnectionError(sftpTranslated("The server's host key was not accepted.")));
        } else {
            VLError::set(error, sftpConnectionError(
                                    sftpTranslated("The host key of \u201C%1\u201D (%2 %3) is not known, and nobody "
                                                   "could be asked to accept it.")
                                        .arg(hostName, question.keyType, question.fingerprint)));
        }
        return false;
    }
    VLError recordError;
    // Recording comes after the acceptance and is not a condition for going on: if it fails, this
    // connection continues and the key is simply still unknown the next time.
    if (!knownHosts.addHostKey(host, port, key, &recordError))
        VLLog::log("The host key of %@ could not be recorded: %@", hostName, recordError);
    return true;
}

bool VLSFTPSession::authenticate(const Login &login, VLError *error)
{
    const QByteArray user = login.userName.toUtf8();
    const auto userLength = unsigned(user.size());
    // A key login stands alone: when it fails, the password is not tried.
    if (login.usePasswordlessSSH) {
        const QByteArray publicKey = QFile::encodeName(login.publicKeyFile);
        const QByteArray privateKey = QFile::encodeName(login.privateKeyFile);
        const QByteArray passphrase = login.keysPassphrase.toUtf8();
        // A null public key file has libssh2 derive the public key from the private one; an empty
        // name would be taken as a file to open.
        if (libssh2_userauth_publickey_fromfile_ex(m_session, user.constData(), userLength,
                                                   publicKey.isEmpty() ? nullptr : publicKey.constData(),
                                                   privateKey.constData(), passphrase.constData()) != 0) {
            VLError::set(error, sessionError());
            return false;
        }
        return true;
    }

    // libssh2 learns the methods by attempting a login with the method "none". Null therefore
    // means either an error or that the server let the user in without credentials, and only the
    // authenticated state tells which.
    const char *methods = libssh2_userauth_list(m_session, user.constData(), userLength);
    if (!methods) {
        if (libssh2_userauth_authenticated(m_session))
            return true;
        VLError::set(error, sessionError());
        return false;
    }
    int result;
    // The list is comma-separated, as in "publickey,password". Plain password login is preferred
    // when both are offered, and only the one chosen method is tried.
    if (std::strstr(methods, "password")) {
        if (login.debugMode)
            writeSFTPLogLine(QStringLiteral("Authentication Method: password"));
        const QByteArray password = login.password.toUtf8();
        result = libssh2_userauth_password_ex(m_session, user.constData(), userLength, password.constData(),
                                              unsigned(password.size()), nullptr);
    } else if (std::strstr(methods, "keyboard-interactive")) {
        if (login.debugMode)
            writeSFTPLogLine(QStringLiteral("Authentication Method: keyboard-interactive"));
        // The callback has no parameter for the password, so it waits in this member while the
        // call runs. It is cleared afterwards too, as the server may never have sent a prompt that
        // used it.
        m_interactivePassword = login.password.toUtf8();
        result = libssh2_userauth_keyboard_interactive_ex(m_session, user.constData(), userLength,
                                                          &VLSFTPSession::answerKeyboardInteractive);
        m_interactivePassword.fill('\0');
        m_interactivePassword.clear();
    } else {
        VLError::set(error, VLError::withDescription(
                                SFTPErrorDomain, SFTPNoMethodError,
                                sftpTranslated("Unable to authenticate with any of the following methods: %1")
                                    .arg(QString::fromUtf8(methods))));
        return false;
    }
    if (result != 0) {
        VLError::set(error, sessionError());
        return false;
    }
    return true;
}

void VLSFTPSession::answerKeyboardInteractive(const char *, int, const char *, int, int promptCount,
                                              const LIBSSH2_USERAUTH_KBDINT_PROMPT *,
                                              LIBSSH2_USERAUTH_KBDINT_RESPONSE *responses, void **abstract)
{
    // The session's abstract pointer leads to the session that runs the login, never to a value shared by
    // all connections. Only a single prompt is answered, and the password only once: a server that asks
    // again gets nothing it could collect.
    auto *session = static_cast<VLSFTPSession *>(*abstract);
    // An informational round may carry no prompts at all, and responses[0] exists only when there
    // is at least one.
    if (promptCount != 1 || !session)
        return;
    // The member is emptied before the answer is handed over, so a second prompt in the same login
    // gets an answer of length 0.
    const QByteArray answer = session->m_interactivePassword;
    session->m_interactivePassword.fill('\0');
    session->m_interactivePassword.clear();
    // libssh2 frees the response itself, with free() as the session was created without
    // allocators; memory from new or from a QByteArray would not do.
    auto *text = static_cast<char *>(std::malloc(size_t(answer.size()) + 1));
    if (!text)
        return;
    std::memcpy(text, answer.constData(), size_t(answer.size()));
    text[answer.size()] = '\0';
    responses[0].text = text;
    // The length leaves out the terminating zero, which is not part of the password.
    responses[0].length = unsigned(answer.size());
}

void VLSFTPSession::traceToLog(LIBSSH2_SESSION *, void *, const char *data, size_t length)
{
    // The trace data is not relied on to be zero-terminated, so its length is passed along.
    VLLog::write(QString::fromUtf8(data, qsizetype(length)).trimmed());
}

bool VLSFTPSession::startSFTP(VLError *error)
{
    m_sftp = libssh2_sftp_init(m_session);
    if (!m_sftp) {
        VLError::set(error, sessionError());
        // No handle is open at this point, so a broken session can be closed at once.
        dropBrokenSession();
        return false;
    }
    return true;
}

void VLSFTPSession::shutDownSFTP()
{
    if (m_sftp)
        libssh2_sftp_shutdown(m_sftp);
    m_sftp = nullptr;
}

void VLSFTPSession::closeHandle(LIBSSH2_SFTP_HANDLE *handle)
{
    // Closing frees the handle even when the server does not answer; a broken session gets little time.
    if (m_broken)
        libssh2_session_set_timeout(m_session, BrokenSessionTimeoutMilliseconds);
    // The handle must be closed while its session still exists; closeSession() frees the session
    // and would leave the handle pointing into nothing.
    libssh2_sftp_close_handle(handle);
    if (m_broken)
        closeSession();
}

// For failures that left no handle open; with an open one, closeHandle() does the same after
// closing it. Call it after sessionError(), which sets the flag and still needs the session for
// its text.
void VLSFTPSession::dropBrokenSession()
{
    if (m_broken)
        closeSession();
}

// Safe to call in any state, also on a half-built connection or twice in a row, since each part is
// tested and reset. The order is fixed: the SFTP channel belongs to the session, and the
// disconnect message still needs the open socket.
void VLSFTPSession::closeSession()
{
    m_broken = false;
    shutDownSFTP();
    if (m_session) {
        libssh2_session_disconnect_ex(m_session, SSH_DISCONNECT_BY_APPLICATION, "Normal Shutdown", "");
        libssh2_session_free(m_session);
        m_session = nullptr;
    }
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

// Call this directly after the failed libssh2 call, as a later call may replace the error it
// reads. Besides describing the error it decides whether the session can go on, so leaving it out
// would keep a broken session in use.
VLError VLSFTPSession::sessionError()
{
    char *message = nullptr;
    int messageLength = 0;
    // The final 0 leaves the message in the library's own buffer: it must not be freed here and is
    // copied into a QString right away.
    const int code = m_session ? libssh2_session_last_error(m_session, &message, &messageLength, 0)
                               : LIBSSH2_ERROR_SOCKET_NONE;
    const QString libraryText = message ? QString::fromUtf8(message, messageLength) : QString();
    qint64 errorCode = code;
    QString description = libraryText;
    QString failureReason;
    // For example, when the server refuses with status 3, permission denied, 3 becomes the error
    // code, the table's text for it the description, and libssh2's generic text moves to the
    // failure reason.
    if (code == LIBSSH2_ERROR_SFTP_PROTOCOL && m_sftp) {
        // libssh2's text for a refused request is generic; the server's status says what went wrong.
        errorCode = qint64(libssh2_sftp_last_error(m_sftp));
        const QString statusText = VLSSHMessageTables::message(VLSSHMessageTables::Table::SFTPErrorCodes, errorCode);
        if (!statusText.isEmpty()) {
            description = statusText;
            failureReason = libraryText;
        }
    } else if (description.isEmpty()) {
        description = VLSSHMessageTables::message(VLSSHMessageTables::Table::SSHErrorCodes, code);
    }
    // Both code and text must match, so other failures with this code keep the library's own
    // description.
    if (code == LIBSSH2_ERROR_PUBLICKEY_UNVERIFIED && description == QLatin1String("Callback returned error")) {
        description = sftpTranslated("Cannot read public key. Ensure the format is PEM.");
        failureReason = sftpTranslated("The passphrase may be wrong.");
    }
    if (description.isEmpty())
        description = sftpTranslated("An unknown error occurred.");
    // A refused request leaves the session usable; anything else may have left it half-way through a
    // packet, so it is dropped once the operation has let go of its handle.
    if (code != LIBSSH2_ERROR_SFTP_PROTOCOL)
        m_broken = true;
    return VLError::withDescription(VLPublishingErrorDomain, errorCode, description, failureReason);
}

// Answers an empty string on any failure and reports none, so each caller needs a fallback. Since
// sessionError() is not called, a failure here does not mark the session as broken; the next
// request finds out.
QString VLSFTPSession::realPath(const QString &path)
{
    const QByteArray bytes = path.toUtf8();
    QByteArray buffer(SFTPNameBufferSize, '\0');
    const int length = libssh2_sftp_symlink_ex(m_sftp, bytes.constData(), unsigned(bytes.size()), buffer.data(),
                                               unsigned(buffer.size()), LIBSSH2_SFTP_REALPATH);
    QString resolved;
    if (length <= 0 || !decodeSFTPName(sftpReplyBytes(buffer, length), &resolved))
        return {};
    return resolved;
}

VLSFTPSession::Outcome VLSFTPSession::list(const QString &path, const std::atomic<bool> &cancelled,
                                           VLRemoteFileList *entries, QString *fullPath, VLError *error)
{
    const QString folder = path.isEmpty() ? m_homeDirectory : path;
    const QString resolved = realPath(folder);
    // When the path cannot be resolved, a value the caller already had is kept, and the unresolved
    // folder is used only in place of an empty one.
    if (!resolved.isEmpty())
        *fullPath = resolved;
    else if (fullPath->isEmpty())
        *fullPath = folder;

    const QByteArray folderBytes = folder.toUtf8();
    LIBSSH2_SFTP_HANDLE *handle = libssh2_sftp_open_ex(m_sftp, folderBytes.constData(), unsigned(folderBytes.size()),
                                                       0, 0, LIBSSH2_SFTP_OPENDIR);
    if (!handle) {
        VLError::set(error, sessionError());
        dropBrokenSession();
        return Outcome::Failed;
    }
    QByteArray name(SFTPNameBufferSize, '\0');
    Outcome outcome = Outcome::Finished;
    // The flag is looked at between entries, so a cancel takes effect once the request under way
    // has been answered or timed out.
    while (!cancelled.load()) {
        LIBSSH2_SFTP_ATTRIBUTES attributes{};
        // The answer is the length of the name, 0 after the last entry and negative on an error.
        // The buffer is used again for each entry, so only its first length bytes belong to the
        // current name.
        const int length = libssh2_sftp_readdir_ex(handle, name.data(), size_t(name.size()), nullptr, 0, &attributes);
        if (length < 0) {
            VLError::set(error, sessionError());
            outcome = Outcome::Failed;
            break;
        }
        if (length == 0)
            break;
        const QVariantMap entry = entryForName(name.left(length), attributes, folder);
        if (!entry.isEmpty())
            entries->append(entry);
    }
    closeHandle(handle);
    // A cancel that arrives after the last entry still counts as cancelled, while a failure stays
    // a failure.
    if (outcome == Outcome::Finished && cancelled.load())
        outcome = Outcome::Cancelled;
    return outcome;
}

// Answers an empty map for what the listing leaves out: "." and ".." and names that cannot be
// decoded. list() skips those and goes on.
QVariantMap VLSFTPSession::entryForName(const QByteArray &bytes, const LIBSSH2_SFTP_ATTRIBUTES &attributes,
                                        const QString &folder)
{
    QString name;
    if (!decodeSFTPName(bytes, &name) || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    QVariantMap entry;
    entry.insert(VLRemoteFile::FilenameKey, name);
    const QString type = sftpFileType(attributes);
    entry.insert(VLRemoteFile::FileTypeKey, type);
    if (type == VLRemoteFile::FileTypeSymbolicLink) {
        const QByteArray linkPath = joinedSFTPPath(folder, name).toUtf8();
        QByteArray target(SFTPNameBufferSize, '\0');
        const int length = libssh2_sftp_symlink_ex(m_sftp, linkPath.constData(), unsigned(linkPath.size()),
                                                   target.data(), unsigned(target.size()), LIBSSH2_SFTP_READLINK);
        QString destination;
        // A link whose target cannot be read still gets an entry, with its own name as the
        // destination, so one bad link does not end the listing.
        if (length <= 0 || !decodeSFTPName(sftpReplyBytes(target, length), &destination))
            destination = name;
        entry.insert(VLRemoteFile::LinkDestinationKey, destination);
    }
    // The flags tell which attributes the server sent. A missing one gets no key, so that readers
    // can tell an unknown size from a size of 0.
    if (attributes.flags & LIBSSH2_SFTP_ATTR_SIZE)
        entry.insert(VLRemoteFile::FileSizeKey, qint64(attributes.filesize));
    if (attributes.flags & LIBSSH2_SFTP_ATTR_ACMODTIME)
        entry.insert(VLRemoteFile::DateModifiedKey,
                     QDateTime::fromSecsSinceEpoch(qint64(attributes.mtime), Qt::UTC));
    return entry;
}

bool VLSFTPSession::makeDirectory(const QString &path, VLError *error)
{
    const QByteArray bytes = path.toUtf8();
    // A refusal, such as for a folder that already exists, is reported as an error but leaves the
    // session open for the next request.
    if (libssh2_sftp_mkdir_ex(m_sftp, bytes.constData(), unsigned(bytes.size()), 0755) < 0) {
        VLError::set(error, sessionError());
        dropBrokenSession();
        return false;
    }
    return true;
}

VLSFTPSession::Outcome VLSFTPSession::upload(const QString &localFilename, const QString &path,
                                             const std::atomic<bool> &cancelled, const ProgressSink &progress,
                                             VLError *error)
{
    const QByteArray remote = path.toUtf8();
    // Opening creates the file or empties an existing one at once. After a cancel or a failure the
    // remote file therefore holds only what had been written by then.
    LIBSSH2_SFTP_HANDLE *handle =
        libssh2_sftp_open_ex(m_sftp, remote.constData(), unsigned(remote.size()),
                             LIBSSH2_FXF_WRITE | LIBSSH2_FXF_CREAT | LIBSSH2_FXF_TRUNC, 0644, LIBSSH2_SFTP_OPENFILE);
    if (!handle) {
        VLError::set(error, sessionError());
        dropBrokenSession();
        return Outcome::Failed;
    }
    const int fd = ::open(QFile::encodeName(localFilename).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // The remote handle is already open and has to be closed on this path too. The error is a
        // local one, so the session is not marked as broken.
        libssh2_sftp_close_handle(handle);
        VLError::set(error, sftpConnectionError(sftpTranslated("The local file could not be opened for uploading.")));
        return Outcome::Failed;
    }

    int readErrno = 0;
    const VLSFTPWriteWindow::Reader reader = [fd, &readErrno](char *buffer, qint64 maximum) -> qint64 {
        ssize_t count;
        do {
            count = ::read(fd, buffer, size_t(maximum));
        } while (count < 0 && errno == EINTR);
        // Saved at once, because other calls may change errno before the error is built after the
        // step.
        if (count < 0)
            readErrno = errno;
        return count;
    };
    const VLSFTPWriteWindow::Writer writer = [handle](const char *buffer, qint64 count) -> qint64 {
        // libssh2 sends ahead and answers how many bytes the server has acknowledged, which can be
        // fewer than were offered. The rest must be offered again in the next call, which is why
        // the window keeps it.
        return libssh2_sftp_write(handle, buffer, size_t(count));
    };
    VLSFTPWriteWindow window(UploadWindowSize);
    // Each way out of the loop other than the cancel flag sets its own outcome, so this initial
    // value stands only for a cancel.
    Outcome outcome = Outcome::Cancelled;
    while (!cancelled.load()) {
        qint64 acknowledged = 0;
        const VLSFTPWriteWindow::Step step = window.step(reader, writer, &acknowledged);
        if (step == VLSFTPWriteWindow::Step::Finished) {
            outcome = Outcome::Finished;
            break;
        }
        if (step == VLSFTPWriteWindow::Step::ReadFailed) {
            // A local read error leaves the connection intact; closeHandle() below then closes
            // just the handle.
            VLError::set(error, VLError::fromErrno(readErrno, sftpTranslated("The local file could not be read.")));
            outcome = Outcome::Failed;
            break;
        }
        if (step == VLSFTPWriteWindow::Step::WriteFailed) {
            VLError::set(error, sessionError());
            outcome = Outcome::Failed;
            break;
        }
        // Progress counts what the server has confirmed, not what was read from the local file.
        if (acknowledged > 0)
            progress(quint64(acknowledged));
    }
    // libssh2 closes a handle only once the writes in flight are answered: after a cancel they are let
    // through (no new bytes are read), so the session stays usable for the next operation.
    if (outcome == Outcome::Cancelled) {
        const VLSFTPWriteWindow::Reader nothingMore = [](char *, qint64) -> qint64 { return 0; };
        qint64 acknowledged = 0;
        VLSFTPWriteWindow::Step step;
        // Repeats while the server confirms data. It ends when nothing is left in flight or when a
        // write fails.
        do {
            step = window.step(nothingMore, writer, &acknowledged);
        } while (step == VLSFTPWriteWindow::Step::Acknowledged);
        // Called for its effect on m_broken alone: the upload stays cancelled and reports no
        // error, but closeHandle() below then closes the session as well.
        if (step == VLSFTPWriteWindow::Step::WriteFailed)
            sessionError();
    }
    ::close(fd);
    // The server may refuse the data only when the handle is closed (a full disk, for one).
    if (outcome == Outcome::Finished && libssh2_sftp_close_handle(handle) != 0) {
        // The handle is already freed here, even though closing it failed, so closeHandle() must
        // not be given it again; only the session may still need closing.
        VLError::set(error, sessionError());
        if (m_broken)
            closeSession();
        return Outcome::Failed;
    }
    // A finished upload closed its handle in the condition above; cancelled and failed ones do it
    // here, after sessionError() has read the error.
    if (outcome != Outcome::Finished)
        closeHandle(handle);
    return outcome;
}
