#pragma once

#include "platform/VLError.h"
#include "servers/VLServerConnection.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <libssh2.h>
#include <libssh2_sftp.h>

#include <atomic>
#include <functional>

// The libssh2 side of one SFTP connection, used only on the connection's serial queue, one operation at a
// time: the TCP socket, the SSH session (its host key checked against the user's known hosts before anything
// is sent to log in) and its SFTP subsystem. A logged-in session is kept from operation to operation; one
// that failed to connect, to prove its host key or to log in, or that broke, is dropped with its socket, so
// the next operation starts afresh.
class VLSFTPSession
{
public:
    struct Settings
    {
        QUrl serverURL;
        QString knownHostsPath;
    };

    // What an operation brings to opening the session, read from the connection and its record when the
    // operation starts.
    struct Login
    {
        QString userName;
        QString password;
        bool usePasswordlessSSH = false;
        QString publicKeyFile;
        QString privateKeyFile;
        QString keysPassphrase;
        bool debugMode = false;
    };

    // An unknown host key, put to the user.
    struct HostKeyQuestion
    {
        QString host;
        int port = 22;
        QString keyType;
        QString fingerprint;
    };
    // Answers whether to connect and record the key; the user may be asked on main meanwhile.
    using HostKeyAsker = std::function<bool(const HostKeyQuestion &question, bool *asked)>;

    enum class Outcome { Finished, Cancelled, Failed };
    // Hears each acknowledged piece of an upload.
    using ProgressSink = std::function<void(quint64 length)>;

    explicit VLSFTPSession(const Settings &settings);
    // For every blocking step from the next operation on: connecting, and each wait for the server.
    void setTimeoutMilliseconds(int milliseconds) { m_timeoutMilliseconds = milliseconds; }
    // Disconnects a session that is open.
    ~VLSFTPSession();
    VLSFTPSession(const VLSFTPSession &) = delete;
    VLSFTPSession &operator=(const VLSFTPSession &) = delete;

    // Makes sure a connected, logged-in session with a running SFTP subsystem exists.
    bool open(const Login &login, const HostKeyAsker &askAboutHostKey, VLError *error);
    // The login folder's real path, or "/" when the server cannot say; empty before the first open.
    const QString &homeDirectory() const { return m_homeDirectory; }

    // The entries of the folder in the server's order, without "." and ".." and names that are not UTF-8,
    // and the folder's real path.
    Outcome list(const QString &path, const std::atomic<bool> &cancelled, VLRemoteFileList *entries,
                 QString *fullPath, VLError *error);
    bool makeDirectory(const QString &path, VLError *error);
    // Sends the local file to the path, replacing what is there.
    Outcome upload(const QString &localFilename, const QString &path, const std::atomic<bool> &cancelled,
                   const ProgressSink &progress, VLError *error);
    // After a cancelled operation: the subsystem is started again by the next one.
    void shutDownSFTP();

    // The window of an upload: the most bytes in flight, unacknowledged.
    static constexpr qint64 UploadWindowSize = 8 * 1024 * 1024;

private:
    bool connectSocket(VLError *error);
    bool startSession(const Login &login, const HostKeyAsker &askAboutHostKey, VLError *error);
    bool checkHostKey(const HostKeyAsker &askAboutHostKey, const QByteArray &host, int port, VLError *error);
    bool authenticate(const Login &login, VLError *error);
    bool startSFTP(VLError *error);
    // libssh2's last error as the connection reports it; a session that broke is dropped.
    VLError sessionError();
    // Frees the handle; drops the session afterwards when it broke.
    void closeHandle(LIBSSH2_SFTP_HANDLE *handle);
    void dropBrokenSession();
    void closeSession();
    QVariantMap entryForName(const QByteArray &name, const LIBSSH2_SFTP_ATTRIBUTES &attributes,
                             const QString &folder);
    QString realPath(const QString &path);

    static void answerKeyboardInteractive(const char *name, int nameLength, const char *instruction,
                                          int instructionLength, int promptCount,
                                          const LIBSSH2_USERAUTH_KBDINT_PROMPT *prompts,
                                          LIBSSH2_USERAUTH_KBDINT_RESPONSE *responses, void **abstract);
    static void traceToLog(LIBSSH2_SESSION *session, void *context, const char *data, size_t length);

    const Settings m_settings;
    std::atomic<int> m_timeoutMilliseconds{60000};
    int m_socket = -1;
    LIBSSH2_SESSION *m_session = nullptr;
    LIBSSH2_SFTP *m_sftp = nullptr;
    QString m_homeDirectory;
    // The last error left the session unusable.
    bool m_broken = false;
    // The keyboard-interactive answer: the password, handed out once per login.
    QByteArray m_interactivePassword;
};
