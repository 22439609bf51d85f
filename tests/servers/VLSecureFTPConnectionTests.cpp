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

// Protects the ed25519 key. The text is unusual so that a search through the logs cannot hit it by
// chance.
const QString SFTPPassphrase = QStringLiteral("Kx4-distinctive-Passphrase");

// An unreadable file gives "<missing>" and not an empty array, so a missing upload cannot pass for
// an empty file that arrived.
QByteArray sftpFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An ASSERT here marks the test as failed but leaves just this function, so the caller goes on
// with its next line.
void writeSFTPTestFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(contents), contents.size());
}

// The i / 4093 term shifts the pattern, which would otherwise repeat every 256 bytes, so a
// misplaced block changes the contents. Byte 4093 is 236, where i * 7 alone gives 235.
QByteArray patternOfSize(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 4093) & 0xff);
    return bytes;
}

// Answers standard output alone. If the program cannot start or takes longer than 20 seconds, the
// result is empty or partial, and the callers' own checks have to catch that.
QByteArray runSSHKeygen(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/ssh-keygen"), arguments);
    process.waitForFinished(20000);
    return process.readAllStandardOutput();
}

// Holds the shared servers and keys in static members, and the delegate, local folder and alert
// answers per test. Helpers build records, write known-hosts lines and run a listing to its end.
class VLSecureFTPConnectionTest : public ::testing::Test
{
protected:
    // The first four are asyncssh peers and the last three sshd daemons. A new value needs an
    // entry in the matching table of SetUpTestSuite(), and isDaemon() must agree, as the lookups
    // use at(), which throws for a key that is not in its map.
    enum class Peer { Password, KeyboardInteractive, TwoPrompts, PublicKey, Sshd, SshdInteractive, SshdRSA };

    // Failures are kept as text and not asserted here, so that SetUp() can report them for each
    // test and the daemon tests can skip themselves.
    static void SetUpTestSuite()
    {
        const std::pair<Peer, VLAsyncSSHPeer::Login> peers[] = {
            {Peer::Password, VLAsyncSSHPeer::Login::Password},
            {Peer::KeyboardInteractive, VLAsyncSSHPeer::Login::KeyboardInteractiveOnePrompt},
            {Peer::TwoPrompts, VLAsyncSSHPeer::Login::KeyboardInteractiveTwoPrompts},
            {Peer::PublicKey, VLAsyncSSHPeer::Login::PublicKey},
        };
        // The keys come before the servers because authorizeKey() is given their .pub files.
        s_keys = new QTemporaryDir;
        QString problem;
        // Makes an ed25519 key with a passphrase and an RSA key without one, which is what
        // keyRecord() assumes when it sets the passphrase.
        if (!VLSshdServer::makeKey(s_keys->filePath(QStringLiteral("ed25519")), QStringLiteral("ed25519"),
                                   SFTPPassphrase, false, &problem) ||
            !VLSshdServer::makeKey(s_keys->filePath(QStringLiteral("rsa")), QStringLiteral("rsa"), {}, true,
                                   &problem))
            s_problem = problem;
        for (const auto &[peer, login] : peers) {
            auto server = std::make_unique<VLAsyncSSHPeer>(login);
            // Only the public-key peer is given a key, and that before it starts. The other peers
            // go straight to start().
            if ((peer == Peer::PublicKey &&
                 !server->authorizeKey(s_keys->filePath(QStringLiteral("ed25519.pub")), &problem)) ||
                !server->start(&problem))
                s_problem = problem;
            // Stored even after a failure, so its logs can still be printed.
            s_peers[peer] = std::move(server);
        }
        const std::pair<Peer, VLSshdServer::Login> daemons[] = {
            {Peer::Sshd, VLSshdServer::Login::PasswordAndKey},
            {Peer::SshdInteractive, VLSshdServer::Login::KeyboardInteractive},
            {Peer::SshdRSA, VLSshdServer::Login::LegacyRSA},
        };
        // Unlike the peers, the daemons start first and get their keys afterwards. Their problem
        // is kept in a string of its own, since a machine on which sshd cannot run should still
        // run the other tests.
        for (const auto &[peer, login] : daemons) {
            auto server = std::make_unique<VLSshdServer>(login);
            if (!server->start(&problem) ||
                !server->authorizeKey(s_keys->filePath(QStringLiteral("ed25519.pub")), &problem) ||
                !server->authorizeKey(s_keys->filePath(QStringLiteral("rsa.pub")), &problem))
                s_sshdProblem = problem;
            s_daemons[peer] = std::move(server);
        }
    }

