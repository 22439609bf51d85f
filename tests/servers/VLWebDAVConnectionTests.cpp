/*
 * Exercises a WebDAV connection against a real Apache that is started once for the whole suite.
 * Apart from the address test, the tests build a server record, turn it into a connection, start
 * an operation and compare the event strings collected by the recording delegate. The Apache
 * instance is shared, so files uploaded by one test are still in its folder when the next one
 * runs. The publish log is shared too, but it is cleared before each test.
 */
#include "VLApacheServer.h"
#include "VLRecordingDelegate.h"
#include "VLTestCertificate.h"
#include "VLTestSupport.h"

#include "platform/VLURLError.h"
#include "publishing/VLPublishLogController.h"
#include "servers/VLWebDAVConnection.h"
#include "servers/VLWebDAVServer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>


namespace {

const QString DAVUser = QStringLiteral("publisher");
const QString DAVPassword = QStringLiteral("Dv3-distinctive-Secret");

// A file that cannot be opened gives a visible marker instead of an empty array, so a failed
// comparison shows that the upload is absent and not merely empty.
QByteArray davFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class VLWebDAVConnectionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_apache = new VLApacheServer;
        // The site needs a valid user, one folder below it is denied to everybody, and /moved
        // redirects to /site. The refusal test gets its 401, 403 and 301 answers from these three
        // rules.
        s_apache->addConfiguration(QStringLiteral(
            "<Directory @ROOT@/site>\n"
            "  AuthType Basic\n"
            "  AuthName \"dav\"\n"
            "  AuthUserFile @HTPASSWD@\n"
            "  Require valid-user\n"
            "</Directory>\n"
            "<Directory @ROOT@/site/forbidden>\n"
            "  Require all denied\n"
            "</Directory>\n"
            "Redirect 301 /moved http://127.0.0.1:@PORT@/site\n"));
        QString problem;
        // The chain stops at the first step that fails, so the kept text describes that step.
        // SetUp then asserts that this text is empty, which makes each test fail with the reason
        // instead of running against a server that is not up.
        if (!s_apache->addUser(DAVUser, DAVPassword, &problem) ||
            !s_apache->addDAVFolders({QStringLiteral("site"), QStringLiteral("site/forbidden")}, &problem) ||
            !s_apache->start(&problem))
            s_problem = problem;
    }

    static void TearDownTestSuite()
    {
        delete s_apache;
        s_apache = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_problem.isEmpty()) << s_problem.toStdString();
        // The log is one object for the whole process. Without this, messages from an earlier test
        // could satisfy a log check here or clutter the dump made after a failure.
        VLPublishLogController::sharedLogController().clear();
        m_files = VLTest::makeTemporaryFolder();
    }

    void TearDown() override
    {
        if (HasFailure())
            std::cerr << s_apache->logs().toStdString() << "--- publish log\n"
                      << VLPublishLogController::sharedLogController().text().toStdString();
    }

    // The user name is fixed and only the password can be replaced, which is how the refusal test
    // gets a 401 for a known user.
    static std::shared_ptr<VLWebDAVServer> davRecord(const QUrl &address, const QString &password = DAVPassword)
    {
        auto record = VLLibraryObject::create<VLWebDAVServer>();
        record->setSavePassword(false);
        record->setAddressURL(address);
        record->setUserName(DAVUser);
        record->setPassword(password);
        return record;
    }

    // The factory chooses the connection class from the record, and the cast checks that choice.
    // The delegate belongs to the fixture and may have served an earlier connection in the same
    // test, so it is reset before it is attached.
    std::shared_ptr<VLServerConnection> connect(const std::shared_ptr<VLServer> &server)
    {
        auto connection = VLServerConnection::initWithServer(server);
        EXPECT_TRUE(std::dynamic_pointer_cast<VLWebDAVConnection>(connection));
        m_delegate->reset();
        connection->setDelegate(m_delegate);
        return connection;
    }

    // Runs one operation from a clean delegate to its end and returns its events. After the end
    // the event loop turns for another 100 ms, so a late or repeated event still lands in the list
    // and breaks the exact comparisons made by the callers.
    QStringList run(const std::function<bool()> &start)
    {
        m_delegate->reset();
        EXPECT_TRUE(start());
        EXPECT_TRUE(m_delegate->waitForEnd());
        VLTest::spinEventLoop(std::chrono::milliseconds(100));
        return m_delegate->events;
    }

    // The file object closes when the method returns, so the contents are flushed before an upload
    // opens the path.
    QString makeLocalFile(const QString &name, const QByteArray &contents) const
    {
        const QString path = m_files + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }

    // Turns a server path with a leading slash into the file on disk, so that a test can check
    // what Apache stored without going through the connection.
    static QString onServer(const QString &path) { return s_apache->documentFolder() + path; }

    // These two are static because the suite's set-up runs before any fixture object exists. The
    // delegate and the folder below them are new for each test.
    static inline VLApacheServer *s_apache = nullptr;
    static inline QString s_problem;
    std::shared_ptr<VLRecordingDelegate> m_delegate = std::make_shared<VLRecordingDelegate>();
    QString m_files;
};

} // namespace

