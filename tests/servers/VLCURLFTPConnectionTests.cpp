/*
 * Drives the libcurl FTP connection against two local vsftpd servers, one plain and one with
 * explicit TLS, which the suite starts once and its tests share. A test turns a server record into
 * a connection, starts a request and waits until the recording delegate has heard its end. It then
 * checks the recorded events, and where it matters also the files on the server's disk, the number
 * of logins or the publish log. Delegate and log accumulate, so they are cleared between requests
 * whose results must be told apart. One test kills the plain server, which is why SetUp starts it
 * again.
 */
#include "VLRecordingDelegate.h"
#include "VLTestSupport.h"
#include "VLVsftpdServer.h"

#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPublishLogController.h"
#include "publishing/VLPublishingErrors.h"
#include "servers/VLCURLFTPConnection.h"
#include "servers/VLFTPServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

// Long and unusual, so that finding it in a log can only mean that the password was written there.
// Every record carries it, and the masking test searches both logs for it.
const QString Password = QStringLiteral("Zq7-distinctive-Secret");

// One way of opening data connections, which record() translates into the settings of a server
// record.
struct TransferMode
{
    // Becomes part of folder and file names in the test of all transfer modes, and is not used by
    // record().
    const char *name;
    bool passive;
    bool extended; // EPSV when passive, EPRT when active
    // Whether the control connection is kept for the next request, which decides how many logins a
    // series of uploads costs.
    bool reuse;
};

// Returns the path so that the call can stand inside uploadDictionary(). The file is closed, and
// so flushed, before the caller gets the path back, and an existing file is emptied first, so one
// name can serve several uploads in turn.
QString writeFTPFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

// Sets the length without writing any data, so a file of a gigabyte is made at once and, where the
// file system supports holes, takes hardly any disk space. Tests use it for uploads that must
// still be running when something interrupts them.
QString makeSparseFile(const QString &path, qint64 size)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size));
    return path;
}

// A missing file gives a marker rather than nothing, because an empty result would pass for the
// empty file that one test uploads.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A folder on the server that the anonymous login may write into, as the server's files see it.
void makeServerFolder(const QString &path)
{
    // The assertions here end this helper only; the calling test records the failure and goes on.
    // mkpath also creates missing parents, but the ownership change below reaches just the last
    // folder of the path.
    ASSERT_TRUE(QDir().mkpath(path));
    const passwd *ftpUser = ::getpwnam("ftp");
    ASSERT_TRUE(ftpUser);
    // Handing a folder to another user needs root privileges, so the tests that call this helper
    // have to run with them.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), ftpUser->pw_uid, ftpUser->pw_gid), 0);
}

// Holds the two servers for the whole suite, and a local folder and a delegate for each test.
// GoogleTest builds a new fixture object per test, so a test begins with a delegate that has heard
// nothing.
class VLCURLFTPConnectionTest : public ::testing::Test
{
protected:
    // Both server objects exist before either is started, so the pointers are valid in SetUp and
    // TearDown even when a start fails. The failure is kept as text and reported by SetUp, which
    // makes every test fail with the reason.
    static void SetUpTestSuite()
    {
        s_plain = new VLVsftpdServer(VLVsftpdServer::Security::Plain);
        s_tls = new VLVsftpdServer(VLVsftpdServer::Security::ExplicitTLS);
        QString problem;
        // If the plain server fails, the TLS server is not tried, so the text describes the first
        // failure.
        if (!s_plain->start(&problem) || !s_tls->start(&problem))
            s_problem = problem;
    }

    static void TearDownTestSuite()
    {
        delete s_plain;
        delete s_tls;
        s_plain = nullptr;
        s_tls = nullptr;
    }

    // Runs on servers that are normally up already, so start() has to succeed for a running server
    // as well. The publish log is shared by the process and is emptied here, so that its text
    // belongs to the current test.
    void SetUp() override
    {
        ASSERT_TRUE(s_problem.isEmpty()) << s_problem.toStdString();
        // A test that killed a server leaves it for the next one to restart.
        QString problem;
        ASSERT_TRUE(s_plain->start(&problem)) << problem.toStdString();
        VLPublishLogController::sharedLogController().clear();
        m_localFolder = VLTest::makeTemporaryFolder();
        // The environment belongs to the process, so a certificate file named by one test would
        // change what the next one trusts. It is cleared here and again in TearDown.
        qunsetenv("SSL_CERT_FILE");
    }

