/*
 * Uploads files with PUT through a URL session and checks both what the caller is told and what
 * arrives on the server. One Apache server with a WebDAV folder behind a log-in serves the whole
 * suite, while each test gets a temporary folder for its local files. A test sets up a scripted
 * delegate and a session, and upload() then runs the event loop until the task completes and
 * returns the response, error, completion count and progress. The time-out test talks to a silent
 * TCP socket instead of Apache.
 */
#include "VLApacheServer.h"
#include "VLScriptedURLSessionDelegate.h"
#include "VLTestCertificate.h"
#include "VLTestSupport.h"

#include "platform/VLURLError.h"
#include "platform/VLURLSession.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString UploadUser = QStringLiteral("uploader");
const QString UploadPassword = QStringLiteral("Up-distinctive-9");

// Answers the first log-in of each request with the test account; a refused answer leaves the 401.
void answerWithUploadAccount(VLScriptedURLSessionDelegate &delegate, const QString &password = UploadPassword)
{
    // The password is captured by value because the delegate keeps the lambda after this function
    // has returned.
    delegate.answerChallenge = [password](const VLURLAuthenticationChallenge &challenge) {
        return challenge.previousFailureCount == 0
                   ? VLURLChallengeAnswer::useCredential({UploadUser, password, VLURLCredential::Persistence::ForSession})
                   : VLURLChallengeAnswer::performDefaultHandling();
    };
}

// One entry per challenge, in order: {0} means the first answer was accepted, {0, 1} that it was
// refused and the second challenge was left unanswered.
QList<int> failureCountsOfChallenges(const VLScriptedURLSessionDelegate &delegate)
{
    QList<int> counts;
    for (const VLURLAuthenticationChallenge &challenge : delegate.challenges)
        counts.append(challenge.previousFailureCount);
    return counts;
}

// What one upload reported. Completions are counted rather than flagged so that a second call
// shows, and progress holds the (sent, total) pairs in the order they came.
struct FileUploadOutcome
{
    VLURLResponse response;
    VLError error;
    int completions = 0;
    QList<std::pair<qint64, qint64>> progress;
};