    // Stops the servers before deleting the folder with the keys they were set up with.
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
        // Without this, a host key accepted or recorded by an earlier test would still count, and
        // no alert would come.
        QFile::remove(VLSSHKnownHosts::defaultPath());
        m_files = VLTest::makeTemporaryFolder();
        // Stands in for the user: it keeps a copy of each alert and answers at once with the index
        // of a button. It captures this fixture, so TearDown() has to put the previous presenter
        // back before the fixture is gone.
        m_previousPresenter = VLAlert::setPresenter([this](const VLAlert &alert) {
            m_alerts << alert;
            return m_alertAnswer;
        });
    }

    void TearDown() override
    {
        VLAlert::setPresenter(m_previousPresenter);
        // Done here and not in the test that sets it, so the setting is also cleared when that
        // test stops early.
        VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("ServerDebug"));
        // The servers' own logs are long and matter just for a failure, so a passing test prints
        // none of them.
        if (HasFailure()) {
            for (const auto &[peer, server] : s_peers)
                std::cerr << server->logs().toStdString();
            for (const auto &[peer, server] : s_daemons)
                std::cerr << server->logs().toStdString();
            std::cerr << "--- publish log\n"
                      << VLPublishLogController::sharedLogController().text().toStdString();
        }
    }

    // Decides which of the two server maps portOf() and hostKeyOf() look in.
    static bool isDaemon(Peer peer) { return peer == Peer::Sshd || peer == Peer::SshdInteractive || peer == Peer::SshdRSA; }

    // Skips the current test when the sshd servers could not run (no root).
    bool daemonsRun() const { return s_sshdProblem.isEmpty(); }

    static quint16 portOf(Peer peer)
    {
        return isDaemon(peer) ? s_daemons.at(peer)->port() : s_peers.at(peer)->port();
    }

    // The server's public host key in the form that known-hosts lines use, without a host name in
    // front.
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
        // An empty argument means the server's own password, so this helper cannot make a record
        // with an empty password.
        record->setPassword(!password.isEmpty() ? password
                            : isDaemon(peer)    ? VLSshdServer::password()
                                                : VLAsyncSSHPeer::password());
        return record;
    }

    // A key record for root (sshd) or any user (asyncssh).
    static std::shared_ptr<VLFTPServer> keyRecord(Peer peer, const QString &key, bool withPublicKey)
    {
        // Starts from the password record, so address, port and a valid password are set already;
        // the lines below change it to a login by key.
        auto server = record(peer);
        server->setUserName(isDaemon(peer) ? QStringLiteral("root") : QStringLiteral("publisher"));
        server->setUsePasswordlessSSH(true);
        server->setSaveKeysPassphrase(false);
        server->setPrivateKeyFile(s_keys->filePath(key));
        if (withPublicKey)
            server->setPublicKeyFile(s_keys->filePath(key + QStringLiteral(".pub")));
        // Has to match SetUpTestSuite(): the ed25519 key has the passphrase and the RSA key none.
        server->setKeysPassphrase(key == QLatin1String("ed25519") ? SFTPPassphrase : QString());
        return server;
    }

    // Adds to the file, so several servers can be recorded one after another, and makes the folder
    // first because no earlier run need have done so. The argument may itself hold several lines.
    static void appendKnownHost(const QByteArray &line)
    {
        QDir().mkpath(QFileInfo(VLSSHKnownHosts::defaultPath()).path());
        QFile file(VLSSHKnownHosts::defaultPath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(line + '\n');
    }

    // Writes the bracketed "[host]:port" form that known-hosts files use for ports other than 22.
    static void trust(Peer peer)
    {
        appendKnownHost("[127.0.0.1]:" + QByteArray::number(portOf(peer)) + ' ' + hostKeyOf(peer));
    }

    // Makes the connection object but starts no operation; the login comes with the first one. The
    // delegate is shared by all connections of a test, so making a second connection wipes what
    // the first one reported.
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
        // Makes the returned events those of this listing alone. "open" is reported again for each
        // operation, also on a connection that has been used before, which is why the tests expect
        // "open" and "list" every time.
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

    // The servers live as long as the suite, so files and login attempts pile up across tests.
    // Tests therefore work in folders of their own and compare counts from before and after.
    static inline std::map<Peer, std::unique_ptr<VLAsyncSSHPeer>> s_peers;
    static inline std::map<Peer, std::unique_ptr<VLSshdServer>> s_daemons;
    static inline QTemporaryDir *s_keys = nullptr;
    // Any text here makes SetUp() fail, and so stops every test.
    static inline QString s_problem;
    // Any text here makes just the daemon parts skip themselves.
    static inline QString s_sshdProblem;

    std::shared_ptr<VLRecordingDelegate> m_delegate = std::make_shared<VLRecordingDelegate>();
    QString m_files;
    QList<VLAlert> m_alerts;
    // The button index given to every alert. For the host key alert 0 is "Connect" and 1 is
    // "Cancel", so a test that sets nothing accepts an unknown key.
    int m_alertAnswer = 0;
    VLAlert::Presenter m_previousPresenter;
};

} // namespace

