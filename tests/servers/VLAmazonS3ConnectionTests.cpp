/*
 * Runs VLAmazonS3Connection against a local S3 stub and checks both sides of the exchange: the
 * events the delegate receives and the requests the stub recorded. A test starts the stub in a
 * mode that selects its behaviour, makes a server record, connects it and passes an operation to
 * run(), which waits for the delegate's ending and returns the events. Requests keep Amazon's host
 * names in their headers although they go to the stub, so host, path, query and signing region can
 * be compared as S3 would see them. The stub must be started before connect(), which takes its
 * origin.
 */
#include "VLAmazonS3Stub.h"
#include "VLRecordingDelegate.h"
#include "VLTestSupport.h"

#include "platform/VLLog.h"
#include "platform/VLURLError.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPublishLogController.h"
#include "publishing/VLPublishingErrors.h"
#include "servers/VLAmazonS3Connection.h"
#include "servers/VLAmazonS3Server.h"
#include "servers/VLAmazonS3Signer.h"

#include <QFile>
#include <QJsonArray>
#include <QThread>

#include <mutex>

#include <gtest/gtest.h>

#include <iostream>

namespace {

const QString StubKeyID = QStringLiteral("STUBKEY");
const QString StubSecret = QStringLiteral("STUBSECRET");

// Returns the region a request was signed for. A Signature Version 4 credential reads
// key/date/region/service/aws4_request, so the piece after the second slash is the region, as in
// us-east-1. This holds as long as the key ID has no slash; without an authorization header the
// result is empty.
QString s3SignedScope(const QJsonObject &request)
{
    const QString authorization = request.value(QStringLiteral("headers")).toObject().value(QStringLiteral("authorization")).toString();
    return authorization.section(u'/', 2, 2);
}

// Header names are looked up in lower case and the lookup is case-sensitive. A header that was not
// sent gives an empty string.
QString s3RequestHeader(const QJsonObject &request, const QString &name)
{
    return request.value(QStringLiteral("headers")).toObject().value(name).toString();
}

// Cuts the file to 1 MiB at the moment its upload is announced. The event is recorded first, so
// the list of events stays complete.
class VLShrinkingFileDelegate : public VLRecordingDelegate
{
public:
    void connectionWillStartUploadingFile(VLServerConnection &connection, const VLUploadDictionaryPointer &file) override
    {
        VLRecordingDelegate::connectionWillStartUploadingFile(connection, file);
        QFile::resize(file->localFilename, 1 << 20);
    }
};

class VLAmazonS3ConnectionTest : public ::testing::Test
{
protected:
    // The publish log is shared by the whole process. Without clearing it, text from an earlier
    // test could satisfy or break the checks on its contents.
    void SetUp() override
    {
        VLPublishLogController::sharedLogController().clear();
        m_files = VLTest::makeTemporaryFolder();
    }

    void TearDown() override
    {
        // The stub's own errors and the publish log are printed for failed tests only. A test can
        // fail before it has a stub, hence the second condition.
        if (HasFailure() && m_stub)
            std::cerr << m_stub->errors().toStdString() << "--- publish log\n"
                      << VLPublishLogController::sharedLogController().text().toStdString();
    }

    void startStub(const QString &mode = QStringLiteral("normal"))
    {
        // The old stub goes first: each one restores the trust it found when it started.
        m_stub.reset();
        // Assigning alone would not be enough for that order, because the new stub would be
        // constructed before the old one is destroyed.
        m_stub = std::make_unique<VLAmazonS3Stub>(mode);
        QString problem;
        ASSERT_TRUE(m_stub->start(&problem)) << problem.toStdString();
    }

    // Makes a record whose bucket location has not been looked up yet; tests that don't want the
    // lookup request mark it as retrieved. Password saving is switched off before the password is
    // set, so the setter already finds it off.
    static std::shared_ptr<VLAmazonS3Server> record(const QString &bucket, const QString &secret = StubSecret)
    {
        auto server = VLLibraryObject::create<VLAmazonS3Server>();
        server->setSavePassword(false);
        server->setBucket(bucket);
        server->setUserName(StubKeyID);
        server->setPassword(secret);
        return server;
    }

    // The connection gets the delegate m_delegate points to at this moment. A test that replaces
    // m_delegate later has to call setDelegate() again, or run() would wait on an object that
    // hears nothing.
    std::shared_ptr<VLAmazonS3Connection> connect(const std::shared_ptr<VLAmazonS3Server> &server)
    {
        auto connection = std::make_shared<VLAmazonS3Connection>(server, m_stub->origin());
        connection->setDelegate(m_delegate);
        return connection;
    }