    // GoogleTest calls this even after a fatal failure in SetUp. The logs are printed for failed
    // tests only, to keep a passing run short.
    void TearDown() override
    {
        qunsetenv("SSL_CERT_FILE");
        if (HasFailure()) {
            for (const VLVsftpdServer *server : {s_plain, s_tls})
                std::cerr << server->logs().toStdString();
            std::cerr << "--- publish log\n"
                      << VLPublishLogController::sharedLogController().text().toStdString();
        }
    }

    // Chooses the protocol by the server's identity: the shared plain server gets FTP, any other
    // object FTP over TLS. The port is read from the server at this moment, so a record made
    // earlier does not follow a later change.
    static std::shared_ptr<VLFTPServer> record(const VLVsftpdServer &server, const TransferMode &mode,
                                               bool verifyPeer = true)
    {
        auto record = VLFTPServer::FTPServer();
        record->setSavePassword(false);
        record->setProtocol(&server == s_plain ? VLServerProtocolFTP : VLServerProtocolFTPOverTLS);
        record->setAddress(QStringLiteral("127.0.0.1"));
        record->setPort(server.port());
        record->setUserName(QStringLiteral("anonymous"));
        record->setPassword(Password);
        record->setUsePassiveMode(mode.passive);
        // At most one of the two extended commands is turned on. Passive and extended gives EPSV,
        // active and extended gives EPRT, and without extended both stay off, which leaves PASV or
        // PORT.
        record->setUseEPSV(mode.passive && mode.extended);
        record->setUseEPRT(!mode.passive && mode.extended);
        record->setReuseConnections(mode.reuse);
        record->setVerifyPeerCertificate(verifyPeer);
        return record;
    }

    // Creates the connection through the general factory and checks that it picked the libcurl
    // class; the tests then use the base interface alone. The delegate is whatever m_delegate
    // holds now, so a test with a delegate of its own must assign it before calling this.
    std::shared_ptr<VLServerConnection> connect(const std::shared_ptr<VLFTPServer> &server)
    {
        auto connection = VLServerConnection::initWithServer(server);
        EXPECT_TRUE(std::dynamic_pointer_cast<VLCURLFTPConnection>(connection));
        connection->setDelegate(m_delegate);
        return connection;
    }

    static QString publishLog() { return VLPublishLogController::sharedLogController().text(); }

    // Created in SetUpTestSuite and deleted in TearDownTestSuite; the fixture owns both servers
    // through these plain pointers.
    static inline VLVsftpdServer *s_plain = nullptr;
    static inline VLVsftpdServer *s_tls = nullptr;
    // Empty means that both servers started.
    static inline QString s_problem;
    // The mode for tests in which the kind of data connection does not matter.
    static constexpr TransferMode PassiveEPSV{"passive EPSV", true, true, true};

    QString m_localFolder;
    std::shared_ptr<VLRecordingDelegate> m_delegate = std::make_shared<VLRecordingDelegate>();
};