// Each row logs in to one server with one kind of record. A login that works must give a listing,
// and one that is refused must give exactly one error with the expected code and domain.
TEST_F(VLSecureFTPConnectionTest, LogsInWithEachMethodAndReportsEachRefusalOnce)
{
    using RecordMaker = std::function<std::shared_ptr<VLFTPServer>()>;
    const QString ed25519 = QStringLiteral("ed25519");
    const struct
    {
        const char *name;
        Peer peer;
        // A function, so the record is built after the skip check and not while the table is set
        // up.
        RecordMaker makeRecord;
        qint64 code; // 0: the listing comes; 30001 is in the "SFTP" domain
        // Text the error has to contain. An empty string is contained in every text, so it checks
        // nothing.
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
             // The record is complete but for the private key path, which names a file that was
             // not made. The error is -16 and not the -18 of a wrong password.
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
        // Leaves out this row and not the whole test, so the asyncssh rows still run on a machine
        // without the daemons.
        if (isDaemon(c.peer) && !daemonsRun()) {
            std::cerr << "skipped " << c.name << ": " << s_sshdProblem.toStdString() << '\n';
            continue;
        }
        // Starts every row with one recorded host key, that of the row's own server, so no alert
        // is due.
        QFile::remove(VLSSHKnownHosts::defaultPath());
        trust(c.peer);
        auto connection = connect(c.makeRecord());
        const QStringList events = list(*connection, {});
        // Leaves time for a second ending to arrive; without the wait, the count of 1 could be
        // read too early.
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
        // The error stands alone: a login that fails must not report "open" first.
        EXPECT_EQ(events, QStringList{QStringLiteral("error %1").arg(error.code())});
    }
    EXPECT_FALSE(m_delegate->offMain);
    EXPECT_TRUE(m_alerts.isEmpty());
}

