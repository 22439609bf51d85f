#include "VLAsyncSSHPeer.h"
#include "VLRecordingDelegate.h"
#include "VLSshdServer.h"
#include "VLTestSupport.h"

#include "platform/VLAlert.h"
#include "platform/VLLog.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPublishLogController.h"
#include "publishing/VLPublishingErrors.h"
#include "servers/VLFTPServer.h"
#include "servers/VLSSHKnownHosts.h"
#include "servers/VLSecureFTPConnection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>

namespace {

const QString SFTPPassphrase = QStringLiteral("Kx4-distinctive-Passphrase");

QByteArray sftpFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeSFTPTestFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(contents), contents.size());
}

QByteArray patternOfSize(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 4093) & 0xff);
    return bytes;
}

QByteArray runSSHKeygen(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/ssh-keygen"), arguments);
    process.waitForFinished(20000);
    return process.readAllStandardOutput();
}

class VLSecureFTPConnectionTest : public ::testing::Test
{
protected:
    enum class Peer { Password, KeyboardInteractive, TwoPrompts, PublicKey, Sshd, SshdInteractive, SshdRSA };

    static void SetUpTestSuite()
    {
        const std::pair<Peer, VLAsyncSSHPeer::Login> peers[] = {
            {Peer::Password, VLAsyncSSHPeer::Login::Password},
            {Peer::KeyboardInteractive, VLAsyncSSHPeer::Login::KeyboardInteractiveOnePrompt},
            {Peer::TwoPrompts, VLAsyncSSHPeer::Login::KeyboardInteractiveTwoPrompts},
            {Peer::PublicKey, VLAsyncSSHPeer::Login::PublicKey},
        };
        s_keys = new QTemporaryDir;
        QString problem;
        if (!VLSshdServer::makeKey(s_keys->filePath(QStringLiteral("ed25519")), QStringLiteral("ed25519"),
                                   SFTPPassphrase, false, &problem) ||
            !VLSshdServer::makeKey(s_keys->filePath(QStringLiteral("rsa")), QStringLiteral("rsa"), {}, true,
                                   &problem))
            s_problem = problem;
        for (const auto &[peer, login] : peers) {
            auto server = std::make_unique<VLAsyncSSHPeer>(login);
            if ((peer == Peer::PublicKey &&
                 !server->authorizeKey(s_keys->filePath(QStringLiteral("ed25519.pub")), &problem)) ||
                !server->start(&problem))
                s_problem = problem;
            s_peers[peer] = std::move(server);
        }
        const std::pair<Peer, VLSshdServer::Login> daemons[] = {
            {Peer::Sshd, VLSshdServer::Login::PasswordAndKey},
            {Peer::SshdInteractive, VLSshdServer::Login::KeyboardInteractive},
            {Peer::SshdRSA, VLSshdServer::Login::LegacyRSA},
        };
        for (const auto &[peer, login] : daemons) {
            auto server = std::make_unique<VLSshdServer>(login);
            if (!server->start(&problem) ||
                !server->authorizeKey(s_keys->filePath(QStringLiteral("ed25519.pub")), &problem) ||
                !server->authorizeKey(s_keys->filePath(QStringLiteral("rsa.pub")), &problem))
                s_sshdProblem = problem;
            s_daemons[peer] = std::move(server);
        }
    }

