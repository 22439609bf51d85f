#include "VLRecordingDelegate.h"
#include "VLS3DefaultRequestOrigin.h"
#include "VLS3rverServer.h"
#include "VLTestSupport.h"

#include "publishing/VLPublishLogController.h"
#include "servers/VLAmazonS3Connection.h"
#include "servers/VLAmazonS3Server.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// The same connection against s3rver, a server written apart from ours: addressing by host and by path,
// bucket creation bodies, folder markers and listings of what was uploaded.
class VLAmazonS3InteropTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = new VLS3rverServer({QStringLiteral("b"), QStringLiteral("plain"), QStringLiteral("my.site")});
        QString problem;
        if (!s_server->start(&problem))
            s_problem = problem;
    }

    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_problem.isEmpty()) << s_problem.toStdString();
        VLPublishLogController::sharedLogController().clear();
        m_files = VLTest::makeTemporaryFolder();
    }

    void TearDown() override
    {
        if (HasFailure())
            std::cerr << s_server->output().toStdString() << "--- publish log\n"
                      << VLPublishLogController::sharedLogController().text().toStdString();
    }

    std::shared_ptr<VLAmazonS3Connection> connect(const QString &bucket)
    {
        auto record = VLLibraryObject::create<VLAmazonS3Server>();
        record->setSavePassword(false);
        record->setBucket(bucket);
        record->setUserName(QStringLiteral("S3RVER"));
        record->setPassword(QStringLiteral("S3RVER"));
        auto connection = std::dynamic_pointer_cast<VLAmazonS3Connection>(VLServerConnection::initWithServer(record));
        EXPECT_TRUE(connection);
        if (connection)
            connection->setDelegate(m_delegate);
        return connection;
    }

    QString run(const std::function<void()> &start)
    {
        m_delegate->reset();
        start();
        EXPECT_TRUE(m_delegate->waitForEnd());
        EXPECT_EQ(m_delegate->endings, 1);
        return m_delegate->events.isEmpty() ? QString() : m_delegate->events.last();
    }

    QStringList listed(const std::shared_ptr<VLAmazonS3Connection> &connection, const QString &path)
    {
        EXPECT_EQ(run([&] { connection->listFilesAtPath(path, nullptr); }), QStringLiteral("list"));
        QStringList names;
        for (const QVariantMap &entry : m_delegate->files)
            names << (entry.value(VLRemoteFile::FileTypeKey) == VLRemoteFile::FileTypeDirectory ? QStringLiteral("dir:")
                                                                                                : QStringLiteral("file:")) +
                         entry.value(VLRemoteFile::FilenameKey).toString();
        names.sort();
        return names;
    }

    QStringList bucketNames(const std::shared_ptr<VLAmazonS3Connection> &connection)
    {
        EXPECT_EQ(run([&] { connection->getBuckets(); }), QStringLiteral("buckets"));
        QStringList names;
        for (const QVariantMap &bucket : m_delegate->buckets)
            names << bucket.value(QStringLiteral("name")).toString();
        return names;
    }

    VLUploadDictionaryPointer upload(const QString &name, const QByteArray &contents, const QString &serverPath) const
    {
        QFile file(m_files + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
        return VLTest::uploadDictionary(file.fileName(), serverPath);
    }

    static inline VLS3rverServer *s_server = nullptr;
    static inline QString s_problem;
    // The connections are made as the program makes them, and sent to s3rver.
    VLS3DefaultRequestOrigin m_origin{s_server->origin()};
    std::shared_ptr<VLRecordingDelegate> m_delegate = std::make_shared<VLRecordingDelegate>();
    QString m_files;
};