// Tries recorded host keys that match, in plain, bracketed and hashed form, and keys that do not.
// A mismatch must end the connection with error 10001 before the server sees any login attempt.
TEST_F(VLSecureFTPConnectionTest, ChecksTheHostKeyBeforeLoggingIn)
{
    const QByteArray port = QByteArray::number(portOf(Peer::Password));
    const QByteArray key = hostKeyOf(Peer::Password);
    // Another server's key, recorded for this one.
    const QByteArray otherKey = hostKeyOf(Peer::PublicKey);
    // Has ssh-keygen replace the host name by its hash within the file, then reads the line back.
    // Each call uses a new folder, so leftovers of one cannot reach the next.
    const auto hashed = [](const QByteArray &line) {
        const QString path = VLTest::makeTemporaryFolder() + QStringLiteral("/hosts");
        writeSFTPTestFile(path, line + '\n');
        runSSHKeygen({QStringLiteral("-H"), QStringLiteral("-f"), path});
        return sftpFileBytes(path).trimmed();
    };
    // The key type is made up, so libssh2 cannot parse the line. Reading must go on below it: a
    // good key there has to be found, and a changed one there still has to be refused.
    const QByteArray unparseable = "127.0.0.1 ssh-foo AAAAB3NzaC1yc2E=";
    const struct
    {
        const char *name;
        QByteArray knownHosts;
        bool connects;
    } cases[] = {
        {"host and port", "[127.0.0.1]:" + port + ' ' + key, true},
        {"plain host", "127.0.0.1 " + key, true},
        {"hashed", hashed("[127.0.0.1]:" + port + ' ' + key), true},
        {"below a line libssh2 cannot read", unparseable + "\n[127.0.0.1]:" + port + ' ' + key, true},
        {"changed key", "[127.0.0.1]:" + port + ' ' + otherKey, false},
        {"changed key below a line libssh2 cannot read", unparseable + "\n[127.0.0.1]:" + port + ' ' + otherKey,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(VLSSHKnownHosts::defaultPath());
        appendKnownHost(c.knownHosts);
        // The peer has served other tests too, so what counts is that the number does not grow
        // during this row.
        const qsizetype attemptsBefore = s_peers.at(Peer::Password)->attempts().size();
        auto connection = connect(record(Peer::Password));
        const QStringList events = list(*connection, {});
        if (c.connects) {
            EXPECT_EQ(events, (QStringList{"open", "list"}));
            continue;
        }
        EXPECT_EQ(events, QStringList{"error 10001"});
        ASSERT_EQ(m_delegate->errors.size(), 1);
        EXPECT_TRUE(m_delegate->errors.first().localizedDescription().contains(
            QStringLiteral("does not match the key recorded for it")));
        // Nothing was sent to log in.
        EXPECT_EQ(s_peers.at(Peer::Password)->attempts().size(), attemptsBefore);
    }
    EXPECT_TRUE(m_alerts.isEmpty());

    // A plain return and not a skip, because the rows above have already given a result.
    if (!daemonsRun())
        return;
    QFile::remove(VLSSHKnownHosts::defaultPath());
    // Records the asyncssh peer's key for the daemon's port, so the daemon seems to have changed
    // its key.
    appendKnownHost("[127.0.0.1]:" + QByteArray::number(portOf(Peer::Sshd)) + ' ' + otherKey);
    // The daemon's log covers the whole suite, so just the part written from here on is searched.
    const qsizetype logBefore = s_daemons.at(Peer::Sshd)->serverLog().size();
    auto connection = connect(record(Peer::Sshd));
    EXPECT_EQ(list(*connection, {}), QStringList{"error 10001"});
    const QByteArray log = s_daemons.at(Peer::Sshd)->serverLog().mid(logBefore);
    // sshd logs "Accepted" for a login that works and "Failed" for one that is refused. Neither
    // word may appear, as no login should have been tried.
    EXPECT_FALSE(log.contains("Accepted")) << log.constData();
    EXPECT_FALSE(log.contains("Failed")) << log.constData();
}

// Follows an unknown host key through three cases: the user cancels, nobody may be asked, and the
// user accepts. Only the last one may change the known-hosts file.
TEST_F(VLSecureFTPConnectionTest, AnUnknownHostKeyIsPutToTheUserAndRecordedOnlyWhenAccepted)
{
    // Ends without a line feed on purpose. A new entry that was simply appended would become part
    // of the comment line and be lost.
    const QByteArray unrelated = "other.example.com ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIK2yZ0WFTOOTuLqiGYBoSTQJ5ltqU7QLeklpPSSOm0Rg\n"
                                 "# a line without a line feed at the end";

    // Cancel, and a run with nobody to ask: nothing is recorded.
    for (const bool mayAsk : {true, false}) {
        SCOPED_TRACE(mayAsk);
        QFile::remove(VLSSHKnownHosts::defaultPath());
        QDir().mkpath(QFileInfo(VLSSHKnownHosts::defaultPath()).path());
        writeSFTPTestFile(VLSSHKnownHosts::defaultPath(), unrelated);
        m_alerts.clear();
        // The index of "Cancel" in the alert's buttons.
        m_alertAnswer = 1;
        const qsizetype attemptsBefore = s_peers.at(Peer::Password)->attempts().size();
        auto connection = connect(record(Peer::Password));
        // Has to come before the listing, because the listing is what connects and checks the key.
        connection->setMayAskUser(mayAsk);
        EXPECT_EQ(list(*connection, {}), QStringList{"error 10001"});
        // With nobody to ask there is no alert, so the error text has to carry the fingerprint
        // itself, as checked below.
        EXPECT_EQ(m_alerts.size(), mayAsk ? 1 : 0);
        ASSERT_EQ(m_delegate->errors.size(), 1);
        const QString description = m_delegate->errors.first().localizedDescription();
        if (mayAsk)
            EXPECT_EQ(description, QStringLiteral("The server's host key was not accepted."));
        else
            EXPECT_TRUE(description.contains(QStringLiteral("SHA256:"))) << description.toStdString();
        // The file must be the same byte for byte, still without the final line feed.
        EXPECT_EQ(sftpFileBytes(VLSSHKnownHosts::defaultPath()), unrelated);
        EXPECT_EQ(s_peers.at(Peer::Password)->attempts().size(), attemptsBefore);
    }

    // Connect: one line is added, which OpenSSH finds, and the next connection asks nothing.
    m_alerts.clear();
    // The index of "Connect". The file still holds the unrelated lines that the loop left, so the
    // key is as unknown as before.
    m_alertAnswer = 0;
    auto connection = connect(record(Peer::Password));
    EXPECT_EQ(list(*connection, {}), (QStringList{"open", "list"}));
    ASSERT_EQ(m_alerts.size(), 1);
    const VLAlert &alert = m_alerts.first();
    EXPECT_EQ(alert.buttonTitles, (QStringList{"Connect", "Cancel"}));
    const QByteArray after = sftpFileBytes(VLSSHKnownHosts::defaultPath());
    EXPECT_TRUE(after.startsWith(unrelated + '\n')) << after.constData();
    // The old text has one line feed. One more closes its unfinished last line and another ends
    // the new entry, which makes three.
    EXPECT_EQ(after.count('\n'), unrelated.count('\n') + 2);
    // Lets OpenSSH's own lookup find the host, so the added line must be in a form that other
    // programs can read as well.
    const QByteArray found = runSSHKeygen({QStringLiteral("-F"),
                                           QStringLiteral("[127.0.0.1]:%1").arg(portOf(Peer::Password)),
                                           QStringLiteral("-f"), VLSSHKnownHosts::defaultPath()});
    // The text ends with a line feed, so splitting it gives an empty last part. With three line
    // feeds there are four parts, and the new entry is at index 2.
    const QByteArray addedLine = after.split('\n').value(after.count('\n') - 1);
    EXPECT_TRUE(found.contains(addedLine)) << found.constData();

    // The fingerprint shown is ssh-keygen's for the key recorded, and the alert names what the user needs.
    const QString addedFile = VLTest::makeTemporaryFolder() + QStringLiteral("/added");
    writeSFTPTestFile(addedFile, addedLine + '\n');
    // ssh-keygen prints the key length, the fingerprint and more, separated by spaces, so the
    // second word is the fingerprint.
    const QByteArray fingerprint = runSSHKeygen({QStringLiteral("-lf"), addedFile}).split(' ').value(1);
    ASSERT_TRUE(fingerprint.startsWith("SHA256:"));
    const QString shown = alert.messageText + u' ' + alert.informativeText;
    EXPECT_TRUE(shown.contains(QString::fromLatin1(fingerprint))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::number(portOf(Peer::Password))));
    EXPECT_TRUE(shown.contains(QStringLiteral("127.0.0.1")));
    // The second field of a known-hosts line is the key type, which the alert has to show too.
    EXPECT_TRUE(shown.contains(QString::fromLatin1(addedLine.split(' ').value(1)))) << shown.toStdString();

    m_alerts.clear();
    // A new connection object, so the key can be known just from the file written above.
    auto second = connect(record(Peer::Password));
    EXPECT_EQ(list(*second, {}), (QStringList{"open", "list"}));
    EXPECT_TRUE(m_alerts.isEmpty());
}