    // Runs one operation to its end and returns the delegate's events. The delegate is reset
    // first, so files, buckets and errors read afterwards belong to this operation alone. Use it
    // only for operations that report an ending, since it waits for one.
    QStringList run(const std::function<void()> &start)
    {
        m_delegate->reset();
        start();
        EXPECT_TRUE(m_delegate->waitForEnd());
        // The event loop keeps running for another 100 ms so that a second, mistaken ending would
        // still arrive and be counted by the next check.
        VLTest::spinEventLoop(std::chrono::milliseconds(100));
        EXPECT_EQ(m_delegate->endings, 1);
        EXPECT_FALSE(m_delegate->offMain);
        return m_delegate->events;
    }

    QStringList listedNames() const
    {
        QStringList names;
        for (const QVariantMap &entry : m_delegate->files)
            names << (entry.value(VLRemoteFile::FileTypeKey) == VLRemoteFile::FileTypeDirectory ? QStringLiteral("dir:")
                                                                                                : QStringLiteral("file:")) +
                         entry.value(VLRemoteFile::FilenameKey).toString();
        return names;
    }

    // The file is closed when the local QFile goes out of scope, so its contents are written out
    // before the caller uses the path. An existing file of that name is replaced.
    QString makeLocalFile(const QString &name, const QByteArray &contents) const
    {
        const QString path = m_files + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return path;
    }

    // Gives each request as method, host, path and query, such as "GET
    // b.s3.amazonaws.com/?delimiter=%2F". The question mark appears only with a non-empty query.
    // The host comes from the header, because that is where the bucket and region show.
    QStringList requestLines() const
    {
        QStringList lines;
        for (const QJsonObject &request : m_stub->requests())
            lines << request.value(QStringLiteral("method")).toString() + u' ' +
                         s3RequestHeader(request, QStringLiteral("host")) +
                         request.value(QStringLiteral("path")).toString() +
                         (request.value(QStringLiteral("query")).toString().isEmpty()
                              ? QString()
                              : u'?' + request.value(QStringLiteral("query")).toString());
        return lines;
    }

    std::unique_ptr<VLAmazonS3Stub> m_stub;
    std::shared_ptr<VLRecordingDelegate> m_delegate = std::make_shared<VLRecordingDelegate>();
    QString m_files;
};

TEST_F(VLAmazonS3ConnectionTest, BucketsAreListedAndCreatedWithoutABucketOfTheRecordsOwn)
{
    startStub();
    // The empty bucket name is the point here: listing and creating buckets must work before the
    // record has one.
    const auto connection = connect(record({}));
    EXPECT_EQ(run([&] { connection->getBuckets(); }), (QStringList{QStringLiteral("open"), QStringLiteral("buckets")}));
    ASSERT_EQ(m_delegate->buckets.size(), 2);
    EXPECT_EQ(m_delegate->buckets[0].value(QStringLiteral("name")), QStringLiteral("b"));
    EXPECT_TRUE(m_delegate->buckets[0].value(QStringLiteral("dateCreated")).toDateTime().isValid());
    EXPECT_FALSE(connection->listingAllBuckets());

    // Location 0 stands for the default region and 12 for eu-west-1, as the hosts and signing
    // regions below show.
    EXPECT_EQ(run([&] { connection->createBucket(QStringLiteral("new0"), 0); }).last(), QStringLiteral("created new0"));
    EXPECT_EQ(run([&] { connection->createBucket(QStringLiteral("new12"), 12); }).last(),
              QStringLiteral("created new12"));
    EXPECT_FALSE(connection->creatingNewBucket());
    run([&] { connection->getBuckets(); });
    QStringList names;
    for (const QVariantMap &bucket : m_delegate->buckets)
        names << bucket.value(QStringLiteral("name")).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("b"), QStringLiteral("new0"), QStringLiteral("new12"),
                                  QStringLiteral("other")}));

    // Four operations make four requests: creating a bucket neither looks up a location nor lists
    // the buckets again by itself.
    const QList<QJsonObject> requests = m_stub->requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requestLines(), (QStringList{QStringLiteral("GET s3.amazonaws.com/"), QStringLiteral("PUT new0.s3.amazonaws.com/"),
                                           QStringLiteral("PUT new12.s3.eu-west-1.amazonaws.com/"),
                                           QStringLiteral("GET s3.amazonaws.com/")}));
    // In the default region the bucket is created with an empty body, and content-length is then
    // left out of the signed headers.
    EXPECT_EQ(requests[1].value(QStringLiteral("bodyLength")).toInt(), 0);
    EXPECT_FALSE(s3RequestHeader(requests[1], QStringLiteral("authorization")).contains(QStringLiteral("content-length")));
    EXPECT_EQ(s3RequestHeader(requests[1], QStringLiteral("x-amz-acl")), QStringLiteral("public-read"));
    EXPECT_EQ(s3SignedScope(requests[1]), QStringLiteral("us-east-1"));
    EXPECT_EQ(s3SignedScope(requests[2]), QStringLiteral("eu-west-1"));
    // Must match what is sent byte for byte, line breaks included, since both its length and its
    // SHA-256 are compared with the request.
    const QByteArray body12 = "<CreateBucketConfiguration xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">\n"
                              "<LocationConstraint>eu-west-1</LocationConstraint>\n</CreateBucketConfiguration>\n";
    EXPECT_EQ(requests[2].value(QStringLiteral("bodyLength")).toInt(), body12.size());
    EXPECT_EQ(s3RequestHeader(requests[2], QStringLiteral("x-amz-content-sha256")),
              QString::fromLatin1(VLAmazonS3Signer::sha256Hex(body12)));
}

