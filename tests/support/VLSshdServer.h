#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QProcess;

// An OpenSSH sshd of our own on 127.0.0.1, for tests and benchmarks. It runs as root in the foreground from
// a config in a fresh folder of its own, with a host key made for this run, its log (LogLevel VERBOSE)
// beside the config, and the SFTP subsystem. Key logins are for root, with the keys authorized through
// authorizeKey(); password logins are for the locked account the install script makes, which gets a random
// password while a server runs and is locked again afterwards. Killed with its sessions when destroyed.
class VLSshdServer
{
public:
    enum class Login {
        // Passwords and keys.
        PasswordAndKey,
        // Keyboard-interactive through PAM (one "Password:" prompt) and keys; no password method.
        KeyboardInteractive,
        // Passwords and keys, RSA keys signed with SHA-1 accepted as well.
        LegacyRSA,
    };

    explicit VLSshdServer(Login login = Login::PasswordAndKey);
    ~VLSshdServer();
    VLSshdServer(const VLSshdServer &) = delete;
    VLSshdServer &operator=(const VLSshdServer &) = delete;

    // Writes the folder, the config and the host key on the first call, starts the server and waits until
    // its port accepts connections. False with the reason in problem; without root the reason says so.
    bool start(QString *problem);
    // Offers only these ciphers (sshd's Ciphers list) and logs at DEBUG1, where the methods each session
    // agreed on are named. Call before the first start.
    void setCiphers(const QString &ciphers) { m_ciphers = ciphers; }
    // Kills the server and every session process it forked, at once.
    void kill();
    bool isRunning() const;

    quint16 port() const { return m_port; }
    QString folder() const { return m_folder.path(); }
    // A folder the password account may write into.
    QString userFolder() const;
    // The host key's public line ("ssh-ed25519 AAAA...") and its file.
    QString hostPublicKeyFile() const;
    QByteArray hostPublicKeyLine() const;
    // Lets root log in with the key of the public-key file.
    bool authorizeKey(const QString &publicKeyFile, QString *problem);

    // The password account.
    static QString userName();
    static QString password();

    // Makes a key pair ("path" and "path.pub") with ssh-keygen: type "ed25519" or "rsa", in PEM format when
    // asked, encrypted with the passphrase unless it is empty.
    static bool makeKey(const QString &path, const QString &type, const QString &passphrase, bool pem,
                        QString *problem);

    // The server's log so far.
    QByteArray serverLog() const;
    // The config and the log, for printing when a test fails.
    QString logs() const;

private:
    bool prepare(QString *problem);
    QString configPath() const;

    const Login m_login;
    // Under /tmp, not the test's private folder: the password account must reach its files.
    QTemporaryDir m_folder{QStringLiteral("/tmp/velmor-sshd-XXXXXX")};
    QString m_ciphers;
    quint16 m_port = 0;
    bool m_prepared = false;
    bool m_holdsAccount = false;
    std::unique_ptr<QProcess> m_process;
};
