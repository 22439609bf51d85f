#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QProcess;

// An SFTP server of our own on 127.0.0.1 (asyncssh_peer.py run by Debian's Python, no root needed), with one
// login method, a host key made for this run, and files that no real server lists: see the script. It
// counts every login request it gets. Killed when destroyed.
class VLAsyncSSHPeer
{
public:
    enum class Login { Password, KeyboardInteractiveOnePrompt, KeyboardInteractiveTwoPrompts, PublicKey };

    explicit VLAsyncSSHPeer(Login login);
    ~VLAsyncSSHPeer();
    VLAsyncSSHPeer(const VLAsyncSSHPeer &) = delete;
    VLAsyncSSHPeer &operator=(const VLAsyncSSHPeer &) = delete;

    // Starts the peer and learns its port. False with the reason in problem.
    bool start(QString *problem);
    void kill();

    quint16 port() const { return m_port; }
    // The one password it accepts.
    static QString password();
    // Where its files live ("/" to a client).
    QString rootFolder() const;
    QByteArray hostPublicKeyLine() const;
    // Lets the key log in (PublicKey only); before start().
    bool authorizeKey(const QString &publicKeyFile, QString *problem);
    // Login requests and attempts so far, one line each ("begin USER", "password", "kbdint", "publickey").
    QStringList attempts() const;
    QString logs() const;

private:
    const Login m_login;
    QTemporaryDir m_folder;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
};