TEST_F(VLAmazonS3ConnectionTest, AWrongSecretGivesS3sMessage)
{
    startStub();
    const auto connection = connect(record({}, QStringLiteral("not-the-secret")));
    // Error 10001 in the connection's own domain carries the message S3 sent back, not a general
    // network error.
    EXPECT_EQ(run([&] { connection->getBuckets(); }).last(), QStringLiteral("error 10001"));
    EXPECT_EQ(m_delegate->errors.first().domain(), VLAmazonS3ConnectionErrorDomain);
    EXPECT_TRUE(m_delegate->errors.first().localizedDescription().startsWith(
        QStringLiteral("The request signature we calculated does not match")));
    // The flag stays set after a failed listing, whereas the successful listing in the test above
    // cleared it.
    EXPECT_TRUE(connection->listingAllBuckets());
    const QString log = VLPublishLogController::sharedLogController().text();
    // The log has to explain the failure without containing the secret that caused it.
    EXPECT_FALSE(log.contains(QStringLiteral("not-the-secret")));
    EXPECT_TRUE(log.contains(QStringLiteral("Error: The request signature we calculated")));
}

// In the first case the lookup yields location 0 with an empty region name, which means the plain
// host and signing for us-east-1. In the second it yields 11 and eu-central-1, and the listing
// then uses that region in both its host and its signature.
TEST_F(VLAmazonS3ConnectionTest, TheBucketsRegionIsLookedUpOnceAndSignsWhatFollows)
{
    const struct
    {
        QString mode;
        quint64 location;
        QString region;
        QString listingHost;
    } cases[] = {
        {QStringLiteral("normal"), 0, QString(), QStringLiteral("b.s3.amazonaws.com")},
        {QStringLiteral("malformed"), 11, QStringLiteral("eu-central-1"), QStringLiteral("b.s3.eu-central-1.amazonaws.com")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        startStub(c.mode);
        // A new record for each case, because the location found is kept in the record and would
        // spare the next case its lookup.
        const auto server = record(QStringLiteral("b"));
        const auto connection = connect(server);
        EXPECT_EQ(run([&] { connection->listFilesAtPath(QStringLiteral("/b"), nullptr); }).last(), QStringLiteral("list"));
        EXPECT_TRUE(server->bucketLocationRetrieved());
        EXPECT_EQ(server->bucketLocation(), c.location);
        EXPECT_EQ(server->bucketLocationString(), c.region);
        const QList<QJsonObject> requests = m_stub->requests();
        ASSERT_EQ(requests.size(), 2);
        EXPECT_EQ(requests[0].value(QStringLiteral("query")).toString(), QStringLiteral("location"));
        // The lookup itself is signed for us-east-1 in both cases, as the bucket's region is not
        // known yet.
        EXPECT_EQ(s3SignedScope(requests[0]), QStringLiteral("us-east-1"));
        EXPECT_EQ(s3RequestHeader(requests[1], QStringLiteral("host")), c.listingHost);
        EXPECT_EQ(s3SignedScope(requests[1]), c.region.isEmpty() ? QStringLiteral("us-east-1") : c.region);
        run([&] { connection->listFilesAtPath(QStringLiteral("/b"), nullptr); });
        // Two requests for the first listing and one for the second: the location is not asked for
        // again.
        EXPECT_EQ(m_stub->requests().size(), 3);
    }
}

TEST_F(VLAmazonS3ConnectionTest, FailedListingsEndWithOneErrorInsteadOfAskingForever)
{
    const struct
    {
        QString mode;
        qint64 code;
        QString description;
    } cases[] = {
        {QStringLiteral("nosuchbucket"), 10001, QStringLiteral("The specified bucket does not exist")},
        {QStringLiteral("stuckpage"), 10001, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        startStub(c.mode);
        const auto server = record(QStringLiteral("b"));
        // Decides which request fails. For "nosuchbucket" the location is unknown, so the lookup
        // is the one request made; for "stuckpage" it counts as known, so the listing is.
        server->setBucketLocationRetrieved(c.mode != QLatin1String("nosuchbucket"));
        const auto connection = connect(server);
        EXPECT_EQ(run([&] { connection->listFilesAtPath(QStringLiteral("/b/media"), nullptr); }).last(),
                  QStringLiteral("error %1").arg(c.code));
        EXPECT_EQ(m_stub->requests().size(), 1);
        // An empty description in the table means that the message is not checked.
        if (!c.description.isEmpty()) {
            EXPECT_EQ(m_delegate->errors.first().localizedDescription(), c.description);
        }
        // A failed lookup must not mark the location as retrieved, or later requests would rely on
        // a region nobody found. The other case is exempt because the flag was set by hand above.
        EXPECT_FALSE(server->bucketLocationRetrieved() && c.mode == QLatin1String("nosuchbucket"));
    }
}

TEST_F(VLAmazonS3ConnectionTest, ListingsPageThroughLargeBuckets)
{
    startStub(QStringLiteral("manykeys"));
    const auto server = record(QStringLiteral("b"));
    server->setBucketLocationRetrieved(true);
    const auto connection = connect(server);
    EXPECT_EQ(run([&] { connection->listFilesAtPath(QStringLiteral("/b"), nullptr); }).last(), QStringLiteral("list"));
    // The three pages reach the delegate as one list of 2500 files, not page by page.
    EXPECT_EQ(m_delegate->files.size(), 2500);
    EXPECT_EQ(m_delegate->listedPath, QStringLiteral("/b"));
    QStringList queries;
    for (const QJsonObject &request : m_stub->requests())
        queries << request.value(QStringLiteral("query")).toString();
    // The first request has no marker. Each later one names the key after which S3 is to continue,
    // so k0999 and k1999 start the second and third pages.
    EXPECT_EQ(queries, (QStringList{QStringLiteral("delimiter=%2F"), QStringLiteral("delimiter=%2F&marker=k0999"),
                                    QStringLiteral("delimiter=%2F&marker=k1999")}));
}

// Keys that need encoding go up and come back listed under the same names; folders show whether or not
// they have a marker object.
TEST_F(VLAmazonS3ConnectionTest, UploadsFoldersAndListingsRoundTrip)
{
    startStub();
    const auto server = record(QStringLiteral("b"));
    const auto connection = connect(server);
    // 3 << 20 is 3,145,728 bytes. With the 6 bytes of "<rss/>" the delegate must count 3,145,734.
    const QByteArray episode(3 << 20, 'e');
    const QList<VLUploadDictionaryPointer> files{
        VLTest::uploadDictionary(makeLocalFile(QStringLiteral("index.xml"), "<rss/>"), QStringLiteral("/b/index.xml")),
        VLTest::uploadDictionary(makeLocalFile(QStringLiteral("a.mp3"), episode),
                                 QStringLiteral("/b/media/My Show/Épisode 1+2 100%.mp3")),
    };
    const QStringList events = run([&] { EXPECT_TRUE(connection->writeFiles(files, nullptr)); });
    // Events carry the local file name: "sent a.mp3" is the upload stored as "Épisode 1+2
    // 100%.mp3".
    EXPECT_EQ(events, (QStringList{QStringLiteral("open"), QStringLiteral("open"), QStringLiteral("start index.xml"),
                                   QStringLiteral("data"), QStringLiteral("sent index.xml"), QStringLiteral("start a.mp3"),
                                   QStringLiteral("data"), QStringLiteral("sent a.mp3"), QStringLiteral("done")}));
    EXPECT_EQ(m_delegate->bytesProcessed(), quint64(episode.size() + 6));
    const QList<QJsonObject> requests = m_stub->requests();
    ASSERT_EQ(requests.size(), 3);
    // The first request is the location lookup, so the two uploads are requests 1 and 2.
    const QJsonObject &upload = requests[2];
    // The bucket at the start of the server path moves into the host name, and the rest is encoded
    // as UTF-8: a space gives %20, É gives %C3%89, + gives %2B and % gives %25. The slashes
    // between folders stay as they are.
    EXPECT_EQ(upload.value(QStringLiteral("path")).toString(),
              QStringLiteral("/media/My%20Show/%C3%89pisode%201%2B2%20100%25.mp3"));
    EXPECT_EQ(s3RequestHeader(upload, QStringLiteral("content-md5")), QString::fromLatin1(VLAmazonS3Signer::md5Base64(episode)));
    EXPECT_EQ(s3RequestHeader(upload, QStringLiteral("content-type")), QStringLiteral("audio/mpeg"));
    EXPECT_EQ(s3RequestHeader(upload, QStringLiteral("x-amz-acl")), QStringLiteral("public-read"));
    // Signature Version 4 wants the signed header names in alphabetical order. The comma at the
    // end closes the list, so a further signed header after x-amz-date would fail this check.
    EXPECT_TRUE(s3RequestHeader(upload, QStringLiteral("authorization"))
                    .contains(QStringLiteral("SignedHeaders=content-length;content-md5;content-type;host;x-amz-acl;"
                                             "x-amz-content-sha256;x-amz-date,")));
    EXPECT_EQ(s3RequestHeader(requests[1], QStringLiteral("content-type")), QStringLiteral("application/xml"));

    run([&] { connection->listFilesAtPath(QStringLiteral("/b"), nullptr); });
    // No object named "media" was uploaded; the folder appears because a key starts with "media/".
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("file:index.xml"), QStringLiteral("dir:media")}));
    run([&] { connection->listFilesAtPath(QStringLiteral("/b/media/My Show"), nullptr); });
    EXPECT_EQ(listedNames(), QStringList{QStringLiteral("file:Épisode 1+2 100%.mp3")});
    EXPECT_EQ(m_delegate->files.first().value(VLRemoteFile::FileSizeKey).toLongLong(), episode.size());

    // Creating a folder ends with a listing of the new folder, which is why the last event is
    // "list".
    EXPECT_EQ(run([&] { connection->createDirectoryAtPath(QStringLiteral("/b/media/new"), nullptr); }).last(),
              QStringLiteral("list"));
    // The marker object's own key, "media/new/", matches the listing's prefix and must not be
    // reported as a file in the folder.
    EXPECT_TRUE(m_delegate->files.isEmpty());
    EXPECT_EQ(m_delegate->listedPath, QStringLiteral("/b/media/new"));
    // Three requests from the upload and two listings come before these, hence mid(5). The
    // marker's final slash is part of the key's name and is sent as %2F, while the slash between
    // the folders stays plain.
    EXPECT_EQ(requestLines().mid(5), (QStringList{QStringLiteral("PUT b.s3.amazonaws.com/media/new%2F"),
                                                  QStringLiteral("GET b.s3.amazonaws.com/?delimiter=%2F&prefix=media%2Fnew%2F")}));
    run([&] { connection->listFilesAtPath(QStringLiteral("/b/media"), nullptr); });
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("dir:My Show"), QStringLiteral("dir:new")}));
}