// Every transfer mode on both kinds of server: folder creation, three uploads, the logins they cost, a
// listing and a read-back on the same connection.
TEST_F(VLCURLFTPConnectionTest, worksInEveryTransferModeOverFTPAndFTPS)
{
    // The four modes cover each data connection command once, two with reuse and two without,
    // instead of running all eight combinations.
    const TransferMode modes[] = {
        {"passive-EPSV", true, true, true},
        {"passive-PASV", true, false, false},
        {"active-EPRT", false, true, false},
        {"active-PORT", false, false, true},
    };
    // A file of 5242887 bytes, which needs more than one small buffer and is no round size, then
    // an empty one, then one of 6 bytes.
    const QByteArray contents[] = {QByteArray(5 * 1024 * 1024 + 7, 'a'), QByteArray(), QByteArray("third\n")};
    for (VLVsftpdServer *server : {s_plain, s_tls}) {
        for (const TransferMode &mode : modes) {
            // libcurl 7.88 never completes the TLS handshake of an active data connection (the curl tool
            // hangs there too), so FTPS is tried passive only.
            if (server == s_tls && !mode.passive)
                continue;
            const QString name = QStringLiteral("%1-%2").arg(server == s_plain ? "ftp" : "ftps", mode.name);
            SCOPED_TRACE(name.toStdString());
            // Records verify the peer by default, so the TLS server's own certificate must be
            // trusted before the connection is used. For the plain server the setting has no part
            // in the result.
            qputenv("SSL_CERT_FILE", QFile::encodeName(s_tls->certificateFile()));
            // Creates the folders down to a only. The request below has to create b and c itself,
            // which it can because a belongs to the anonymous login's user.
            makeServerFolder(server->uploadFolder() + QLatin1Char('/') + name + QStringLiteral("/a"));
            const std::shared_ptr<VLServerConnection> connection = connect(record(*server, mode));

            m_delegate->reset();
            ASSERT_TRUE(
                connection->createDirectoryAtPath(QStringLiteral("incoming/%1/a/b/c").arg(name), nullptr));
            ASSERT_TRUE(m_delegate->waitForEnd());
            // The first request of a connection opens twice: once to learn the login folder, once
            // for the work. Creating a folder ends like a listing, but with no files.
            EXPECT_EQ(m_delegate->events, QStringList({"open", "open", "list"}));
            EXPECT_TRUE(m_delegate->files.isEmpty());
            // The path was given relative to the login folder and is reported as an absolute one.
            EXPECT_EQ(m_delegate->listedPath, QStringLiteral("/incoming/%1/a/b/c").arg(name));

            QList<VLUploadDictionaryPointer> files;
            // Local names carry the mode and the index while remote names are f0 to f2. The events
            // below use the local names.
            for (int i = 0; i < 3; ++i)
                files << VLTest::uploadDictionary(
                    writeFTPFile(m_localFolder + QStringLiteral("/%1-%2").arg(name).arg(i), contents[i]),
                    QStringLiteral("incoming/%1/a/b/c/f%2").arg(name).arg(i));
            // The server's count runs on over the whole suite, so only the difference across the
            // uploads says anything.
            const int loginsBefore = server->loginCount();
            m_delegate->reset();
            ASSERT_TRUE(connection->writeFiles(files, nullptr));
            ASSERT_TRUE(m_delegate->waitForEnd());
            const QString f0 = name + QStringLiteral("-0"), f1 = name + QStringLiteral("-1"),
                          f2 = name + QStringLiteral("-2");
            // The login folder is known by now, so there is one open per file. A file shows a
            // single data entry however many pieces it was sent in; the sizes are in pieces.
            EXPECT_EQ(m_delegate->events,
                      QStringList({"open", "start " + f0, "data", "sent " + f0, "open", "start " + f1, "data",
                                   "sent " + f1, "open", "start " + f2, "data", "sent " + f2, "done"}));
            EXPECT_FALSE(m_delegate->offMain);
            // The pieces of all three files are in one list, so they must add up to 5242887 + 0 +
            // 6 = 5242893 bytes.
            quint64 sum = 0;
            for (quint64 piece : m_delegate->pieces)
                sum += piece;
            EXPECT_EQ(sum, quint64(contents[0].size() + contents[2].size()));
            // Each upload ends with a read of nothing; the empty file has only that one.
            EXPECT_EQ(m_delegate->pieces.count(0), 3);
            EXPECT_EQ(m_delegate->pieces.last(), 0u);
            // Reads the files straight from the server's disk, so that an error in the
            // connection's own reading cannot hide one in its uploads.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(readAll(server->uploadFolder() + QStringLiteral("/%1/a/b/c/f%2").arg(name).arg(i)),
                          contents[i]);
            // A kept connection (the folder creation's) needs no new login; otherwise each file logs in.
            EXPECT_EQ(server->loginCount() - loginsBefore, mode.reuse ? 0 : 3);

            m_delegate->reset();
            ASSERT_TRUE(connection->listFilesAtPath(QStringLiteral("/incoming/%1/a/b/c").arg(name), nullptr));
            ASSERT_TRUE(m_delegate->waitForEnd());
            QStringList names;
            for (const QVariantMap &entry : m_delegate->files)
                names << entry.value(VLRemoteFile::FilenameKey).toString();
            // The order in which the server lists the files is not part of what is tested.
            names.sort();
            EXPECT_EQ(names, QStringList({"f0", "f1", "f2"}));

            m_delegate->reset();
            ASSERT_TRUE(
                connection->readFileAtPath(QStringLiteral("incoming/%1/a/b/c/f2").arg(name), nullptr));
            ASSERT_TRUE(m_delegate->waitForEnd());
            EXPECT_EQ(m_delegate->events, QStringList({"open", "read"}));
            EXPECT_EQ(m_delegate->data, contents[2]);
        }
    }
}

