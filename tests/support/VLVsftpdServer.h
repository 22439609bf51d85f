#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QProcess;

// A vsftpd of our own on 127.0.0.1, for tests and benchmarks. It runs as root in the foreground from a
// config in a fresh folder of its own, with anonymous logins that send a password, a login folder ("/") and
// a writable upload folder ("/incoming"), and its protocol log beside the config. The TLS kind serves
// explicit FTPS only, with a certificate made for this run. Killed with its sessions when destroyed.
class VLVsftpdServer
{
public:
    enum class Security { Plain, ExplicitTLS };

    // certificateHost: the name the certificate is made for (an IP address or a DNS name); TLS kind only.
    explicit VLVsftpdServer(Security security, const QString &certificateHost = QStringLiteral("127.0.0.1"));
    ~VLVsftpdServer();
    VLVsftpdServer(const VLVsftpdServer &) = delete;
    VLVsftpdServer &operator=(const VLVsftpdServer &) = delete;

    // Writes the folder, the config and the certificate on the first call, starts the server and waits
    // until its port accepts connections. False with the reason (and the logs) in problem.
    bool start(QString *problem);
    // From the next start on, the server and its sessions may write no file larger than this (RLIMIT_FSIZE):
    // a session receiving a bigger upload dies part-way through it while the listener keeps serving.
    // Zero: no limit.
    void setFileSizeLimit(qint64 bytes) { m_fileSizeLimit = bytes; }
    // Kills the server and every session process it forked, at once.
    void kill();
    bool isRunning() const;

    quint16 port() const { return m_port; }
    // The folder that holds the config, the logs, the certificate and the server's files.
    QString folder() const { return m_folder.path(); }
    // Where the anonymous login folder "/" lives on disk, and its upload folder "/incoming".
    QString rootFolder() const;
    QString uploadFolder() const;
    // The certificate, which also serves as its own CA.
    QString certificateFile() const;

    // vsftpd's protocol log so far.
    QByteArray protocolLog() const;
    // Logins the server accepted so far.
    int loginCount() const;
    // The config, the protocol log and the server's own output, for printing when a test fails.
    QString logs() const;

private:
    bool prepare(QString *problem);
    bool writeConfig(QString *problem);
    bool waitForPort(QString *problem);
    QString configPath() const;

    const Security m_security;
    const QString m_certificateHost;
    QTemporaryDir m_folder;
    quint16 m_port = 0;
    quint16 m_passivePort = 0;
    bool m_prepared = false;
    qint64 m_fileSizeLimit = 0;
    std::unique_ptr<QProcess> m_process;
};