// The server and its document folder outlive the single test, so each test uploads under file
// names of its own; a check that a file is absent would otherwise see another test's upload.
class VLURLSessionFileUploadTests : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_apache = new VLApacheServer;
        s_apache->addLogInFolder(QStringLiteral("dav"), QStringLiteral("uploads"));
        s_apache->addConfiguration(QStringLiteral("Redirect 307 /old http://127.0.0.1:@PORT@/dav/moved.bin"));
        QString problem;
        // Accounts and folders are set up before the start, and the first step to fail skips the
        // rest. Its message is kept in s_problem, which SetUp() asserts to be empty, so each test
        // fails with the reason instead of running against no server.
        if (!s_apache->addUser(UploadUser, UploadPassword, &problem) ||
            !s_apache->addDAVFolders({QStringLiteral("dav")}, &problem) || !s_apache->start(&problem))
            s_problem = problem;
    }
    static void TearDownTestSuite()
    {
        delete s_apache;
        s_apache = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_problem.isEmpty()) << qPrintable(s_problem);
        m_folder = VLTest::makeTemporaryFolder();
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << qPrintable(s_apache->logs());
    }

    // A file of the size; large ones are sparse, so they cost no disk and read fast.
    QString localFile(const QString &name, qint64 size, bool patterned = true) const
    {
        const QString path = m_folder + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        if (patterned) {
            QByteArray bytes(size, Qt::Uninitialized);
            // The pattern repeats every 251 bytes, which no power-of-two block size is a multiple
            // of. Byte 0 is 0, but byte 4096 is 4096 * 7 % 251 = 58, so a lost, repeated or
            // swapped block changes the content.
            for (qint64 index = 0; index < size; ++index)
                bytes[index] = char(index * 7 % 251);
            file.write(bytes);
        } else {
            file.resize(size);
        }
        return path;
    }

    static VLURLRequest putRequest(const QUrl &url, const QString &file)
    {
        VLURLRequest request(url);
        request.method = QByteArrayLiteral("PUT");
        request.setHeader("Content-Type", "application/octet-stream");
        // The request carries only the path, which lets a test shorten the file during the upload
        // or name one that does not exist.
        request.bodyFilePath = file;
        return request;
    }

    // Runs the request to its end; onFirstProgress runs once, on the first progress report.
    FileUploadOutcome upload(VLURLSession &session, const VLURLRequest &request,
                             const std::function<void(VLURLSessionTask &)> &onFirstProgress = {})
    {
        FileUploadOutcome outcome;
        QPointer<VLURLSessionTask> task = session.dataTaskWithRequest(
            request, [&](const QByteArray &, const VLURLResponse &response, const VLError &error) {
                outcome.response = response;
                outcome.error = error;
                ++outcome.completions;
            });
        // The task is also the context object, so the connection ends with it. The report is
        // stored before the hook runs, so a hook that cancels still leaves its entry in the
        // outcome.
        QObject::connect(task, &VLURLSessionTask::didSendBodyData, task, [&, task](qint64 sent, qint64 total) {
            outcome.progress.append({sent, total});
            if (outcome.progress.size() == 1 && onFirstProgress)
                onFirstProgress(*task);
        });
        // An upload that never completes fails here after a minute instead of blocking the run.
        EXPECT_TRUE(VLTest::waitUntil([&] { return outcome.completions > 0; }, std::chrono::seconds(60)));
        // A second completion would come within this.
        VLTest::spinEventLoop(std::chrono::milliseconds(200));
        return outcome;
    }

    // Returns a marker for a file that cannot be read, where localBytes() returns nothing, so two
    // unreadable files do not compare as equal.
    static QByteArray serverFile(const QString &relativePath)
    {
        QFile file(s_apache->documentFolder() + u'/' + relativePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static QByteArray localBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static inline VLApacheServer *s_apache = nullptr;
    static inline QString s_problem;
    QString m_folder;
};

TEST_F(VLURLSessionFileUploadTests, SendsTheFileAfterTheLogInWithProgressUpToItsSize)
{
    // The session is given the delegate's address, so the delegate is declared first and destroyed
    // last.
    VLScriptedURLSessionDelegate delegate;
    answerWithUploadAccount(delegate);
    VLURLSession session(&delegate);
    // 3145745 bytes: the odd 17 make the last block a short one.
    const QString file = localFile(QStringLiteral("episode.bin"), 3 * 1024 * 1024 + 17);
    const FileUploadOutcome outcome = upload(session, putRequest(s_apache->url(QStringLiteral("/dav/episode.bin")), file));

    EXPECT_TRUE(outcome.error.isNull()) << qPrintable(outcome.error.toString());
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.response.statusCode, 201);
    EXPECT_EQ(outcome.response.url, s_apache->url(QStringLiteral("/dav/episode.bin")));
    EXPECT_EQ(failureCountsOfChallenges(delegate), QList<int>{0});
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of bytes.
    EXPECT_TRUE(serverFile(QStringLiteral("dav/episode.bin")) == localBytes(file));
    ASSERT_FALSE(outcome.progress.isEmpty());
    EXPECT_EQ(outcome.progress.last(), std::make_pair(QFileInfo(file).size(), QFileInfo(file).size()));
    // The sent count has to rise with each report, so the attempt that met the log-in may not show
    // up as a repeat or a fall back to zero.
    for (qsizetype index = 1; index < outcome.progress.size(); ++index)
        EXPECT_LT(outcome.progress.at(index - 1).first, outcome.progress.at(index).first);

    // Replacing it answers 204; the file is sent in full again.
    const FileUploadOutcome again = upload(session, putRequest(s_apache->url(QStringLiteral("/dav/episode.bin")), file));
    EXPECT_EQ(again.response.statusCode, 204);
    EXPECT_EQ(again.progress.last().first, QFileInfo(file).size());
}