// The first request of a connection learns the login folder on a connection of its own.
TEST_F(VLCURLFTPConnectionTest, firstUploadsCostTwoLoginsWithReuseAndFourWithout)
{
    for (const bool reuse : {true, false}) {
        SCOPED_TRACE(reuse);
        // A new connection for each pass, because one that already knows the login folder would
        // save the login being counted.
        const std::shared_ptr<VLServerConnection> connection =
            connect(record(*s_plain, {"", true, true, reuse}));
        QList<VLUploadDictionaryPointer> files;
        // The remote names contain the flag, so the two passes write different files.
        for (int i = 0; i < 3; ++i)
            files << VLTest::uploadDictionary(
                writeFTPFile(m_localFolder + QStringLiteral("/r%1").arg(i), "x"),
                QStringLiteral("incoming/reuse-%1-%2").arg(reuse).arg(i));
        const int loginsBefore = s_plain->loginCount();
        m_delegate->reset();
        ASSERT_TRUE(connection->writeFiles(files, nullptr));
        ASSERT_TRUE(m_delegate->waitForEnd());
        EXPECT_EQ(m_delegate->events.first(), QStringLiteral("open"));
        EXPECT_EQ(m_delegate->events.last(), QStringLiteral("done"));
        // Learning the login folder costs one login. With reuse the three files share one more, 1
        // + 1 = 2; without it each file logs in, 1 + 3 = 4.
        EXPECT_EQ(s_plain->loginCount() - loginsBefore, reuse ? 2 : 4);
    }
}