// A dot in the bucket name would add another level to the host name, which S3's wildcard
// certificate does not cover. The bucket therefore goes at the start of the path, and the host
// keeps only the region.
TEST_F(VLAmazonS3ConnectionTest, DottedBucketsAreAddressedByPath)
{
    startStub();
    const auto server = record(QStringLiteral("my.site"));
    server->setBucketLocationRetrieved(true);
    // The number and the name describe the same region and are set together, because no lookup is
    // going to fill them in.
    server->setBucketLocation(12);
    server->setBucketLocationString(QStringLiteral("eu-west-1"));
    const auto connection = connect(server);
    // The bucket has to be made on the stub before the file can be uploaded to it and listed.
    run([&] { connection->createBucket(QStringLiteral("my.site"), 12); });
    EXPECT_EQ(run([&] {
                  connection->writeFiles({VLTest::uploadDictionary(makeLocalFile(QStringLiteral("f.txt"), "x"),
                                                                   QStringLiteral("/my.site/f.txt"))},
                                         nullptr);
              }).last(),
              QStringLiteral("done"));
    run([&] { connection->listFilesAtPath(QStringLiteral("/my.site"), nullptr); });
    EXPECT_EQ(listedNames(), QStringList{QStringLiteral("file:f.txt")});
    EXPECT_EQ(requestLines(), (QStringList{QStringLiteral("PUT s3.eu-west-1.amazonaws.com/my.site"),
                                           QStringLiteral("PUT s3.eu-west-1.amazonaws.com/my.site/f.txt"),
                                           QStringLiteral("GET s3.eu-west-1.amazonaws.com/my.site?delimiter=%2F")}));
}