TEST_F(VLURLSessionFileUploadTests, ARefusedLogInEndsWithThe401BeforeTheBodyIsSent)
{
    VLScriptedURLSessionDelegate delegate;
    answerWithUploadAccount(delegate, QStringLiteral("wrong"));
    VLURLSession session(&delegate);
    // Big enough to tell a body sent in full from the little that may leave before the refusal:
    // the limit below is a quarter of it, 64 MiB.
    const qint64 size = 256 * 1024 * 1024;
    const QString file = localFile(QStringLiteral("big.bin"), size, false);
    const FileUploadOutcome outcome = upload(session, putRequest(s_apache->url(QStringLiteral("/dav/big.bin")), file));

    // A 401 is an answer from the server, so it arrives as a response with a null error.
    EXPECT_TRUE(outcome.error.isNull()) << qPrintable(outcome.error.toString());
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.response.statusCode, 401);
    EXPECT_EQ(failureCountsOfChallenges(delegate), (QList<int>{0, 1}));
    // "Expect: 100-continue": neither attempt sent the body to be refused.
    for (const auto &[sent, total] : outcome.progress)
        EXPECT_LT(sent, size / 4);
    EXPECT_FALSE(QFile::exists(s_apache->documentFolder() + QStringLiteral("/dav/big.bin")));
}

TEST_F(VLURLSessionFileUploadTests, CertificatesAreThoseQtTrusts)
{
    const QString file = localFile(QStringLiteral("secure.bin"), 1000);
    const QUrl address = s_apache->url(QStringLiteral("/dav/secure.bin"), true);
    {
        VLScriptedURLSessionDelegate delegate;
        VLURLSession session(&delegate);
        const FileUploadOutcome untrusted = upload(session, putRequest(address, file));
        EXPECT_EQ(untrusted.error.code(), VLURLError::ServerCertificateUntrusted)
            << qPrintable(untrusted.error.toString());
        // The connection fails on the certificate, before any HTTP log-in, and the delegate is not
        // asked about it.
        EXPECT_TRUE(delegate.challenges.isEmpty());
    }
    // The same address and file now succeed. The refused session is already gone with its block,
    // so the new one starts without its connections.
    VLTest::CertificateTrust trust(s_apache->certificateFile());
    VLScriptedURLSessionDelegate delegate;
    answerWithUploadAccount(delegate);
    VLURLSession session(&delegate);
    const FileUploadOutcome trusted = upload(session, putRequest(address, file));
    EXPECT_TRUE(trusted.error.isNull()) << qPrintable(trusted.error.toString());
    EXPECT_EQ(trusted.response.statusCode, 201);
    EXPECT_TRUE(serverFile(QStringLiteral("dav/secure.bin")) == localBytes(file));
}

TEST_F(VLURLSessionFileUploadTests, RedirectsAreShownAndFollowedOnlyWhenAllowed)
{
    const QString file = localFile(QStringLiteral("moved.bin"), 5000);
    const QUrl target = s_apache->url(QStringLiteral("/dav/moved.bin"));
    // The refused pass has to come first: it checks that moved.bin is absent on the server, and
    // the allowed pass creates it.
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "allowed" : "refused");
        VLScriptedURLSessionDelegate delegate;
        answerWithUploadAccount(delegate);
        delegate.allowRedirects = allowed;
        VLURLSession session(&delegate);
        const FileUploadOutcome outcome = upload(session, putRequest(s_apache->url(QStringLiteral("/old")), file));
        // The delegate sees the target once in both passes, whether or not it lets the session go
        // there. A 307 keeps the method and body, so the followed request is again a PUT of the
        // file.
        EXPECT_EQ(delegate.redirects, QList<QUrl>{target});
        EXPECT_EQ(outcome.completions, 1);
        if (allowed) {
            EXPECT_TRUE(outcome.error.isNull()) << qPrintable(outcome.error.toString());
            EXPECT_EQ(outcome.response.url, target);
            EXPECT_TRUE(serverFile(QStringLiteral("dav/moved.bin")) == localBytes(file));
        } else {
            EXPECT_EQ(outcome.error.code(), VLURLError::RedirectRefused);
            EXPECT_FALSE(QFile::exists(s_apache->documentFolder() + QStringLiteral("/dav/moved.bin")));
        }
    }
}