// Paths as the server sees them: the transcript's commands and the files that arrive.
TEST_F(VLCURLFTPConnectionTest, sendsPathsEscapedAndResolvedOnTheWire)
{
    makeServerFolder(s_plain->uploadFolder() + QStringLiteral("/wire"));
    const std::shared_ptr<VLServerConnection> connection = connect(record(*s_plain, PassiveEPSV));
    // The expected commands end with the line break, so a name that is cut short or has something
    // added does not match. In a URL, # starts a fragment, ? a query and % an escape; sent
    // unescaped, the first name would stop after "ep".
    const struct
    {
        const char *path;
        const char *command;
        const char *serverFile;
    } cases[] = {
        {"incoming/wire/ep#1 ?%.mp3", "> STOR ep#1 ?%.mp3\r\n", "wire/ep#1 ?%.mp3"},
        {"/incoming/wire/abs.xml", "> CWD /\r\n", "wire/abs.xml"},
        {"incoming/wire/caf\u00e9 \u00fc.xml", "> STOR caf\u00e9 \u00fc.xml\r\n",
         "wire/caf\u00e9 \u00fc.xml"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // The log grows with each request, so without this a command from an earlier case could
        // satisfy the check.
        VLPublishLogController::sharedLogController().clear();
        m_delegate->reset();
        // The content is the remote path itself, which ties the file found on the server to the
        // case that sent it.
        const QString local = writeFTPFile(m_localFolder + QStringLiteral("/wire"), c.path);
        ASSERT_TRUE(
            connection->writeFiles({VLTest::uploadDictionary(local, QString::fromUtf8(c.path))}, nullptr));
        ASSERT_TRUE(m_delegate->waitForEnd());
        EXPECT_EQ(m_delegate->events.last(), QStringLiteral("done"));
        EXPECT_TRUE(publishLog().contains(QString::fromUtf8(c.command))) << publishLog().toStdString();
        EXPECT_EQ(readAll(s_plain->uploadFolder() + QLatin1Char('/') + QString::fromUtf8(c.serverFile)),
                  QByteArray(c.path));
    }

    // An empty path lists the login folder, with no change of folder on a fresh connection.
    const std::shared_ptr<VLServerConnection> fresh = connect(record(*s_plain, PassiveEPSV));
    // The uploads above logged changes of folder, which would spoil the check that this listing
    // makes none.
    VLPublishLogController::sharedLogController().clear();
    m_delegate->reset();
    ASSERT_TRUE(fresh->listFilesAtPath(QString(), nullptr));
    ASSERT_TRUE(m_delegate->waitForEnd());
    EXPECT_EQ(m_delegate->listedPath, QStringLiteral("/"));
    EXPECT_FALSE(publishLog().contains(QStringLiteral("> CWD")));
    EXPECT_TRUE(publishLog().contains(QStringLiteral("Listing files at path: \n")));

    // A server path with a line break never reaches the server as a second command.
    VLError error;
    // Refused by the call itself: it returns false and fills the error, so there is no end to wait
    // for.
    EXPECT_FALSE(connection->writeFiles(
        {VLTest::uploadDictionary(writeFTPFile(m_localFolder + "/x", "x"), "incoming/a\r\nDELE b")}, &error));
    EXPECT_EQ(error.code(), VLPublishingErrorConnectionFailed);
    // The first ".." leads back to the login folder and the second would climb above it, so the
    // path is refused before anything is sent.
    EXPECT_FALSE(connection->listFilesAtPath(QStringLiteral("incoming/../.."), &error));
}

// Tries the combinations of trusted certificate, matching name and verification. The request is
// accepted each time; a rejected certificate reaches the delegate later, as the operation's one
// error.
TEST_F(VLCURLFTPConnectionTest, checksTheServerCertificate)
{
    // Its certificate is made out to another name, while the record connects to 127.0.0.1.
    // Trusting that certificate is therefore not enough, and the name check has to fail.
    VLVsftpdServer otherName(VLVsftpdServer::Security::ExplicitTLS, QStringLiteral("other.invalid"));
    QString problem;
    ASSERT_TRUE(otherName.start(&problem)) << problem.toStdString();
    // An empty trusted means that no certificate file is named, and connects tells whether the
    // listing should succeed.
    const struct
    {
        const char *name;
        VLVsftpdServer *server;
        QString trusted;
        bool verify;
        bool connects;
    } cases[] = {
        {"trusted, verified", s_tls, s_tls->certificateFile(), true, true},
        {"untrusted, verified", s_tls, QString(), true, false},
        {"untrusted, not verified", s_tls, QString(), false, true},
        {"trusted but for another name, verified", &otherName, otherName.certificateFile(), true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.trusted.isEmpty())
            qunsetenv("SSL_CERT_FILE");
        else
            qputenv("SSL_CERT_FILE", QFile::encodeName(c.trusted));
        VLPublishLogController::sharedLogController().clear();
        auto server = record(*s_tls, PassiveEPSV, c.verify);
        // All servers here share one address, so the port alone decides which of them is reached.
        server->setPort(c.server->port());
        const std::shared_ptr<VLServerConnection> connection = connect(server);
        m_delegate->reset();
        ASSERT_TRUE(connection->listFilesAtPath(QStringLiteral("incoming"), nullptr));
        ASSERT_TRUE(m_delegate->waitForEnd());
        EXPECT_EQ(m_delegate->events.last(), QLatin1String(c.connects ? "list" : "error 10001"));
        EXPECT_EQ(m_delegate->endings, 1);
        // Compares both ways: the notice must appear when verification is off and must be absent
        // when it is on.
        EXPECT_EQ(publishLog().contains(QStringLiteral("Certificate verification is off")), !c.verify);
        if (!c.connects) {
            EXPECT_EQ(m_delegate->errors.first().domain(), VLPublishingErrorDomain);
        }
    }
}

TEST_F(VLCURLFTPConnectionTest, cancelEndsTheOperationOnceAndNothingFollows)
{
    // 256 MiB, so that the upload is still under way when the cancel arrives.
    const QString big = makeSparseFile(m_localFolder + QStringLiteral("/big"), 256 * 1024 * 1024);
    const QString small = writeFTPFile(m_localFolder + QStringLiteral("/small"), "small");

    // Cancelled from the first piece: no file ends, the later ones never start.
    {
        const std::shared_ptr<VLServerConnection> connection = connect(record(*s_plain, PassiveEPSV));
        m_delegate->reset();
        // Cancels from inside a delegate callback, while the connection is still in the middle of
        // reporting progress.
        m_delegate->onFirstPiece = [](VLServerConnection &c) { c.cancel(); };
        ASSERT_TRUE(connection->writeFiles({VLTest::uploadDictionary(big, "incoming/cancel-big"),
                                            VLTest::uploadDictionary(small, "incoming/cancel-1"),
                                            VLTest::uploadDictionary(small, "incoming/cancel-2")},
                                           nullptr));
        ASSERT_TRUE(m_delegate->waitForEnd());
        // Keeps the event loop running after the end, so that a callback arriving late would be
        // recorded and fail the comparison below.
        VLTest::spinEventLoop(std::chrono::milliseconds(300));
        EXPECT_EQ(m_delegate->events, QStringList({"open", "open", "start big", "data", "cancel"}));
        EXPECT_FALSE(QFileInfo::exists(s_plain->uploadFolder() + QStringLiteral("/cancel-1")));
    }

    // Cancelled and at once followed by a listing: only the listing ends.
    {
        const std::shared_ptr<VLServerConnection> connection = connect(record(*s_plain, PassiveEPSV));
        m_delegate->reset();
        ASSERT_TRUE(
            connection->writeFiles({VLTest::uploadDictionary(big, "incoming/cancel-then-list")}, nullptr));
        // Waits for the first piece so that a running transfer is cancelled, not one still waiting
        // to begin.
        ASSERT_TRUE(VLTest::waitUntil([this] { return m_delegate->pieces.size() > 0; }));
        connection->cancel();
        // Drops what the upload reported. Whatever the cancelled operation still sent after this
        // would show up among the listing's events.
        m_delegate->reset();
        ASSERT_TRUE(connection->listFilesAtPath(QStringLiteral("incoming"), nullptr));
        ASSERT_TRUE(m_delegate->waitForEnd());
        VLTest::spinEventLoop(std::chrono::milliseconds(300));
        // A single open, since the upload had already learned the login folder, and no cancel
        // entry.
        EXPECT_EQ(m_delegate->events, QStringList({"open", "list"}));
        EXPECT_FALSE(m_delegate->files.isEmpty());
    }
}

// Released while its queue waits for main, or while an upload streams: the release does not wait for the
// transfer, and the delegate hears nothing more.
TEST_F(VLCURLFTPConnectionTest, releasingMidUploadNeitherWaitsNorCallsBack)
{
    const QString big = makeSparseFile(m_localFolder + QStringLiteral("/big"), 1024 * 1024 * 1024);
    // In the first pass the connection is released before the event loop has run again; in the
    // second, data is already flowing.
    for (const bool afterFirstPiece : {false, true}) {
        SCOPED_TRACE(afterFirstPiece);
        std::shared_ptr<VLServerConnection> connection = connect(record(*s_plain, PassiveEPSV));
        m_delegate->reset();
        ASSERT_TRUE(connection->writeFiles({VLTest::uploadDictionary(big, "incoming/released")}, nullptr));
        if (afterFirstPiece) {
            ASSERT_TRUE(VLTest::waitUntil([this] { return m_delegate->pieces.size() > 0; }));
        }
        // A copy taken just before the release; after half a second of event loop the list must
        // still be the same.
        const QStringList heard = m_delegate->events;
        connection.reset();
        VLTest::spinEventLoop(std::chrono::milliseconds(500));
        EXPECT_EQ(m_delegate->events, heard);
    }
}

// Cancels the operation when told a file whose name is given is about to be sent.
class VLCancellingDelegate : public VLRecordingDelegate
{
public:
    explicit VLCancellingDelegate(QString name) : m_name(std::move(name)) {}

    // The base class goes first, so the start is recorded before the cancel that it causes. The
    // comparison uses the local file's name without its folder, not the remote path.
    void connectionWillStartUploadingFile(VLServerConnection &connection,
                                          const VLUploadDictionaryPointer &file) override
    {
        VLRecordingDelegate::connectionWillStartUploadingFile(connection, file);
        if (QFileInfo(file->localFilename).fileName() == m_name)
            connection.cancel();
    }

private:
    QString m_name;
};

// Each file's URL is set up before its start is announced, and a cancel on hearing of a later file's start
// keeps that file from the server and ends the operation once.
TEST_F(VLCURLFTPConnectionTest, eachFileIsSetUpBeforeItStartsAndACancelThenSendsNothingOfIt)
{
    const QString first = writeFTPFile(m_localFolder + QStringLiteral("/first"), "first");
    const QString second = writeFTPFile(m_localFolder + QStringLiteral("/second"), "second");
    const QString third = writeFTPFile(m_localFolder + QStringLiteral("/third"), "third");
    // The typed pointer is kept for this test, and m_delegate is replaced before connect() reads
    // it.
    const auto delegate = std::make_shared<VLCancellingDelegate>(QStringLiteral("second"));
    m_delegate = delegate;
    // Turns on the debug lines that the step check below relies on. The setting is shared by the
    // process, so it is turned off again once the connection is gone.
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("ServerDebug"));
    VLLogCapture applicationLog;
    {
        const std::shared_ptr<VLServerConnection> connection = connect(record(*s_plain, PassiveEPSV));
        ASSERT_TRUE(connection->writeFiles({VLTest::uploadDictionary(first, "incoming/order-first"),
                                            VLTest::uploadDictionary(second, "incoming/order-second"),
                                            VLTest::uploadDictionary(third, "incoming/order-third")},
                                           nullptr));
        ASSERT_TRUE(delegate->waitForEnd());
        VLTest::spinEventLoop(std::chrono::milliseconds(300));
    }
    VLUserDefaults::standardUserDefaults().setObject(false, QStringLiteral("ServerDebug"));

    // Leaves out the open and data entries, which this test does not compare.
    EXPECT_EQ(delegate->events.filter(QRegularExpression(QStringLiteral("^(start|sent|cancel)"))),
              QStringList({"start first", "sent first", "start second", "cancel"}));
    EXPECT_EQ(readAll(s_plain->uploadFolder() + QStringLiteral("/order-first")), "first");
    for (const char *name : {"/order-second", "/order-third"})
        EXPECT_FALSE(QFileInfo::exists(s_plain->uploadFolder() + QLatin1String(name))) << name;

    const QStringList steps = applicationLog.lines().filter(
        QRegularExpression(QStringLiteral("^(URL string is|curlOperationDidStart$|processWriteComplete)")));
    // Three steps for the first file and two for the second, which is cancelled before it
    // completes; the third gets no URL at all. A fatal assertion, because the lines below index up
    // to 4.
    ASSERT_EQ(steps.size(), 5) << steps.join(u'\n').toStdString();
    EXPECT_TRUE(steps.at(0).startsWith(QStringLiteral("URL string is")) && steps.at(0).endsWith("order-first"));
    EXPECT_EQ(steps.at(1), QStringLiteral("curlOperationDidStart"));
    EXPECT_EQ(steps.at(2), QStringLiteral("processWriteComplete"));
    EXPECT_TRUE(steps.at(3).startsWith(QStringLiteral("URL string is")) && steps.at(3).endsWith("order-second"));
    EXPECT_EQ(steps.at(4), QStringLiteral("curlOperationDidStart"));
}