TEST_F(VLAmazonS3InteropTest, ARecordWithoutABucketListsAndCreatesBuckets)
{
    const auto connection = connect({});
    EXPECT_EQ(bucketNames(connection),
              (QStringList{QStringLiteral("b"), QStringLiteral("my.site"), QStringLiteral("plain")}));
    EXPECT_EQ(run([&] { connection->createBucket(QStringLiteral("first"), 0); }), QStringLiteral("created first"));
    EXPECT_EQ(run([&] { connection->createBucket(QStringLiteral("europe"), 12); }), QStringLiteral("created europe"));
    const QStringList names = bucketNames(connection);
    EXPECT_TRUE(names.contains(QStringLiteral("first")) && names.contains(QStringLiteral("europe")))
        << names.join(u',').toStdString();
}

TEST_F(VLAmazonS3InteropTest, UploadedFilesAndFoldersAreListedWithOrWithoutMarkers)
{
    const auto connection = connect(QStringLiteral("b"));
    EXPECT_EQ(run([&] { connection->createDirectoryAtPath(QStringLiteral("/b/media"), nullptr); }),
              QStringLiteral("list"));
    const QByteArray episode(1 << 20, 'a');
    run([&] {
        EXPECT_TRUE(connection->writeFiles({upload(QStringLiteral("index.xml"), "<rss/>", QStringLiteral("/b/index.xml")),
                                            upload(QStringLiteral("a.mp3"), episode, QStringLiteral("/b/media/a b+c.mp3"))},
                                           nullptr));
    });
    EXPECT_EQ(m_delegate->events, (QStringList{QStringLiteral("open"), QStringLiteral("start index.xml"),
                                               QStringLiteral("data"), QStringLiteral("sent index.xml"),
                                               QStringLiteral("start a.mp3"), QStringLiteral("data"),
                                               QStringLiteral("sent a.mp3"), QStringLiteral("done")}));
    EXPECT_EQ(listed(connection, QStringLiteral("/b")),
              (QStringList{QStringLiteral("dir:media"), QStringLiteral("file:index.xml")}));
    EXPECT_EQ(listed(connection, QStringLiteral("/b/media")), QStringList{QStringLiteral("file:a b+c.mp3")});
    EXPECT_EQ(run([&] { connection->createDirectoryAtPath(QStringLiteral("/b/media/new"), nullptr); }),
              QStringLiteral("list"));
    EXPECT_EQ(m_delegate->listedPath, QStringLiteral("/b/media/new"));
    // Folders are empty objects named with a final "/".
    for (const QString &marker : {QStringLiteral("media/"), QStringLiteral("media/new/")})
        EXPECT_EQ(s_server->objectETag(QStringLiteral("b"), marker), "d41d8cd98f00b204e9800998ecf8427e")
            << marker.toStdString();
    EXPECT_EQ(listed(connection, QStringLiteral("/b/media")),
              (QStringList{QStringLiteral("dir:new"), QStringLiteral("file:a b+c.mp3")}));

    // A folder that only deeper keys make, as many tools leave them.
    const auto plain = connect(QStringLiteral("plain"));
    run([&] { plain->writeFiles({upload(QStringLiteral("deep.mp3"), "deep", QStringLiteral("/plain/media/deep.mp3"))}, nullptr); });
    EXPECT_EQ(listed(plain, QStringLiteral("/plain")), QStringList{QStringLiteral("dir:media")});
    EXPECT_EQ(listed(plain, QStringLiteral("/plain/media")), QStringList{QStringLiteral("file:deep.mp3")});
}

TEST_F(VLAmazonS3InteropTest, ADottedBucketIsReachedByPath)
{
    const auto connection = connect(QStringLiteral("my.site"));
    EXPECT_EQ(run([&] {
                  connection->writeFiles({upload(QStringLiteral("feed.xml"), "<rss/>", QStringLiteral("/my.site/feed.xml"))},
                                         nullptr);
              }),
              QStringLiteral("done"));
    EXPECT_EQ(listed(connection, QStringLiteral("/my.site")), QStringList{QStringLiteral("file:feed.xml")});
    EXPECT_TRUE(VLPublishLogController::sharedLogController().text().contains(
        QStringLiteral("PUT https://s3.amazonaws.com/my.site/feed.xml")));
}

} // namespace