// Two files are queued and the first is refused. The single request shows that the second is not
// tried after the failure.
TEST_F(VLAmazonS3ConnectionTest, RefusedUploadsAreNotCounted)
{
    const struct
    {
        QString mode;
        QString ending;
        // Whether the publish log has to contain "Upload cancelled." It does after the 403, which
        // carries an S3 error, but not after the plain 500.
        bool cancelledInLog;
    } cases[] = {
        {QStringLiteral("upload403"), QStringLiteral("error 10001"), true},
        {QStringLiteral("upload500"), QStringLiteral("error 500"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode.toStdString());
        // Cleared for each case, since the line logged by the first would make the second find a
        // text it expects to be absent.
        VLPublishLogController::sharedLogController().clear();
        startStub(c.mode);
        const auto server = record(QStringLiteral("b"));
        server->setBucketLocationRetrieved(true);
        const auto connection = connect(server);
        const QString local = makeLocalFile(QStringLiteral("a.mp3"), "abc");
        const QStringList events = run([&] {
            connection->writeFiles({VLTest::uploadDictionary(local, QStringLiteral("/b/a.mp3")),
                                    VLTest::uploadDictionary(local, QStringLiteral("/b/b.mp3"))},
                                   nullptr);
        });
        EXPECT_EQ(events.last(), c.ending);
        EXPECT_FALSE(events.contains(QStringLiteral("sent a.mp3")));
        EXPECT_EQ(m_stub->requests().size(), 1);
        EXPECT_EQ(VLPublishLogController::sharedLogController().text().contains(QStringLiteral("Upload cancelled.")),
                  c.cancelledInLog);
    }
    // run() resets the delegate each time, so this is the error of the last case, the 500, which
    // comes from the URL error domain rather than from S3.
    EXPECT_EQ(m_delegate->errors.first().domain(), VLURLError::Domain);
}

TEST_F(VLAmazonS3ConnectionTest, UploadsThatCannotStartAnswerNo)
{
    startStub();
    const auto server = record(QStringLiteral("b"));
    server->setBucketLocationRetrieved(true);
    const auto connection = connect(server);
    VLError error;
    // These calls don't go through run(): they return false and fill in the error, and no ending
    // would ever reach the delegate.
    EXPECT_FALSE(connection->writeFiles({}, &error));
    EXPECT_EQ(error.code(), 10001);
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("There are no files to upload."));
    EXPECT_FALSE(connection->writeFiles({VLTest::uploadDictionary(m_files + QStringLiteral("/gone"), QStringLiteral("/b/x"))},
                                        &error));
    // A file that is not on disk is reported with the system's own error domain, not as an S3
    // error.
    EXPECT_EQ(error.domain(), VLErrorDomain::POSIX);
    // Gives anything queued by mistake time to arrive before the checks that nothing was reported
    // or sent.
    VLTest::spinEventLoop(std::chrono::milliseconds(100));
    EXPECT_TRUE(m_delegate->events.isEmpty());
    EXPECT_TRUE(m_stub->requests().isEmpty());
}