// Looks at the publish log and at the application log with debug output on, as both contain the
// FTP dialogue.
TEST_F(VLCURLFTPConnectionTest, masksThePasswordInBothLogs)
{
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("ServerDebug"));
    VLLogCapture applicationLog;
    {
        const std::shared_ptr<VLServerConnection> connection = connect(record(*s_plain, PassiveEPSV));
        ASSERT_TRUE(connection->debugMode());
        ASSERT_TRUE(connection->listFilesAtPath(QStringLiteral("incoming"), nullptr));
        ASSERT_TRUE(m_delegate->waitForEnd());
    }
    VLUserDefaults::standardUserDefaults().setObject(false, QStringLiteral("ServerDebug"));
    const QString applicationText = applicationLog.lines().join(QLatin1Char('\n'));
    for (const QString &text : {publishLog(), applicationText}) {
        EXPECT_FALSE(text.contains(Password));
        // The masked command must be present, since an empty log would also pass the check that
        // the password is absent.
        EXPECT_TRUE(text.contains(QStringLiteral("PASS ********")));
    }
}

TEST_F(VLCURLFTPConnectionTest, failuresEndWithOneErrorAndTheNextRequestWorks)
{
    const QString big = makeSparseFile(m_localFolder + QStringLiteral("/big"), 1024 * 1024 * 1024);

    // Refused login, then the right user name.
    {
        auto server = record(*s_plain, PassiveEPSV);
        server->setUserName(QStringLiteral("nosuchuser"));
        const std::shared_ptr<VLServerConnection> connection = connect(server);
        ASSERT_TRUE(connection->listFilesAtPath(QStringLiteral("incoming"), nullptr));
        ASSERT_TRUE(m_delegate->waitForEnd());
        // The login already fails while the login folder is being learned, so the second open does
        // not happen.
        EXPECT_EQ(m_delegate->events, QStringList({"open", "error 10001"}));
        // 530 is the FTP reply for a login that was refused; it has to reach the user in the
        // error's text.
        EXPECT_TRUE(m_delegate->errors.first().localizedDescription().contains(QStringLiteral("530")))
            << m_delegate->errors.first().localizedDescription().toStdString();
        // Corrects the name on the same connection. The login folder is still unknown, so the next
        // listing opens twice again.
        connection->setUserName(QStringLiteral("anonymous"));
        m_delegate->reset();
        ASSERT_TRUE(connection->listFilesAtPath(QStringLiteral("incoming"), nullptr));
        ASSERT_TRUE(m_delegate->waitForEnd());
        EXPECT_EQ(m_delegate->events, QStringList({"open", "open", "list"}));
    }

    // Nobody listening.
    {
        auto server = record(*s_plain, PassiveEPSV);
        // Port 1 is expected to have no listener, so the connection is refused at once.
        server->setPort(1);
        const std::shared_ptr<VLServerConnection> connection = connect(server);
        m_delegate->reset();
        ASSERT_TRUE(connection->listFilesAtPath(QStringLiteral("incoming"), nullptr));
        ASSERT_TRUE(m_delegate->waitForEnd());
        VLTest::spinEventLoop(std::chrono::milliseconds(200));
        EXPECT_EQ(m_delegate->events, QStringList({"open", "error 10001"}));
    }

    // The server dies mid-upload and comes back.
    {
        const std::shared_ptr<VLServerConnection> connection = connect(record(*s_plain, PassiveEPSV));
        m_delegate->reset();
        // Kills the server from the first progress callback, when the upload has certainly begun.
        m_delegate->onFirstPiece = [](VLServerConnection &) { s_plain->kill(); };
        ASSERT_TRUE(connection->writeFiles({VLTest::uploadDictionary(big, "incoming/killed")}, nullptr));
        ASSERT_TRUE(m_delegate->waitForEnd());
        VLTest::spinEventLoop(std::chrono::milliseconds(200));
        EXPECT_EQ(m_delegate->endings, 1);
        EXPECT_EQ(m_delegate->events.last(), QStringLiteral("error 10001"));
        EXPECT_FALSE(m_delegate->events.contains(QStringLiteral("sent big")));
        QString problem;
        ASSERT_TRUE(s_plain->start(&problem)) << problem.toStdString();
        m_delegate->reset();
        // The same connection is used again with the port it read before the kill, so the
        // restarted server has to answer there.
        ASSERT_TRUE(connection->listFilesAtPath(QStringLiteral("incoming"), nullptr));
        ASSERT_TRUE(m_delegate->waitForEnd());
        EXPECT_EQ(m_delegate->events.last(), QStringLiteral("list"));
    }
}