TEST_F(VLWebDAVConnectionTest, JoinsTheAddressAndThePathSegmentBySegment)
{
    const struct
    {
        const char *address;
        const char *path;
        const char *expected;
    } cases[] = {
        {"http://h.example/site", "podcast/ep1.mp3", "http://h.example/site/podcast/ep1.mp3"},
        {"http://h.example/site", "/podcast/ep1.mp3", "http://h.example/site/podcast/ep1.mp3"},
        {"http://h.example/", "/x", "http://h.example//x"},
        {"http://h.example/site/", "x", "http://h.example/site/x"},
        {"http://h.example", "", "http://h.example"},
        {"http://h.example/site", "ep#1 ?%.mp3", "http://h.example/site/ep%231%20%3F%25.mp3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        VLWebDAVConnection connection(davRecord(QUrl(QString::fromLatin1(c.address))));
        const QUrl url = connection.requestURLFromPath(QString::fromUtf8(c.path));
        // The fully encoded form keeps escapes such as %20 visible, where Qt's default form would
        // show a plain space.
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromLatin1(c.expected));
        EXPECT_TRUE(url.fragment().isEmpty());
        EXPECT_TRUE(url.query().isEmpty());
    }
}

TEST_F(VLWebDAVConnectionTest, UploadsListsAndCreatesFoldersOnApache)
{
    auto connection = connect(davRecord(s_apache->url(QStringLiteral("/site"))));
    const QByteArray first(300 * 1024, 'a');
    const QString odd = QStringLiteral("ep#1 ?%.mp3");
    const auto files = QList<VLUploadDictionaryPointer>{
        VLTest::uploadDictionary(makeLocalFile(QStringLiteral("one.mp3"), first), QStringLiteral("one.mp3")),
        VLTest::uploadDictionary(makeLocalFile(QStringLiteral("odd.mp3"), "odd"), odd)};
    // Opening and finishing appear once around the whole batch, while start, data and sent repeat
    // for each file in order. The events carry the local name, odd.mp3, although the file is
    // stored under another name on the server.
    EXPECT_EQ(run([&] { return connection->writeFiles(files, nullptr); }),
              (QStringList{"open", "start one.mp3", "data", "sent one.mp3", "start odd.mp3", "data", "sent odd.mp3",
                           "done"}));
    // 300 * 1024 bytes of the first file and 3 of the second make 307203.
    EXPECT_EQ(m_delegate->bytesProcessed(), quint64(first.size() + 3));
    EXPECT_EQ(davFileBytes(onServer(QStringLiteral("/site/one.mp3"))), first);
    EXPECT_EQ(davFileBytes(onServer(QStringLiteral("/site/") + odd)), "odd");
    const QString log = VLPublishLogController::sharedLogController().text();
    EXPECT_TRUE(log.contains(QStringLiteral("Response 201 (Created)"))) << log.toStdString();

    // Over an existing file: 204.
    VLPublishLogController::sharedLogController().clear();
    EXPECT_EQ(run([&] { return connection->writeFiles({files[1]}, nullptr); }),
              (QStringList{"open", "start odd.mp3", "data", "sent odd.mp3", "done"}));
    // The log was emptied before this upload, so the 204 can only come from replacing the file
    // that the first batch created.
    EXPECT_TRUE(VLPublishLogController::sharedLogController().text().contains(QStringLiteral("Response 204")));

    // Creating a folder ends with a listing of the new folder, not with a "done" event, so the
    // path reported is the folder's and its file list is empty.
    EXPECT_EQ(run([&] { return connection->createDirectoryAtPath(QStringLiteral("podcast"), nullptr); }),
              QStringList{"list"});
    EXPECT_TRUE(m_delegate->files.isEmpty());
    EXPECT_EQ(m_delegate->listedPath, QStringLiteral("podcast"));

    // An empty path lists the record's own address, which holds what the steps above left there.
    EXPECT_EQ(run([&] { return connection->listFilesAtPath({}, nullptr); }), QStringList{"list"});
    // Indexing by name makes the checks independent of the order in which the server lists its
    // entries.
    std::map<QString, QVariantMap> byName;
    for (const QVariantMap &entry : std::as_const(m_delegate->files))
        byName[entry.value(VLRemoteFile::FilenameKey).toString()] = entry;
    ASSERT_TRUE(byName.count(odd));
    EXPECT_EQ(byName[QStringLiteral("one.mp3")].value(VLRemoteFile::FileSizeKey).toLongLong(), first.size());
    EXPECT_TRUE(byName[QStringLiteral("one.mp3")].value(VLRemoteFile::DateModifiedKey).toDateTime().isValid());
    EXPECT_TRUE(byName[QStringLiteral("one.mp3")].value(VLRemoteFile::DateCreatedKey).toDateTime().isValid());
    EXPECT_EQ(byName[QStringLiteral("podcast")].value(VLRemoteFile::FileTypeKey), VLRemoteFile::FileTypeDirectory);
    EXPECT_FALSE(m_delegate->offMain);
}