// Compares listings with what is really in the peer's folder, then with entries the peer makes up,
// and last with a folder of 10000 files.
TEST_F(VLSecureFTPConnectionTest, ListsFoldersAsTheServerGivesThem)
{
    trust(Peer::Password);
    const QString root = s_peers.at(Peer::Password)->rootFolder();
    QDir().mkpath(root + QStringLiteral("/site/empty"));
    writeSFTPTestFile(root + QStringLiteral("/site/page.html"), "<p>");
    // The peer serves its folder as "/": it reads back links that stay inside it.
    QFile::link(root + QStringLiteral("/site/page.html"), root + QStringLiteral("/site/link"));
    auto connection = connect(record(Peer::Password));

    // An empty path lists the login folder under its real path, without "." and "..".
    EXPECT_EQ(list(*connection, {}), (QStringList{"open", "list"}));
    EXPECT_EQ(m_delegate->listedPath, QStringLiteral("/"));
    QStringList names;
    for (const QVariantMap &entry : std::as_const(m_delegate->files))
        names << entry.value(VLRemoteFile::FilenameKey).toString();
    EXPECT_TRUE(names.contains(QStringLiteral("site")));
    EXPECT_FALSE(names.contains(QStringLiteral(".")));
    EXPECT_FALSE(names.contains(QStringLiteral("..")));

    // A relative path is resolved against the login folder, so "site" is reported as "/site".
    EXPECT_EQ(list(*connection, QStringLiteral("site")), (QStringList{"open", "list"}));
    EXPECT_EQ(m_delegate->listedPath, QStringLiteral("/site"));
    std::map<QString, QVariantMap> byName;
    for (const QVariantMap &entry : std::as_const(m_delegate->files))
        byName[entry.value(VLRemoteFile::FilenameKey).toString()] = entry;
    // An ASSERT, since operator[] below would quietly add an empty entry for a missing name. The
    // count of 3 also shows that "." and ".." were left out here.
    ASSERT_EQ(byName.size(), 3u);
    EXPECT_EQ(byName["empty"].value(VLRemoteFile::FileTypeKey), VLRemoteFile::FileTypeDirectory);
    EXPECT_EQ(byName["page.html"].value(VLRemoteFile::FileTypeKey), VLRemoteFile::FileTypeRegular);
    EXPECT_EQ(byName["page.html"].value(VLRemoteFile::FileSizeKey).toLongLong(), 3);
    // The listing gives times in whole seconds, so the milliseconds are taken off the local file's
    // time: 12:00:05.250 has to be listed as 12:00:05.000.
    EXPECT_EQ(byName["page.html"].value(VLRemoteFile::DateModifiedKey).toDateTime(),
              QFileInfo(root + QStringLiteral("/site/page.html")).lastModified().toUTC().addMSecs(
                  -QFileInfo(root + QStringLiteral("/site/page.html")).lastModified().time().msec()));
    EXPECT_EQ(byName["link"].value(VLRemoteFile::FileTypeKey), VLRemoteFile::FileTypeSymbolicLink);
    EXPECT_EQ(byName["link"].value(VLRemoteFile::LinkDestinationKey), QStringLiteral("/site/page.html"));

    // Made-up entries: a 256-byte name, one that is not UTF-8 (left out), one without permissions or size,
    // and a link that cannot be read.
    EXPECT_EQ(list(*connection, QStringLiteral("/odd")), (QStringList{"open", "list"}));
    byName.clear();
    for (const QVariantMap &entry : std::as_const(m_delegate->files))
        byName[entry.value(VLRemoteFile::FilenameKey).toString()] = entry;
    ASSERT_EQ(byName.size(), 3u);
    EXPECT_TRUE(byName.count(QString(256, u'n')));
    EXPECT_EQ(byName["bare"].value(VLRemoteFile::FileTypeKey), VLRemoteFile::FileTypeUnknown);
    // What the server did not send is absent from the entry and not given as 0, so a reader can
    // tell an unknown size from an empty file.
    EXPECT_FALSE(byName["bare"].contains(VLRemoteFile::FileSizeKey));
    EXPECT_FALSE(byName["bare"].contains(VLRemoteFile::DateModifiedKey));
    // A link whose target cannot be read gives its own name as its destination.
    EXPECT_EQ(byName["dangling"].value(VLRemoteFile::LinkDestinationKey), QStringLiteral("dangling"));

    EXPECT_EQ(list(*connection, QStringLiteral("/many")), (QStringList{"open", "list"}));
    ASSERT_EQ(m_delegate->files.size(), 10000);
    // The names count from file00000, so the last one shows that the listing reached its end in
    // the server's order.
    EXPECT_EQ(m_delegate->files.last().value(VLRemoteFile::FilenameKey), QStringLiteral("file09999"));
}

