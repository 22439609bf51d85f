#pragma once

#include "platform/VLError.h"

#include <QByteArray>
#include <QString>

#include <libssh2.h>

// The user's known-hosts file (OpenSSH format) as libssh2 reads it, for checking the host key of one SSH
// session. Lines libssh2 cannot parse are skipped one by one, so a key recorded below one of them still
// counts. New keys are appended as one line; the file is never rewritten, so the lines skipped here stay.
class VLSSHKnownHosts
{
public:
    enum class Check { Match, Mismatch, NotFound, Failure };

    // The server's host key as the session got it in its handshake.
    struct HostKey
    {
        QByteArray key;
        int type = LIBSSH2_HOSTKEY_TYPE_UNKNOWN;
        bool isNull() const { return key.isEmpty(); }
        // The key's algorithm as known_hosts names it ("ssh-ed25519").
        QByteArray typeName() const;
        static HostKey fromSession(LIBSSH2_SESSION *session);
    };

    // "~/.ssh/known_hosts".
    static QString defaultPath();
    // The key's fingerprint as ssh-keygen -l prints it: "SHA256:" and the unpadded Base64 of its SHA-256.
    static QString fingerprint(LIBSSH2_SESSION *session);

    // Reads the file at the path; a missing file holds no keys.
    VLSSHKnownHosts(LIBSSH2_SESSION *session, const QString &path);
    ~VLSSHKnownHosts();
    VLSSHKnownHosts(const VLSSHKnownHosts &) = delete;
    VLSSHKnownHosts &operator=(const VLSSHKnownHosts &) = delete;

    // The session's supported host-key methods, those recorded for the host and port first; empty when the
    // file holds no key of the host. Set before the handshake, it keeps a host known by one key type from
    // being called unknown because the server prefers another.
    QByteArray preferredHostKeyMethods(const QByteArray &host, int port) const;
    // The key against the entries of "[host]:port" and of the plain host name, hashed or not.
    Check check(const QByteArray &host, int port, const HostKey &key) const;
    // Appends one line for the key ("[host]:port" unless the port is 22) under an exclusive lock, making
    // the file's folder (0700) and the file (0600) when missing.
    bool addHostKey(const QByteArray &host, int port, const HostKey &key, VLError *error);

private:
    LIBSSH2_SESSION *const m_session;
    const QString m_path;
    LIBSSH2_KNOWNHOSTS *m_hosts = nullptr;
};