    static void TearDownTestSuite()
    {
        s_peers.clear();
        s_daemons.clear();
        delete s_keys;
        s_keys = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_problem.isEmpty()) << s_problem.toStdString();
        VLPublishLogController::sharedLogController().clear();
        QFile::remove(VLSSHKnownHosts::defaultPath());
        m_files = VLTest::makeTemporaryFolder();
        m_previousPresenter = VLAlert::setPresenter([this](const VLAlert &alert) {
            m_alerts << alert;
            return m_alertAnswer;
        });
    }

    void TearDown() override
    {
        VLAlert::setPresenter(m_previousPresenter);
        VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("ServerDebug"));
        if (HasFailure()) {
            for (const auto &[peer, server] : s_peers)
                std::cerr << server->logs().toStdString();
            for (const auto &[peer, server] : s_daemons)
                std::cerr << server->logs().toStdString();
            std::cerr << "--- publish log\n"
                      << VLPublishLogController::sharedLogController().text().toStdString();
        }
    }

    static bool isDaemon(Peer peer) { return peer == Peer::Sshd || peer == Peer::SshdInteractive || peer == Peer::SshdRSA; }

    // Skips the current test when the sshd servers could not run (no root).
    bool daemonsRun() const { return s_sshdProblem.isEmpty(); }

    static quint16 portOf(Peer peer)
    {
        return isDaemon(peer) ? s_daemons.at(peer)->port() : s_peers.at(peer)->port();
    }

    static QByteArray hostKeyOf(Peer peer)
    {
        return isDaemon(peer) ? s_daemons.at(peer)->hostPublicKeyLine() : s_peers.at(peer)->hostPublicKeyLine();
    }

    // A password record for the peer: the sshd servers' account, or any user name on the asyncssh ones.
    static std::shared_ptr<VLFTPServer> record(Peer peer, const QString &password = {})
    {
        auto record = VLFTPServer::SFTPServer();
        record->setSavePassword(false);
        record->setAddress(QStringLiteral("127.0.0.1"));
        record->setPort(portOf(peer));
        record->setUserName(isDaemon(peer) ? VLSshdServer::userName() : QStringLiteral("publisher"));
        record->setPassword(!password.isEmpty() ? password
                            : isDaemon(peer)    ? VLSshdServer::password()
                                                : VLAsyncSSHPeer::password());
        return record;
    }

    // A key record for root (sshd) or any user (asyncssh).
    static std::shared_ptr<VLFTPServer> keyRecord(Peer peer, const QString &key, bool withPublicKey)
    {
        auto server = record(peer);
        server->setUserName(isDaemon(peer) ? QStringLiteral("root") : QStringLiteral("publisher"));
        server->setUsePasswordlessSSH(true);
        server->setSaveKeysPassphrase(false);
        server->setPrivateKeyFile(s_keys->filePath(key));
        if (withPublicKey)
            server->setPublicKeyFile(s_keys->filePath(key + QStringLiteral(".pub")));
        server->setKeysPassphrase(key == QLatin1String("ed25519") ? SFTPPassphrase : QString());
        return server;
    }

    static void appendKnownHost(const QByteArray &line)
    {
        QDir().mkpath(QFileInfo(VLSSHKnownHosts::defaultPath()).path());
        QFile file(VLSSHKnownHosts::defaultPath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(line + '\n');
    }

    static void trust(Peer peer)
    {
        appendKnownHost("[127.0.0.1]:" + QByteArray::number(portOf(peer)) + ' ' + hostKeyOf(peer));
    }

    std::shared_ptr<VLServerConnection> connect(const std::shared_ptr<VLFTPServer> &server)
    {
        auto connection = VLServerConnection::initWithServer(server);
        EXPECT_TRUE(std::dynamic_pointer_cast<VLSecureFTPConnection>(connection));
        m_delegate->reset();
        connection->setDelegate(m_delegate);
        return connection;
    }

    // Lists the folder and waits for the end; answers the events.
    QStringList list(VLServerConnection &connection, const QString &path)
    {
        m_delegate->reset();
        EXPECT_TRUE(connection.listFilesAtPath(path, nullptr));
        EXPECT_TRUE(m_delegate->waitForEnd());
        return m_delegate->events;
    }

    QString makeLocalFile(const QString &name, const QByteArray &contents) const
    {
        const QString path = m_files + u'/' + name;
        writeSFTPTestFile(path, contents);
        return path;
    }

    static inline std::map<Peer, std::unique_ptr<VLAsyncSSHPeer>> s_peers;
    static inline std::map<Peer, std::unique_ptr<VLSshdServer>> s_daemons;
    static inline QTemporaryDir *s_keys = nullptr;
    static inline QString s_problem;
    static inline QString s_sshdProblem;

    std::shared_ptr<VLRecordingDelegate> m_delegate = std::make_shared<VLRecordingDelegate>();
    QString m_files;
    QList<VLAlert> m_alerts;
    int m_alertAnswer = 0;
    VLAlert::Presenter m_previousPresenter;
};

} // namespace