TEST_F(VLCURLFTPConnectionTest, refusesUploadsWithoutALocalFile)
{
    const std::shared_ptr<VLServerConnection> connection = connect(record(*s_plain, PassiveEPSV));
    const QString missing = m_localFolder + QStringLiteral("/missing.mp3");

    VLError error;
    // An empty list is an error at the call, not an operation that ends at once.
    EXPECT_FALSE(connection->writeFiles({}, &error));
    EXPECT_EQ(error.code(), VLPublishingErrorConnectionFailed);
    // A missing first file is reported by the call, before any connection is opened.
    EXPECT_FALSE(connection->writeFiles({VLTest::uploadDictionary(missing, "incoming/m")}, &error));
    EXPECT_EQ(error.code(), VLPublishingErrorLocalFileUnavailable);
    EXPECT_EQ(error.localizedDescription(),
              QStringLiteral("The file \u201D%1\u201D cannot be found.").arg(missing));

    // A later file that is missing reaches the delegate after the earlier one was sent.
    const QString present = writeFTPFile(m_localFolder + QStringLiteral("/present"), "p");
    // Accepted although the second file is missing, because the call does not check the later
    // files.
    ASSERT_TRUE(connection->writeFiles({VLTest::uploadDictionary(present, "incoming/present"),
                                        VLTest::uploadDictionary(missing, "incoming/m")},
                                       nullptr));
    ASSERT_TRUE(m_delegate->waitForEnd());
    // The missing file causes neither an open nor a start: the error follows directly on the first
    // file's sent entry.
    EXPECT_EQ(m_delegate->events,
              QStringList({"open", "open", "start present", "data", "sent present", "error 10002"}));
    EXPECT_TRUE(m_delegate->errors.first().localizedDescription().contains(missing));
}

} // namespace