TEST_F(VLWebDAVConnectionTest, RefusalsEndWithOneErrorOfTheirStatus)
{
    const QString local = makeLocalFile(QStringLiteral("x.mp3"), "xyz");
    // Each case pairs an address, password and server path with the HTTP status that Apache
    // answers. A PUT into a collection that does not exist gives 409, not 404.
    const struct
    {
        const char *name;
        QString address;
        QString password;
        QString serverPath;
        qint64 code;
    } cases[] = {
        {"into a missing collection", s_apache->url(QStringLiteral("/site")).toString(), DAVPassword,
         QStringLiteral("missing/x.mp3"), 409},
        {"forbidden", s_apache->url(QStringLiteral("/site")).toString(), DAVPassword, QStringLiteral("forbidden/x.mp3"),
         403},
        {"wrong password", s_apache->url(QStringLiteral("/site")).toString(), QStringLiteral("wrong"),
         QStringLiteral("x.mp3"), 401},
        {"redirect", s_apache->url(QStringLiteral("/moved")).toString(), DAVPassword, QStringLiteral("x.mp3"), 301},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VLPublishLogController::sharedLogController().clear();
        auto connection = connect(davRecord(QUrl(c.address), c.password));
        QStringList events =
            run([&] { return connection->writeFiles({VLTest::uploadDictionary(local, c.serverPath)}, nullptr); });
        // Some of the body may have gone out before the answer came.
        events.removeAll(QStringLiteral("data"));
        // The error carries the HTTP status as its number, and no "sent" or "done" may appear
        // beside it.
        EXPECT_EQ(events, (QStringList{"open", "start x.mp3", QStringLiteral("error %1").arg(c.code)}));
        ASSERT_EQ(m_delegate->errors.size(), 1);
        EXPECT_EQ(m_delegate->errors.first().domain(), VLURLError::Domain);
        EXPECT_EQ(m_delegate->errors.first().localizedDescription(),
                  VLURLError::localizedStringForStatusCode(int(c.code)));
        // The redirect is not followed: it ends the upload as an error, and the target is only
        // noted in the log.
        if (c.code == 301) {
            EXPECT_TRUE(VLPublishLogController::sharedLogController().text().contains(QStringLiteral("Location: ")));
        }
    }
}

TEST_F(VLWebDAVConnectionTest, HTTPSWorksOnlyWithATrustedCertificate)
{
    const QString local = makeLocalFile(QStringLiteral("s.mp3"), "secure");
    const auto upload = VLTest::uploadDictionary(local, QStringLiteral("s.mp3"));
    {
        // This attempt has to come before the certificate is trusted. Only the start of the last
        // event is compared, so the test does not depend on a particular error number.
        auto connection = connect(davRecord(s_apache->url(QStringLiteral("/site"), true)));
        const QStringList events = run([&] { return connection->writeFiles({upload}, nullptr); });
        EXPECT_EQ(events.size(), 3);
        EXPECT_TRUE(events.last().startsWith(QStringLiteral("error ")));
    }
    // The trust object lives until the end of the test, so it covers the second connection and its
    // upload.
    VLTest::CertificateTrust trust(s_apache->certificateFile());
    auto connection = connect(davRecord(s_apache->url(QStringLiteral("/site"), true)));
    EXPECT_EQ(run([&] { return connection->writeFiles({upload}, nullptr); }),
              (QStringList{"open", "start s.mp3", "data", "sent s.mp3", "done"}));
    EXPECT_EQ(davFileBytes(onServer(QStringLiteral("/site/s.mp3"))), "secure");
    // The log has not been cleared since the test began, so this covers the refused attempt as
    // well as the successful one.
    EXPECT_FALSE(VLPublishLogController::sharedLogController().text().contains(DAVPassword));
}

TEST_F(VLWebDAVConnectionTest, AFileThatShrinksDuringTheUploadEndsWithOneError)
{
    // At 64 MiB much of the file is still unsent when the first piece is reported, so cutting it
    // to 1000 bytes then takes away data the upload still needs.
    const QString local = makeLocalFile(QStringLiteral("shrinks.bin"), QByteArray(64 * 1024 * 1024, 's'));
    auto connection = connect(davRecord(s_apache->url(QStringLiteral("/site"))));
    // The steps of the run helper are written out here because the hook is set after the reset,
    // and because the wait for stray events is longer, 300 ms instead of 100.
    m_delegate->reset();
    m_delegate->onFirstPiece = [&](VLServerConnection &) { QFile::resize(local, 1000); };
    ASSERT_TRUE(connection->writeFiles({VLTest::uploadDictionary(local, QStringLiteral("shrinks.bin"))}, nullptr));
    ASSERT_TRUE(m_delegate->waitForEnd());
    VLTest::spinEventLoop(std::chrono::milliseconds(300));
    const QStringList events = m_delegate->events;
    // A short body could fail both when the file runs out and when the server gives up on the
    // request. The two must add up to one ending with one error, and the file must not be reported
    // as sent.
    EXPECT_EQ(m_delegate->endings, 1) << events.join(u',').toStdString();
    EXPECT_EQ(m_delegate->errors.size(), 1) << events.join(u',').toStdString();
    EXPECT_FALSE(events.contains(QStringLiteral("sent shrinks.bin")));
}