// Creating a folder ends with a listing of the new folder, so success looks like a listing in the
// events. A second attempt on the same path must give one error and leave the session usable.
TEST_F(VLSecureFTPConnectionTest, CreatesAFolderAndEndsWithItsListingButNotOverAnExistingOne)
{
    trust(Peer::Password);
    auto connection = connect(record(Peer::Password));
    EXPECT_TRUE(connection->createDirectoryAtPath(QStringLiteral("/made"), nullptr));
    ASSERT_TRUE(m_delegate->waitForEnd());
    EXPECT_EQ(m_delegate->events, (QStringList{"open", "list"}));
    EXPECT_TRUE(m_delegate->files.isEmpty());
    EXPECT_EQ(m_delegate->listedPath, QStringLiteral("/made"));
    EXPECT_TRUE(QFileInfo(s_peers.at(Peer::Password)->rootFolder() + QStringLiteral("/made")).isDir());

    // Clears the first operation's ending, so the wait below is for the second one.
    m_delegate->reset();
    EXPECT_TRUE(connection->createDirectoryAtPath(QStringLiteral("/made"), nullptr));
    ASSERT_TRUE(m_delegate->waitForEnd());
    VLTest::spinEventLoop(std::chrono::milliseconds(100));
    // "open" comes first because the session is fine; the error answers the request to make the
    // folder.
    EXPECT_EQ(m_delegate->events, (QStringList{"open", "error 4"}));
    ASSERT_EQ(m_delegate->errors.size(), 1);
    // The server's status says what went wrong; libssh2's own text stays as the reason.
    EXPECT_FALSE(m_delegate->errors.first().localizedDescription().isEmpty());
    EXPECT_FALSE(m_delegate->errors.first().localizedFailureReason().isEmpty());

    // The session survives a refused request.
    EXPECT_EQ(list(*connection, QStringLiteral("/made")), (QStringList{"open", "list"}));
}

// Sends several files with one call and checks the order of events, the bytes on the server and
// the total that was reported.
TEST_F(VLSecureFTPConnectionTest, UploadsFilesInOrderByteForByte)
{
    trust(Peer::Password);
    const QString root = s_peers.at(Peer::Password)->rootFolder();
    QDir().mkpath(root + QStringLiteral("/up"));
    // Covers an empty file, the size 131072, one byte more than it, and 5 MiB, so that both sides
    // of that boundary are tried.
    const qint64 sizes[] = {0, 131072, 131073, 5 * 1024 * 1024};
    QList<VLUploadDictionaryPointer> files;
    QList<QByteArray> contents;
    for (const qint64 size : sizes) {
        const QString name = QStringLiteral("f%1.bin").arg(size);
        contents << patternOfSize(size);
        files << VLTest::uploadDictionary(makeLocalFile(name, contents.last()), QStringLiteral("/up/") + name);
    }
    auto connection = connect(record(Peer::Password));
    ASSERT_TRUE(connection->writeFiles(files, nullptr));
    ASSERT_TRUE(m_delegate->waitForEnd(60));
    VLTest::spinEventLoop(std::chrono::milliseconds(100));

    QStringList expected;
    for (const qint64 size : sizes) {
        const QString name = QStringLiteral("f%1.bin").arg(size);
        expected << QStringLiteral("start ") + name << QStringLiteral("open");
        // An empty file has no bytes to report and so gives no "data". The others are expected to
        // show it once, even the one of 5 MiB.
        if (size > 0)
            expected << QStringLiteral("data");
        expected << QStringLiteral("sent ") + name;
    }
    expected << QStringLiteral("done");
    EXPECT_EQ(m_delegate->events.join(u','), expected.join(u','));
    quint64 total = 0;
    for (int i = 0; i < files.size(); ++i) {
        EXPECT_EQ(sftpFileBytes(root + files[i]->serverFilePath), contents[i]) << sizes[i];
        total += quint64(sizes[i]);
    }
    // The sum over all files: 0 + 131072 + 131073 + 5242880 = 5505025 bytes.
    EXPECT_EQ(m_delegate->bytesProcessed(), total);
    EXPECT_FALSE(m_delegate->offMain);

    // Refused before anything starts.
    VLError error;
    EXPECT_FALSE(connection->writeFiles({}, &error));
    EXPECT_EQ(error.code(), 10001);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("There are no files to upload."));
    // A path with a "." or ".." part or with a line feed is refused by the call itself, for
    // uploads and listings alike: it returns false and fills in the error.
    for (const QString &path : {QStringLiteral("/up/../x"), QStringLiteral("/up/./x"), QStringLiteral("/up/a\nb")}) {
        // Clears the error, so a code left by the call before cannot make this check pass.
        error = VLError();
        EXPECT_FALSE(connection->writeFiles({VLTest::uploadDictionary(files[1]->localFilename, path)}, &error));
        EXPECT_EQ(error.code(), 10001);
        error = VLError();
        EXPECT_FALSE(connection->listFilesAtPath(path, &error));
        EXPECT_EQ(error.code(), 10001);
    }
}