// A cancel while the digest is computed sends nothing; a file cut short while it is sent is one error and
// is not reported as uploaded.
TEST_F(VLAmazonS3ConnectionTest, CancelsAndShrinkingFilesEndWithOneMessage)
{
    startStub();
    const auto server = record(QStringLiteral("b"));
    server->setBucketLocationRetrieved(true);
    const auto connection = connect(server);
    // 48 MiB is large enough for the digest to be still running when cancel() is called directly
    // after writeFiles(), before the event loop turns again.
    const QString large = makeLocalFile(QStringLiteral("large.mp3"), QByteArray(48 << 20, 'l'));
    EXPECT_EQ(run([&] {
                  connection->writeFiles({VLTest::uploadDictionary(large, QStringLiteral("/b/large.mp3"))}, nullptr);
                  connection->cancel();
              }),
              (QStringList{QStringLiteral("open"), QStringLiteral("cancel")}));
    // Leaves time for the digest to finish in the background, so that a request started by its
    // late result would be noticed.
    VLTest::spinEventLoop(std::chrono::milliseconds(500));
    EXPECT_TRUE(m_stub->requests().isEmpty());
    EXPECT_TRUE(VLPublishLogController::sharedLogController().text().contains(QStringLiteral("Upload cancelled.")));

    // Cut short once the request has been built for the whole file, before any of it is read for sending.
    m_delegate = std::make_shared<VLShrinkingFileDelegate>();
    // The connection still holds the delegate it got in connect(), so the replacement has to be
    // handed to it. Using the same connection also shows that it can upload again after a cancel.
    connection->setDelegate(m_delegate);
    const QStringList events = run([&] {
        connection->writeFiles({VLTest::uploadDictionary(large, QStringLiteral("/b/large.mp3"))}, nullptr);
    });
    // Only the start is compared, because the code depends on how the broken transfer is noticed.
    EXPECT_TRUE(events.last().startsWith(QStringLiteral("error"))) << events.join(u',').toStdString();
    EXPECT_FALSE(events.contains(QStringLiteral("sent large.mp3")));
    EXPECT_EQ(m_delegate->errors.size(), 1);
}