TEST_F(VLSecureFTPConnectionTest, LogsInWithEachMethodAndReportsEachRefusalOnce)
{
    using RecordMaker = std::function<std::shared_ptr<VLFTPServer>()>;
    const QString ed25519 = QStringLiteral("ed25519");
    const struct
    {
        const char *name;
        Peer peer;
        RecordMaker makeRecord;
        qint64 code; // 0: the listing comes; 30001 is in the "SFTP" domain
        const char *inMessage;
    } cases[] = {
        {"password", Peer::Password, [] { return record(Peer::Password); }, 0, ""},
        {"keyboard-interactive", Peer::KeyboardInteractive, [] { return record(Peer::KeyboardInteractive); }, 0,
         ""},
        {"two prompts", Peer::TwoPrompts, [] { return record(Peer::TwoPrompts); }, -18, ""},
        {"ed25519 with passphrase", Peer::PublicKey, [&] { return keyRecord(Peer::PublicKey, ed25519, true); }, 0,
         ""},
        {"ed25519 without its .pub", Peer::PublicKey, [&] { return keyRecord(Peer::PublicKey, ed25519, false); },
         0, ""},
        {"public key only, no key files", Peer::PublicKey, [] { return record(Peer::PublicKey); }, 30001,
         "publickey"},
        {"wrong password", Peer::Password, [] { return record(Peer::Password, QStringLiteral("wrong")); }, -18,
         ""},
        {"missing key file", Peer::PublicKey,
         [&] {
             auto server = keyRecord(Peer::PublicKey, ed25519, false);
             server->setPrivateKeyFile(s_keys->filePath(QStringLiteral("missing")));
             return server;
         },
         -16, ""},
        {"sshd password", Peer::Sshd, [] { return record(Peer::Sshd); }, 0, ""},
        {"sshd keyboard-interactive", Peer::SshdInteractive, [] { return record(Peer::SshdInteractive); }, 0, ""},
        {"sshd ed25519", Peer::Sshd, [&] { return keyRecord(Peer::Sshd, ed25519, true); }, 0, ""},
        {"sshd RSA with ssh-rsa allowed", Peer::SshdRSA,
         [] { return keyRecord(Peer::SshdRSA, QStringLiteral("rsa"), true); }, 0, ""},
        {"sshd wrong password", Peer::Sshd, [] { return record(Peer::Sshd, QStringLiteral("wrong")); }, -18, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (isDaemon(c.peer) && !daemonsRun()) {
            std::cerr << "skipped " << c.name << ": " << s_sshdProblem.toStdString() << '\n';
            continue;
        }
        QFile::remove(VLSSHKnownHosts::defaultPath());
        trust(c.peer);
        auto connection = connect(c.makeRecord());
        const QStringList events = list(*connection, {});
        VLTest::spinEventLoop(std::chrono::milliseconds(100));
        ASSERT_EQ(m_delegate->endings, 1) << events.join(u',').toStdString();
        if (c.code == 0) {
            EXPECT_EQ(events, (QStringList{"open", "list"}));
            continue;
        }
        ASSERT_EQ(m_delegate->errors.size(), 1);
        const VLError &error = m_delegate->errors.first();
        EXPECT_EQ(error.domain(), c.code == 30001 ? QStringLiteral("SFTP") : VLPublishingErrorDomain);
        EXPECT_EQ(error.code(), c.code) << error.toString().toStdString();
        EXPECT_TRUE(error.localizedDescription().contains(QLatin1String(c.inMessage)))
            << error.toString().toStdString();
        EXPECT_EQ(events, QStringList{QStringLiteral("error %1").arg(error.code())});
    }
    EXPECT_FALSE(m_delegate->offMain);
    EXPECT_TRUE(m_alerts.isEmpty());
}