// Cancels from inside the connection's own callback, the hardest moment for it: the operation must
// still end once, and the same connection must then be able to list a folder.
TEST_F(VLSecureFTPConnectionTest, ACancelEndsTheUploadOnceAndTheSessionListsAfterwards)
{
    trust(Peer::Password);
    QDir().mkpath(s_peers.at(Peer::Password)->rootFolder() + QStringLiteral("/up"));
    // At 64 MiB the upload is still running when its first piece is reported.
    const QString local = makeLocalFile(QStringLiteral("big.bin"), patternOfSize(64 * 1024 * 1024));
    auto connection = connect(record(Peer::Password));
    QElapsedTimer cancelTime;
    m_delegate->onFirstPiece = [&](VLServerConnection &c) {
        cancelTime.start();
        c.cancel();
        // cancel() has to return quickly and may not wait for the transfer to wind down.
        EXPECT_LT(cancelTime.elapsed(), 100);
    };
    ASSERT_TRUE(connection->writeFiles({VLTest::uploadDictionary(local, QStringLiteral("/up/big.bin"))}, nullptr));
    ASSERT_TRUE(m_delegate->waitForEnd(60));
    // Gives a late ending or further events the time to show up before the list is compared.
    VLTest::spinEventLoop(std::chrono::milliseconds(300));
    // The cancel comes from inside the first piece's report.
    EXPECT_EQ(m_delegate->events, (QStringList{"start big.bin", "open", "cancel", "data"}));
    EXPECT_EQ(m_delegate->endings, 1);

    EXPECT_EQ(list(*connection, QStringLiteral("/up")), (QStringList{"open", "list"}));
}

// Uses paths on which the upload opens but then makes no progress. The first upload runs into the
// timeout, the second is cancelled while it hangs.
TEST_F(VLSecureFTPConnectionTest, AStalledWriteTimesOutAndACancelDoesNotWaitForIt)
{
    trust(Peer::Password);
    const QString local = makeLocalFile(QStringLiteral("stalled.bin"), patternOfSize(300000));
    auto connection = connect(record(Peer::Password));
    // Shortens the limit so that the test need not wait long. The cast relies on the type that
    // connect() has checked.
    static_cast<VLSecureFTPConnection &>(*connection).setTimeoutMilliseconds(1500);
    ASSERT_TRUE(connection->writeFiles({VLTest::uploadDictionary(local, QStringLiteral("/stall.bin"))}, nullptr));
    ASSERT_TRUE(m_delegate->waitForEnd(30));
    // The timeout comes as -9, with neither "data" nor "sent" before it.
    EXPECT_EQ(m_delegate->events, (QStringList{"start stalled.bin", "open", "error -9"}));

    // Stalled again: the cancel ends the operation at once, the next one runs once the stalled call gave up.
    m_delegate->reset();
    ASSERT_TRUE(connection->writeFiles({VLTest::uploadDictionary(local, QStringLiteral("/stall2.bin"))}, nullptr));
    // Waits until the file is open, so the cancel falls into the stalled write and not into the
    // login.
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_delegate->events.contains(QStringLiteral("open")); }));
    QElapsedTimer timer;
    timer.start();
    connection->cancel();
    EXPECT_LT(timer.elapsed(), 100);
    // Read straight after cancel() without running the event loop, so the ending must have been
    // reported within the call itself.
    EXPECT_EQ(m_delegate->events.last(), QStringLiteral("cancel"));
    // Starts while the stalled call may still be running, so it has to wait for that call to reach
    // its limit of 1500 milliseconds.
    EXPECT_EQ(list(*connection, {}), (QStringList{"open", "list"}));
}