TEST_F(VLURLSessionFileUploadTests, ACancelOrAFileThatShrinksEndsTheUploadOnceWithItsError)
{
    // act runs on the first progress report, in the middle of the transfer. An empty act stands
    // for the case whose local file is never created.
    struct Case
    {
        const char *name;
        std::function<void(VLURLSessionTask &, const QString &)> act;
        VLURLError::Code code;
    };
    const QList<Case> cases = {
        {"cancel", [](VLURLSessionTask &task, const QString &) { task.cancel(); }, VLURLError::Cancelled},
        {"truncated", [](VLURLSessionTask &, const QString &path) { QFile::resize(path, 1000); },
         VLURLError::RequestBodyStreamExhausted},
        {"missing", {}, VLURLError::CannotOpenFile},
    };
    // One session serves all the cases, so an upload that ended in an error must leave it fit for
    // the next one.
    VLScriptedURLSessionDelegate delegate;
    answerWithUploadAccount(delegate);
    VLURLSession session(&delegate);
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QString name = QString::fromLatin1(testCase.name) + QStringLiteral(".bin");
        // 512 MiB, so that the transfer is still under way when the first report arrives; the
        // truncated case then cuts the file to 1000 bytes, far short of the announced length.
        const QString file = testCase.act ? localFile(name, qint64(512) * 1024 * 1024, false) : m_folder + u'/' + name;
        const FileUploadOutcome outcome =
            upload(session, putRequest(s_apache->url(QStringLiteral("/dav/") + name), file),
                   [&](VLURLSessionTask &task) {
                       // Calling an empty std::function would throw.
                       if (testCase.act)
                           testCase.act(task, file);
                   });
        EXPECT_EQ(outcome.completions, 1);
        EXPECT_EQ(outcome.error.code(), testCase.code) << qPrintable(outcome.error.toString());
        // An upload that broke off may not leave a partial file under its name either.
        EXPECT_FALSE(QFile::exists(s_apache->documentFolder() + QStringLiteral("/dav/") + name));
    }
}

TEST_F(VLURLSessionFileUploadTests, APeerThatStopsReadingEndsTheUploadWithATimeOut)
{
    // Connections wait in the listen backlog and are never read: the body fills the socket buffers, then
    // nothing moves.
    QTcpServer silentPeer;
    ASSERT_TRUE(silentPeer.listen(QHostAddress::LocalHost));
    silentPeer.pauseAccepting();
    VLURLSession::Configuration configuration;
    // Well below the 60 seconds upload() waits, so the session's own time-out ends the task first.
    configuration.inactivityTimeoutMilliseconds = 1500;
    VLScriptedURLSessionDelegate delegate;
    VLURLSession session(&delegate, configuration);
    // Far more than the socket buffers hold, so sending has to stall before the end of the file.
    const QString file = localFile(QStringLiteral("stalled.bin"), qint64(256) * 1024 * 1024, false);
    QUrl address;
    address.setScheme(QStringLiteral("http"));
    address.setHost(QStringLiteral("127.0.0.1"));
    address.setPort(silentPeer.serverPort());
    address.setPath(QStringLiteral("/stalled.bin"));
    const FileUploadOutcome outcome = upload(session, putRequest(address, file));
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.error.code(), VLURLError::TimedOut) << qPrintable(outcome.error.toString());
    // The buffers take the first bytes, so some progress is reported, but it stops short of the
    // full size.
    ASSERT_FALSE(outcome.progress.isEmpty());
    EXPECT_LT(outcome.progress.last().first, QFileInfo(file).size());
}

} // namespace