// The digest of a large file is read away from the windows; the debug log shows the signing steps but
// neither the secret nor the signature.
TEST_F(VLAmazonS3ConnectionTest, TheContentMD5PassRunsOffTheMainThreadAndDebugLogsKeepSecrets)
{
    startStub();
    const auto server = record(QStringLiteral("b"));
    server->setBucketLocationRetrieved(true);
    // The setting is on just while the connection is constructed, which must therefore be when it
    // is read. It is removed at once so that connections made by later tests don't inherit it.
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("ServerDebug"));
    const auto connection = connect(server);
    VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("ServerDebug"));
    std::mutex mutex;
    QList<QThread *> passThreads;
    QStringList lines;
    // The observer can be called on the thread that computes the digest, so the mutex guards both
    // lists. Taking currentThread() here works only because observers run on the thread that
    // writes the log line.
    const int token = VLLog::addObserver([&](const QString &line) {
        std::lock_guard lock(mutex);
        lines << line;
        if (line.contains(QStringLiteral("Content-MD5 of ")))
            passThreads << QThread::currentThread();
    });
    const QString local = makeLocalFile(QStringLiteral("x.bin"), QByteArray(1 << 20, 'x'));
    EXPECT_EQ(run([&] { connection->writeFiles({VLTest::uploadDictionary(local, QStringLiteral("/b/x.bin"))}, nullptr); })
                  .last(),
              QStringLiteral("done"));
    // The observer refers to local variables, so it is removed before they go out of scope and
    // ahead of the ASSERT checks, which can leave the test early.
    VLLog::removeObserver(token);
    std::lock_guard lock(mutex);
    // One file means one digest pass; a second would read the whole file again.
    ASSERT_EQ(passThreads.size(), 1);
    EXPECT_NE(passThreads.first(), QCoreApplication::instance()->thread());
    const QString debugLog = lines.join(u'\n');
    EXPECT_TRUE(debugLog.contains(QStringLiteral("Canonical request: PUT\n/x.bin\n")));
    EXPECT_TRUE(debugLog.contains(QStringLiteral("Signature=<redacted>")));
    EXPECT_FALSE(debugLog.contains(StubSecret));
    // Takes the real signature from the header the stub received, that is, everything after
    // "Signature=".
    const QString signature =
        s3RequestHeader(m_stub->requests().last(), QStringLiteral("authorization")).section(QStringLiteral("Signature="), 1);
    // An HMAC-SHA256 is 32 bytes, hence 64 hex digits. The check makes sure a whole signature was
    // found, so that searching the log for it means something.
    ASSERT_EQ(signature.size(), 64);
    EXPECT_FALSE(debugLog.contains(signature));
}

} // namespace