// Loses the server in the middle of a transfer. This must give a single error, and the same
// connection object has to log in afresh for its next operation.
TEST_F(VLSecureFTPConnectionTest, AServerKilledMidUploadGivesOneErrorAndTheNextOperationConnectsAgain)
{
    if (!daemonsRun())
        GTEST_SKIP() << s_sshdProblem.toStdString();
    // A server of its own, since killing a shared one would break the tests that follow.
    VLSshdServer server;
    QString problem;
    ASSERT_TRUE(server.start(&problem)) << problem.toStdString();
    appendKnownHost("[127.0.0.1]:" + QByteArray::number(server.port()) + ' ' + server.hostPublicKeyLine());
    // Built by hand because record() knows just the ports of the shared servers.
    auto record = VLFTPServer::SFTPServer();
    record->setSavePassword(false);
    record->setAddress(QStringLiteral("127.0.0.1"));
    record->setPort(server.port());
    record->setUserName(VLSshdServer::userName());
    record->setPassword(VLSshdServer::password());
    const QString local = makeLocalFile(QStringLiteral("big.bin"), patternOfSize(64 * 1024 * 1024));
    auto connection = connect(record);
    // Kills the server from the report of the first piece, when the upload is certainly under way.
    m_delegate->onFirstPiece = [&](VLServerConnection &) { server.kill(); };
    ASSERT_TRUE(connection->writeFiles(
        {VLTest::uploadDictionary(local, server.userFolder() + QStringLiteral("/big.bin"))}, nullptr));
    ASSERT_TRUE(m_delegate->waitForEnd(60));
    VLTest::spinEventLoop(std::chrono::milliseconds(300));
    EXPECT_EQ(m_delegate->endings, 1);
    EXPECT_EQ(m_delegate->errors.size(), 1);
    // A file that was cut off must not be reported as sent.
    EXPECT_FALSE(m_delegate->events.contains(QStringLiteral("sent big.bin")));

    // The listing relies on the restarted server keeping its port and host key, as the record and
    // the known-hosts line are the ones from above.
    ASSERT_TRUE(server.start(&problem)) << problem.toStdString();
    EXPECT_EQ(list(*connection, server.userFolder()), (QStringList{"open", "list"})) << server.logs().toStdString();
}

// A session takes counter-mode AES-128 with an SHA-2 HMAC where the server offers more, and never a
// block-chaining cipher, even when that is all the server has.
TEST_F(VLSecureFTPConnectionTest, AgreesOnlyOnSafeMethodsAES128First)
{
    if (!daemonsRun())
        GTEST_SKIP() << s_sshdProblem.toStdString();
    const struct
    {
        const char *ciphers;
        bool connects;
    } cases[] = {{"aes256-ctr,aes192-ctr,aes128-ctr,aes256-cbc", true}, {"aes256-cbc,aes128-cbc", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ciphers);
        VLSshdServer server;
        // Set before start(), so the daemon runs with this list from its first connection.
        server.setCiphers(QString::fromLatin1(c.ciphers));
        QString problem;
        ASSERT_TRUE(server.start(&problem)) << problem.toStdString();
        appendKnownHost("[127.0.0.1]:" + QByteArray::number(server.port()) + ' ' + server.hostPublicKeyLine());
        // Takes account and password from the shared daemon's record; the port then points it at
        // this server.
        const std::shared_ptr<VLFTPServer> login = record(Peer::Sshd);
        login->setPort(server.port());
        auto connection = connect(login);
        const QStringList events = list(*connection, {});
        if (c.connects) {
            EXPECT_EQ(events, (QStringList{"open", "list"})) << server.logs().toStdString();
            // The server names aes128-ctr third, so its being chosen shows that the client's order
            // decides, as SSH prescribes. The space at the end matters: without it the text would
            // also match a longer name that begins with hmac-sha2-256.
            EXPECT_TRUE(server.serverLog().contains("cipher: aes128-ctr MAC: hmac-sha2-256 "))
                << server.logs().toStdString();
        } else {
            // With block-chaining ciphers alone the two sides share no method, so there must be
            // one error and no listing.
            EXPECT_FALSE(events.contains(QStringLiteral("list"))) << events.join(u' ').toStdString();
            EXPECT_EQ(m_delegate->errors.size(), 1);
        }
    }
}

// Makes a password login, a key login and a refused login with debugging switched on, then
// searches the publish log and the application log for each of the three secrets.
TEST_F(VLSecureFTPConnectionTest, KeepsPasswordsAndPassphrasesOutOfBothLogs)
{
    // Switched on before the first connection, so the whole of each login is logged under it;
    // TearDown() removes the setting.
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("ServerDebug"));
    VLLogCapture applicationLog;
    trust(Peer::Password);
    trust(Peer::PublicKey);
    auto connection = connect(record(Peer::Password));
    EXPECT_EQ(list(*connection, {}), (QStringList{"open", "list"}));
    auto keyConnection = connect(keyRecord(Peer::PublicKey, QStringLiteral("ed25519"), true));
    EXPECT_EQ(list(*keyConnection, {}), (QStringList{"open", "list"}));
    auto wrongConnection = connect(record(Peer::Password, QStringLiteral("Wrong-distinctive-Secret")));
    // The result is not checked, as the login tests do that; this call is here for what it logs.
    list(*wrongConnection, {});

    const QString publishLog = VLPublishLogController::sharedLogController().text();
    // These two lines show that the log was really written. Without them the search for secrets
    // would also pass on an empty log.
    EXPECT_TRUE(publishLog.contains(QStringLiteral("Authentication Method: password")));
    EXPECT_TRUE(publishLog.contains(QStringLiteral("Listing files at path: ")));
    // The mistyped password is among them, since a refused login is where its text might be quoted
    // in a message.
    for (const QString &secret :
         {VLAsyncSSHPeer::password(), SFTPPassphrase, QStringLiteral("Wrong-distinctive-Secret")}) {
        EXPECT_FALSE(publishLog.contains(secret)) << secret.toStdString();
        EXPECT_FALSE(applicationLog.lines().join(u'\n').contains(secret)) << secret.toStdString();
    }
}
