/*
 * Runs publish jobs against vsftpd, OpenSSH, s3rver and a local folder, and checks the files that
 * arrive, the notifications and the marks and dates left on the upload records. The fixture gives
 * each test a library feed and a fresh site folder on the vsftpd server its suite shares. run()
 * observes one job, queues it and waits for it; tests that must act in between call observeJob()
 * and runObserved() themselves. The collecting tests mostly stop before a transfer and look at the
 * job's file list, where the feed file comes last.
 */
#include "../model/VLLibraryTestFixture.h"
#include "VLS3DefaultRequestOrigin.h"
#include "VLS3rverServer.h"
#include "VLSshdServer.h"
#include "VLVsftpdSuite.h"

#include "feedxml/VLFeedXMLWriter.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLOperationQueue.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/VLFeedImageUpload.h"
#include "publishing/VLMediaThumbnailImageUpload.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"
#include "publishing/VLPublishLogController.h"
#include "publishing/VLPublishingErrors.h"
#include "publishing/VLTemporaryUploadFiles.h"
#include "publishing/VLiTunesImageUpload.h"
#include "servers/VLAmazonS3Server.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"
#include "servers/VLSSHKnownHosts.h"

#include <QImage>

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <QUuid>

#include <mutex>

#include <pwd.h>
#include <unistd.h>

namespace {

// Built on use: the names are globals of another file, not yet made while this file's are.
QStringList allNotifications()
{
    return {
        VLPublishJobWillStartNotification,
        VLPublishJobDidStartNotification,
        VLPublishJobWillStartUploadingFileNotitication,
        VLPublishJobDidUpdateProgressNotification,
        VLPublishJobDidFinishUploadingFileNotitication,
        VLPublishJobDidEndNotification,
        VLPublishJobDidEncounterErrorNotification,
        VLPublishJobWillCancelNotification,
        VLPublishJobDidCancelNotification,
    };
}

QByteArray bytesOfSize(qint64 size, char fill)
{
    return QByteArray(size, fill);
}

// A picture of one colour, in the format its extension names.
QString makePicture(const QString &path, int width, int height, QColor colour = Qt::red)
{
    // Callers pass paths in folders that do not exist yet, such as "red/cover.jpg" below the
    // test's file folder.
    QDir().mkpath(QFileInfo(path).path());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}

// The vsftpd suite is wrapped around the library fixture, so the tests have both s_ftp and a
// library. Tests for other servers put their own record in place of the one SetUp() gives the
// feed.
class VLPublishJobTests : public VLVsftpdSuite<VLLibraryTestFixture>
{
protected:
    static void SetUpTestSuite()
    {
        VLFeedItem::registerArchivedClasses();
        VLVsftpdSuite::SetUpTestSuite();
    }

    void SetUp() override
    {
        requireServer();
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_feed = placedFeed(*makeFolder(*m_library, QStringLiteral("Shows")), QStringLiteral("show.xml"),
                            MinimalChannelFile);
        // A folder name of its own for each test keeps files left on the shared server from being
        // mistaken for new uploads.
        m_site = QStringLiteral("/incoming/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        makeSiteFolders(*s_ftp);
        m_server = ftpRecord(QStringLiteral("Studio"), *s_ftp);
        m_library->insertObjectInServersAtIndex(m_server, 0);
        m_feed->feedAttributes()->setServer(m_server);
        m_feed->feedAttributes()->setServerFilename(QStringLiteral("show.xml"));
        m_files = VLTest::makeTemporaryFolder();
        undoManager().removeAllActions();
    }

    void TearDown() override
    {
        m_queue.waitUntilAllOperationsAreFinished();
        // These settings live in the process-wide user defaults. They are removed after the queue
        // has drained, when no job can still be reading them, and would otherwise change the
        // artwork of later tests.
        for (const QString &key : {VLiTunesImageUpload::AutoResizePodcastArtworkKey,
                                   VLiTunesImageUpload::PodcastArtworkDimensionKey,
                                   VLiTunesImageUpload::PodcastDefaultImageSizeModeKey})
            VLUserDefaults::standardUserDefaults().removeObjectForKey(key);
        VLLibraryTestFixture::TearDown();
    }

    // The connections go into existing folders only; vsftpd serves this process's files, so the test makes
    // them directly, writable by the anonymous account.
    void makeSiteFolders(const VLVsftpdServer &server) const
    {
        // The empty name stands for the site folder itself; the other two are the default folders
        // that ftpRecord() enters.
        for (const QString &folder : {QString(), QStringLiteral("media"), QStringLiteral("images")}) {
            const QString path = onServer(folder, server);
            QDir().mkpath(path);
            // The anonymous account is neither owner nor in the group that counts here, so it is
            // the rights for others that let it write.
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
        }
    }

    // The record is not put into the library; a test that needs it there inserts it. Records made
    // for the same server lead to the same site and differ in name alone, which lets a test tell
    // through which of them a file was sent.
    std::shared_ptr<VLFTPServer> ftpRecord(const QString &name, const VLVsftpdServer &server) const
    {
        auto record = VLFTPServer::FTPServer();
        record->setSavePassword(false);
        record->setName(name);
        record->setAddress(QStringLiteral("127.0.0.1"));
        record->setPort(server.port());
        record->setUserName(QStringLiteral("anonymous"));
        record->setPassword(QStringLiteral("publisher@example.com"));
        record->setUsePassiveMode(true);
        record->setUseEPSV(true);
        record->setPath(m_site);
        record->setDefaultEnclosuresPath(QStringLiteral("media"));
        record->setDefaultImagesPath(QStringLiteral("images"));
        record->setWebAddress(QUrl(QStringLiteral("https://cdn.example.com/")));
        return record;
    }

    QString makeFile(const QString &name, const QByteArray &contents, const QString &folder = {}) const
    {
        // Without a folder the file lands in m_files, the temporary folder made for this test.
        const QString path = (folder.isEmpty() ? m_files : folder) + u'/' + name;
        writeFile(path, contents);
        return path;
    }

    // An item at the end of the feed dated the given seconds from now (none: undated), with a marked
    // enclosure for the file.
    std::shared_ptr<VLFeedItem> addItem(const QString &guid, std::optional<qint64> secondsFromNow,
                                        const QString &enclosurePath = {})
    {
        auto item = VLFeedItem::initWithFeed(m_feed);
        item->setGuid(guid);
        // Without a value the publication date is left unset, which is different from a date of
        // now (0 seconds).
        if (secondsFromNow)
            item->setPubDate(QDateTime::currentDateTimeUtc().addSecs(*secondsFromNow));
        m_feed->insertObjectInItemsAtIndex(item, m_feed->items().size());
        if (!enclosurePath.isEmpty())
            item->itemAttributes()->setEnclosureUpload(
                VLEnclosureUpload::enclosureUploadForItem(item, QUrl::fromLocalFile(enclosurePath)));
        undoManager().removeAllActions();
        return item;
    }

    static std::shared_ptr<VLEnclosureUpload> enclosureOf(const VLFeedItem &item)
    {
        return item.itemAttributes()->enclosureUpload();
    }

    // Runs the job on the serial queue and waits until it has finished, recording its notifications as
    // "name" or "name file" (the file name the notification carries), and whether the job had already
    // given back its place in the queue when each was posted.
    bool run(const std::shared_ptr<VLPublishJob> &job,
             std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        // Observing comes before queueing, so the job's first notification cannot be missed.
        observeJob(job);
        return runObserved(job, timeout);
    }

    void observeJob(const std::shared_ptr<VLPublishJob> &job)
    {
        for (const QString &name : allNotifications())
            observe(name, [this, job](const VLNotification &notification) {
                // Lets through the events of this job alone. When a test runs a second job, the
                // handlers of the first would otherwise record its notifications a second time.
                if (notification.object != job.get())
                    return;
                m_userInfos.append(notification.userInfo);
                // Tells the two kinds of failure apart: an error met while connected is posted by
                // a job that still holds its place, a failed load by one that has finished.
                m_finishedWhenPosted.append(job->isFinished());
                const QString file = notification.userInfo.value(VLPublishJobFilename).toString();
                m_events.append(file.isEmpty() ? notification.name : notification.name + u' ' + file);
            });
    }

    // Kept apart from observeJob() so that a test can cancel the job or add observers of its own
    // before it is queued.
    bool runObserved(const std::shared_ptr<VLPublishJob> &job,
                     std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        job->addToQueue(m_queue);
        const bool finished = VLTest::waitUntil([&] { return job->isFinished(); }, timeout);
        // The upload records are written on the manager's queue. Waiting for it lets
        // storedEnclosure() read the final state from disk.
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        return finished;
    }

    // The events without the progress reports, which depend on how the transfer is cut up.
    QStringList eventsWithoutProgress() const
    {
        // Works on a copy, so m_events keeps the progress entries and its match with m_userInfos.
        QStringList events = m_events;
        events.removeAll(VLPublishJobDidUpdateProgressNotification);
        return events;
    }

    QString onServer(const QString &path, const VLVsftpdServer &server = *s_ftp) const
    {
        return server.rootFolder() + m_site + u'/' + path;
    }

    // The log goes on growing through the tests, so callers compare the count before and after a
    // job. The difference is the number of connections that wrote a header.
    static int logHeaders()
    {
        return VLPublishLogController::sharedLogController().text().count(QStringLiteral("Port: "));
    }

    static QJsonObject storedEnclosure(const VLFeedItem &item)
    {
        // Read through Python rather than with the program's own reader, so an error shared by its
        // writer and reader would not go unnoticed.
        return VLTest::readPropertyListWithPython(item.itemAttributes()->libraryFileURL().toLocalFile())
            .value(QStringLiteral("enclosureUpload"))
            .toObject();
    }

    // The item's enclosure is unmarked and dated within the run, in memory and in its record as stored.
    static void expectEnclosureStampedSince(const VLFeedItem &item, const QDateTime &started)
    {
        EXPECT_FALSE(enclosureOf(item)->uploadNextTime());
        const QJsonObject stored = storedEnclosure(item);
        // The default of 1 makes a missing key fail the check, just like a mark that is still set.
        EXPECT_EQ(stored.value("uploadNextTime").toInt(1), 0);
        // plistlib gives the date as "yyyy-MM-dd HH:mm:ss[.ffffff]" in UTC.
        QDateTime uploaded = QDateTime::fromString(stored.value("dateLastUploaded").toString().left(19),
                                                   QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The parsed text has no time zone and would count as local time. This declares it to be
        // UTC without shifting the hours.
        uploaded.setTimeSpec(Qt::UTC);
        // Cutting the text to 19 characters drops the fraction, so 12:00:05.7 is read as 12:00:05.
        // Callers therefore pass a start time set back by one second.
        EXPECT_TRUE(uploaded >= started && uploaded <= QDateTime::currentDateTimeUtc())
            << stored.value("dateLastUploaded").toString().toStdString();
    }

    VLOperationQueue m_queue{1};
    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFeed> m_feed;
    std::shared_ptr<VLFTPServer> m_server;
    QString m_site;
    QString m_files;
    QStringList m_events;
    QList<QVariantMap> m_userInfos;
    QList<bool> m_finishedWhenPosted;
};

} // namespace

// --- End to end

TEST_F(VLPublishJobTests, PublishesMarkedEnclosuresAndTheFeedFileThenStampsAndCleansUp)
{
    // One enclosure sits in the system's temporary folder: being there does not make it ours to delete.
    const QString systemTemporary =
        QDir::tempPath() + QStringLiteral("/velmor-job-") + QUuid::createUuid().toString(QUuid::Id128);
    QDir().mkpath(systemTemporary);
    // 307200 and 20480 bytes with different fill characters, so a mix-up of the two files would
    // show in content as well as in size.
    const QByteArray first = bytesOfSize(300 * 1024, 'a');
    const QByteArray second = bytesOfSize(20 * 1024, 'b');
    const auto item1 = addItem(QStringLiteral("one"), -3600, makeFile(QStringLiteral("one.mp3"), first));
    const auto item2 =
        addItem(QStringLiteral("two"), -7200, makeFile(QStringLiteral("two.mp3"), second, systemTemporary));
    const int headersBefore = logHeaders();
    // Set back by a second because the stored date is compared without its fraction.
    const QDateTime started = QDateTime::currentDateTimeUtc().addSecs(-1);

    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    ASSERT_TRUE(run(job));
    ASSERT_FALSE(job->isError()) << job->error().toString().toStdString();

    // Files go up in item order with the feed file last. That file has no finish notification of
    // its own: the end of the job takes its place.
    EXPECT_EQ(eventsWithoutProgress().join(u'\n').toStdString(),
              (QStringList{VLPublishJobWillStartNotification, VLPublishJobDidStartNotification,
                           VLPublishJobWillStartUploadingFileNotitication + QStringLiteral(" one.mp3"),
                           VLPublishJobDidFinishUploadingFileNotitication + QStringLiteral(" one.mp3"),
                           VLPublishJobWillStartUploadingFileNotitication + QStringLiteral(" two.mp3"),
                           VLPublishJobDidFinishUploadingFileNotitication + QStringLiteral(" two.mp3"),
                           VLPublishJobWillStartUploadingFileNotitication + QStringLiteral(" show.xml"),
                           VLPublishJobDidEndNotification})
                  .join(u'\n')
                  .toStdString());
    // The feed's first publish gives it its address.
    EXPECT_TRUE(m_userInfos.last().value(VLPublishJobFeedURLChange).toBool());
    // There was no earlier address, so the change is reported without an old one.
    EXPECT_FALSE(m_userInfos.last().contains(VLPublishJobFeedOldURL));
    EXPECT_FALSE(job->isError());
    // No script, ping or announcement follows the upload here, so its status remains.
    EXPECT_EQ(job->status(), VLPublishJob::VLPublishJobStatusUploading);
    EXPECT_FALSE(job->startDate().isValid());
    EXPECT_EQ(job->numFilesWritten(), 3u);
    EXPECT_EQ(job->numFilesToWrite(), 3u);
    EXPECT_EQ(job->bytesWritten(), job->bytesToWrite());
    // The total is 327680 bytes for the enclosures plus the size of the feed file as it arrived.
    EXPECT_EQ(job->bytesToWrite(),
              first.size() + second.size() + QFileInfo(onServer(QStringLiteral("show.xml"))).size());

    EXPECT_EQ(fileBytes(onServer(QStringLiteral("media/one.mp3"))), first);
    EXPECT_EQ(fileBytes(onServer(QStringLiteral("media/two.mp3"))), second);
    EXPECT_TRUE(fileBytes(onServer(QStringLiteral("show.xml"))).contains("<title>Show</title>"));

    for (const auto &item : {item1, item2})
        expectEnclosureStampedSince(*item, started);
    // The job deletes the feed file it wrote itself, while both enclosure sources stay, including
    // the one in the system's temporary folder.
    EXPECT_FALSE(QFileInfo::exists(job->feedUploadDictionary()->localFilename));
    EXPECT_TRUE(QFileInfo::exists(enclosureOf(*item1)->localFilename()));
    EXPECT_TRUE(QFileInfo::exists(enclosureOf(*item2)->localFilename()));
    // All three files share a server record, so one connection and one log header serve them.
    EXPECT_EQ(logHeaders(), headersBefore + 1);
    // This folder lies outside the fixture's temporary folders, so the test removes it itself.
    QDir(systemTemporary).removeRecursively();
}

TEST_F(VLPublishJobTests, PublishesOverSFTPToOpenSSH)
{
    VLSshdServer sshd;
    QString problem;
    if (!sshd.start(&problem))
        GTEST_SKIP() << problem.toStdString();
    // The server's key is entered as known before the job connects. The bracketed form with a port
    // is how OpenSSH's known_hosts names a host on a port other than 22.
    QDir().mkpath(QFileInfo(VLSSHKnownHosts::defaultPath()).path());
    writeFile(VLSSHKnownHosts::defaultPath(),
              "[127.0.0.1]:" + QByteArray::number(sshd.port()) + ' ' + sshd.hostPublicKeyLine() + '\n');
    // The login account writes the site; its folders exist, as on a real server.
    const QString site = sshd.userFolder() + QStringLiteral("/site");
    // The login account's user and group IDs are needed for chown(), which must run with the
    // rights to give folders to another user.
    const passwd *account = ::getpwnam(VLSshdServer::userName().toUtf8().constData());
    ASSERT_TRUE(account);
    for (const QString &folder : {site, site + QStringLiteral("/media")}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), account->pw_uid, account->pw_gid), 0);
    }
    auto record = VLFTPServer::SFTPServer();
    record->setSavePassword(false);
    record->setName(QStringLiteral("Secure"));
    record->setAddress(QStringLiteral("127.0.0.1"));
    record->setPort(sshd.port());
    record->setUserName(VLSshdServer::userName());
    record->setPassword(VLSshdServer::password());
    record->setPath(site);
    record->setDefaultEnclosuresPath(QStringLiteral("media"));
    m_library->insertObjectInServersAtIndex(record, 0);
    // Replaces the vsftpd record from SetUp(). The enclosure has no server of its own and follows
    // the feed's.
    m_feed->feedAttributes()->setServer(record);
    const QByteArray episode = bytesOfSize(200 * 1024, 'e');
    addItem(QStringLiteral("one"), -3600, makeFile(QStringLiteral("one.mp3"), episode));

    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    ASSERT_TRUE(run(job));
    ASSERT_FALSE(job->isError()) << job->error().toString().toStdString() << sshd.logs().toStdString();
    // The enclosure and the feed file.
    EXPECT_EQ(job->numFilesWritten(), 2u);
    EXPECT_EQ(fileBytes(site + QStringLiteral("/media/one.mp3")), episode);
    EXPECT_TRUE(fileBytes(site + QStringLiteral("/show.xml")).contains("<title>Show</title>"));
}

// The job's own connection, as the program makes it, against s3rver: an enclosure, then the feed file, each
// a publicly readable object stored whole, signed without the secret ever reaching a log.
TEST_F(VLPublishJobTests, PublishesToS3rverFileByFileAsPubliclyReadableObjects)
{
    VLS3rverServer s3rver({QStringLiteral("site")});
    QString problem;
    ASSERT_TRUE(s3rver.start(&problem)) << problem.toStdString();
    // Held for the rest of the test. The log goes on naming the Amazon host although the objects
    // end up in s3rver.
    const VLS3DefaultRequestOrigin origin(s3rver.origin());
    auto record = VLLibraryObject::create<VLAmazonS3Server>();
    record->setSavePassword(false);
    record->setName(QStringLiteral("Bucket"));
    record->setBucket(QStringLiteral("site"));
    record->setDefaultEnclosuresPath(QStringLiteral("media"));
    record->setUserName(QStringLiteral("S3RVER"));
    // s3rver knows the key ID and checks no signature: any secret signs, one no log may show.
    const QString secret = QStringLiteral("secret-") + QUuid::createUuid().toString(QUuid::Id128);
    record->setPassword(secret);
    m_library->insertObjectInServersAtIndex(record, 0);
    m_feed->feedAttributes()->setServer(record);
    const QByteArray episode = bytesOfSize(300 * 1024, 'e');
    const auto item = addItem(QStringLiteral("one"), -3600, makeFile(QStringLiteral("one.mp3"), episode));

    // The feed file the job writes is its own temporary file, gone once sent: read while it goes up.
    QByteArray feedFile;
    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    // Keeps a copy of the feed file while it still exists, for the digest comparison further down.
    observe(VLPublishJobWillStartUploadingFileNotitication, [&](const VLNotification &notification) {
        if (notification.object == job.get() &&
            notification.userInfo.value(VLPublishJobFilename) == QStringLiteral("show.xml"))
            feedFile = fileBytes(job->feedUploadDictionary()->localFilename);
    });
    // Log lines may be delivered from the thread the job runs on, so the list is locked for
    // writing here and again for reading below.
    std::mutex mutex;
    QStringList debugLines;
    const int token = VLLog::addObserver([&](const QString &line) {
        std::lock_guard lock(mutex);
        debugLines << line;
    });
    // Brings the request headers into the debug log, where the access setting of the uploads is
    // looked up.
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("ServerDebug"));
    const QDateTime started = QDateTime::currentDateTimeUtc().addSecs(-1);
    const bool finished = run(job);
    // The setting and the log observer are removed before the first assertion that can leave the
    // test. The observer refers to local variables, and both would otherwise outlast it.
    VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("ServerDebug"));
    VLLog::removeObserver(token);
    const QString publishLog = VLPublishLogController::sharedLogController().text();
    ASSERT_TRUE(finished);
    ASSERT_FALSE(job->isError()) << job->error().toString().toStdString() << publishLog.toStdString()
                                 << s3rver.output().toStdString();

    // One start for the whole job, although the connection opens for every request; file after file.
    EXPECT_EQ(eventsWithoutProgress().join(u'\n').toStdString(),
              (QStringList{VLPublishJobWillStartNotification, VLPublishJobDidStartNotification,
                           VLPublishJobWillStartUploadingFileNotitication + QStringLiteral(" one.mp3"),
                           VLPublishJobDidFinishUploadingFileNotitication + QStringLiteral(" one.mp3"),
                           VLPublishJobWillStartUploadingFileNotitication + QStringLiteral(" show.xml"),
                           VLPublishJobDidEndNotification})
                  .join(u'\n')
                  .toStdString());
    // The bucket name "site" is part of the host and the folder part of the path. The positions in
    // the log show that the enclosure is sent before the feed file.
    const qsizetype episodePut = publishLog.indexOf(QStringLiteral("PUT https://site.s3.amazonaws.com/media/one.mp3"));
    const qsizetype feedPut = publishLog.indexOf(QStringLiteral("PUT https://site.s3.amazonaws.com/show.xml"));
    EXPECT_TRUE(episodePut >= 0 && feedPut > episodePut) << publishLog.toStdString();
    EXPECT_EQ(job->numFilesWritten(), 2u);
    EXPECT_EQ(job->bytesWritten(), job->bytesToWrite());

    // What s3rver stored is what was sent, as its digest of the bodies shows.
    ASSERT_TRUE(feedFile.contains("<title>Show</title>"));
    // For an object stored in one piece the ETag is the MD5 of its body, so equal digests mean
    // equal content.
    EXPECT_EQ(s3rver.objectETag(QStringLiteral("site"), QStringLiteral("media/one.mp3")),
              QCryptographicHash::hash(episode, QCryptographicHash::Md5).toHex());
    EXPECT_EQ(s3rver.objectETag(QStringLiteral("site"), QStringLiteral("show.xml")),
              QCryptographicHash::hash(feedFile, QCryptographicHash::Md5).toHex());

    expectEnclosureStampedSince(*item, started);
    // The feed file has an upload record too, which is unmarked and dated in the same way as an
    // enclosure.
    EXPECT_FALSE(job->feedUpload()->uploadNextTime());
    EXPECT_TRUE(job->feedUpload()->dateLastUploaded() >= started &&
                job->feedUpload()->dateLastUploaded() <= QDateTime::currentDateTimeUtc());
    EXPECT_FALSE(QFileInfo::exists(job->feedUploadDictionary()->localFilename));

    std::lock_guard lock(mutex);
    QStringList uploadHeaders;
    for (const QString &line : std::as_const(debugLines))
        if (line.startsWith(QStringLiteral("Headers: ")))
            uploadHeaders << line;
    // One header line for each upload: the enclosure and the feed file.
    ASSERT_EQ(uploadHeaders.size(), 2) << debugLines.join(u'\n').toStdString();
    for (const QString &headers : uploadHeaders)
        EXPECT_TRUE(headers.contains(QStringLiteral("x-amz-acl: public-read"))) << headers.toStdString();
    EXPECT_FALSE(publishLog.contains(secret));
    EXPECT_FALSE(debugLines.join(u'\n').contains(secret));
}

TEST_F(VLPublishJobTests, ADropInsideTheSecondFileFailsOnceAndKeepsTheRestMarked)
{
    VLVsftpdServer limited(VLVsftpdServer::Security::Plain);
    // The limit is 262144 bytes. The five bytes of one.mp3 pass, while the 4194304 bytes of
    // two.mp3 break off on the way.
    limited.setFileSizeLimit(256 * 1024);
    QString problem;
    ASSERT_TRUE(limited.start(&problem)) << problem.toStdString();
    // This server has a root folder of its own, so the site folders made in SetUp() do not exist
    // there.
    makeSiteFolders(limited);
    m_server->setPort(limited.port());

    const auto item1 = addItem(QStringLiteral("one"), -3600, makeFile(QStringLiteral("one.mp3"), "small"));
    const auto item2 = addItem(QStringLiteral("two"), -7200,
                               makeFile(QStringLiteral("two.mp3"), bytesOfSize(4 * 1024 * 1024, 'b')));
    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    ASSERT_TRUE(run(job));

    // A dropped transfer could be noticed in more than one place, yet the failure must be reported
    // once.
    EXPECT_EQ(m_events.count(VLPublishJobDidEncounterErrorNotification), 1)
        << m_events.join(u'\n').toStdString();
    // A failed job ends with its error alone. Neither the normal end nor a cancel may follow or
    // precede it.
    for (const QString &ending : {VLPublishJobDidEndNotification, VLPublishJobWillCancelNotification,
                                  VLPublishJobDidCancelNotification})
        EXPECT_FALSE(m_events.contains(ending)) << ending.toStdString();
    EXPECT_EQ(m_userInfos.last().value(VLPublishJobErrorServerName).toString(), QStringLiteral("Studio"));
    EXPECT_FALSE(m_finishedWhenPosted.last()) << "observers see a job that still holds its place";
    const auto error = m_userInfos.last().value(VLPublishJobError).value<VLError>();
    EXPECT_EQ(error.code(), VLPublishingErrorConnectionFailed);
    EXPECT_FALSE(error.localizedDescription().isEmpty());
    EXPECT_EQ(job->error(), error);
    EXPECT_EQ(job->status(), VLPublishJob::VLPublishJobStatusError);
    EXPECT_TRUE(job->isError());
    EXPECT_FALSE(job->startDate().isValid());

    // The first file had arrived and is stamped. The second keeps its mark, and so does the feed
    // file, which was still waiting behind it.
    EXPECT_FALSE(enclosureOf(*item1)->uploadNextTime());
    EXPECT_TRUE(enclosureOf(*item1)->dateLastUploaded().isValid());
    EXPECT_TRUE(enclosureOf(*item2)->uploadNextTime());
    EXPECT_FALSE(enclosureOf(*item2)->dateLastUploaded().isValid());
    EXPECT_TRUE(job->feedUpload()->uploadNextTime());
    EXPECT_FALSE(job->feedUpload()->dateLastUploaded().isValid());

    // The next publish, against a server without the limit, sends only what is left.
    m_server->setPort(s_ftp->port());
    m_events.clear();
    const auto retry = VLPublishJob::publishJobWithFeed(m_feed);
    ASSERT_TRUE(run(retry));
    // one.mp3 is missing from the list because the failed job had already cleared its mark.
    EXPECT_EQ(m_events.filter(VLPublishJobWillStartUploadingFileNotitication).join(u'\n').toStdString(),
              (QStringList{VLPublishJobWillStartUploadingFileNotitication + QStringLiteral(" two.mp3"),
                           VLPublishJobWillStartUploadingFileNotitication + QStringLiteral(" show.xml")})
                  .join(u'\n')
                  .toStdString());
    EXPECT_EQ(m_events.last(), VLPublishJobDidEndNotification);
    EXPECT_FALSE(enclosureOf(*item2)->uploadNextTime());
}

// --- Collecting

TEST_F(VLPublishJobTests, DueItemsFollowTheFutureItemsActionWithAMinuteOfLeeway)
{
    const auto enclosure = [this](const QString &name) { return makeFile(name, "x"); };
    addItem(QStringLiteral("past"), -3600, enclosure(QStringLiteral("past.mp3")));
    // At 59 seconds ahead this item falls inside the minute of leeway, while the next one at 61
    // falls outside. Undated items go up with action 0 but not with 1 or 2.
    addItem(QStringLiteral("soon"), 59, enclosure(QStringLiteral("soon.mp3")));
    addItem(QStringLiteral("later"), 61, enclosure(QStringLiteral("later.mp3")));
    addItem(QStringLiteral("undated"), std::nullopt, enclosure(QStringLiteral("undated.mp3")));

    const struct
    {
        qint32 action;
        QStringList files;
    } cases[] = {
        {0, {"past.mp3", "soon.mp3", "later.mp3", "undated.mp3", "show.xml"}},
        {1, {"past.mp3", "soon.mp3", "show.xml"}},
        {2, {"past.mp3", "soon.mp3", "show.xml"}},
    };
    for (const auto &testCase : cases) {
        m_feed->feedAttributes()->setPublishFutureItemsAction(testCase.action);
        const auto job = VLPublishJob::publishJobWithFeed(m_feed);
        VLError error;
        // Collects the files as a running job would, without queueing it, so nothing is
        // transferred.
        job->updateFileUploads(&error);
        ASSERT_TRUE(error.isNull()) << error.toString().toStdString();
        QStringList files;
        for (const VLUploadDictionaryPointer &file : job->files())
            files.append(QFileInfo(file->serverFilePath).fileName());
        EXPECT_EQ(files, testCase.files) << "action " << testCase.action;
        EXPECT_TRUE(job->files().last()->isFeed);
        // The feed file closes the list, and it is the very same object that the job hands out as
        // its feed upload.
        EXPECT_EQ(job->files().last(), job->feedUploadDictionary());
        // Collecting has already written the feed file to a temporary place. This job does not
        // run, so the test has to remove the file.
        VLTemporaryUploadFiles::removeTemporaryFile(job->feedUploadDictionary()->localFilename);
    }
}

TEST_F(VLPublishJobTests, ArtworkAndThumbnailsGoUpOnlyWithTheirExtensionsOnTheirOwnOrTheFeedsServer)
{
    const auto png = [this](const QString &name) { return makePicture(m_files + u'/' + name, 40, 40); };
    const auto item = addItem(QStringLiteral("one"), -60, makeFile(QStringLiteral("one.mp3"), "x"));
    // The enclosure keeps a server and folder of its own; the pictures take the feed's server, and without a
    // folder of their own they land in the site's top folder.
    auto other = ftpRecord(QStringLiteral("Archive"), *s_ftp);
    enclosureOf(*item)->setServer(other);
    enclosureOf(*item)->setServerPath(QStringLiteral("audio"));
    m_feed->setUseiTunesExtension(true);
    m_feed->setUseMediaExtension(true);
    // The artwork records set next belong to the iTunes attributes of item and channel, so both
    // must exist before the test goes on.
    ASSERT_TRUE(item->iTunesAttributes() && m_feed->iTunesAttributes());
    item->iTunesAttributes()->setImageUpload(
        VLFileUpload::uploadWithPath<VLiTunesImageUpload>(png("cover.png")));
    item->itemAttributes()->setMediaThumbnailUpload(
        VLFileUpload::uploadWithPath<VLMediaThumbnailImageUpload>(png("thumb.png")));
    m_feed->iTunesAttributes()->setImageUpload(
        VLFileUpload::uploadWithPath<VLiTunesImageUpload>(png("show.png")));
    // The channel image belongs to RSS itself: no extension gates it.
    m_feed->image()->setImageUpload(VLFileUpload::uploadWithPath<VLFeedImageUpload>(png("logo.png")));
    // The picture records are marked by hand here, whereas addItem() attaches an enclosure that is
    // already marked.
    for (const auto &record : std::initializer_list<std::shared_ptr<VLFileUpload>>{
             item->iTunesAttributes()->imageUpload(), item->itemAttributes()->mediaThumbnailUpload(),
             m_feed->iTunesAttributes()->imageUpload(), m_feed->image()->imageUpload()})
        record->setUploadNextTime(true);

    // Collects with a new job on each call, so it reflects the feed's current settings. Each line
    // names the server record and the path, as in "Studio " followed by the site path and
    // "/cover.png".
    const auto collected = [this] {
        const auto job = VLPublishJob::publishJobWithFeed(m_feed);
        VLError error;
        job->updateFileUploads(&error);
        EXPECT_TRUE(error.isNull()) << error.toString().toStdString();
        QStringList files;
        for (const VLUploadDictionaryPointer &file : job->files())
            files.append(file->server->name() + u' ' + file->serverFilePath);
        VLTemporaryUploadFiles::removeTemporaryFile(job->feedUploadDictionary()->localFilename);
        return files.join(u'\n').toStdString();
    };
    // The item's files come first, in the order enclosure, artwork, thumbnail. The channel's
    // artwork, the channel image and the feed file follow.
    EXPECT_EQ(collected(),
              (QStringList{QStringLiteral("Archive ") + m_site + QStringLiteral("/audio/one.mp3"),
                           QStringLiteral("Studio ") + m_site + QStringLiteral("/cover.png"),
                           QStringLiteral("Studio ") + m_site + QStringLiteral("/thumb.png"),
                           QStringLiteral("Studio ") + m_site + QStringLiteral("/show.png"),
                           QStringLiteral("Studio ") + m_site + QStringLiteral("/logo.png"),
                           QStringLiteral("Studio ") + m_site + QStringLiteral("/show.xml")})
                  .join(u'\n')
                  .toStdString());

    // The records stay in place with their marks. Switching the extensions off is enough to leave
    // out cover.png, thumb.png and show.png.
    m_feed->setUseiTunesExtension(false);
    m_feed->setUseMediaExtension(false);
    EXPECT_EQ(collected(),
              (QStringList{QStringLiteral("Archive ") + m_site + QStringLiteral("/audio/one.mp3"),
                           QStringLiteral("Studio ") + m_site + QStringLiteral("/logo.png"),
                           QStringLiteral("Studio ") + m_site + QStringLiteral("/show.xml")})
                  .join(u'\n')
                  .toStdString());
}

TEST_F(VLPublishJobTests, RecordsWithoutAnyServerGoToTheFeedsServerInTheDefaultFolderOfTheirKind)
{
    // Records of no item or feed have no server to fall back on; their own folder is not used.
    const QString file = makeFile(QStringLiteral("file.png"), "x");
    // The kind of record decides the folder, not the file: the same file.png goes to "images" as a
    // picture, to "media" as an enclosure and to the top of the site as a plain upload.
    const struct
    {
        std::shared_ptr<VLFileUpload> upload;
        QString path;
    } cases[] = {
        {VLFileUpload::uploadWithPath<VLFeedImageUpload>(file), QStringLiteral("/images/file.png")},
        {VLFileUpload::uploadWithPath<VLImageUpload>(file), QStringLiteral("/images/file.png")},
        {VLFileUpload::uploadWithPath<VLEnclosureUpload>(file), QStringLiteral("/media/file.png")},
        {VLFileUpload::fileUploadWithPath(file), QStringLiteral("/file.png")},
    };
    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    for (const auto &testCase : cases) {
        // Sets a folder that must not turn up in the result, since it would belong to a server the
        // record does not have.
        testCase.upload->setServerPath(QStringLiteral("own"));
        ASSERT_FALSE(testCase.upload->actualServer());
        const VLUploadDictionaryPointer dictionary = job->fileDictionaryForUpload(testCase.upload);
        EXPECT_EQ(dictionary->server, m_server);
        EXPECT_EQ(dictionary->serverFilePath, m_site + testCase.path)
            << testCase.upload->className().toStdString();
        EXPECT_EQ(dictionary->localFilename, file);
    }
}

TEST_F(VLPublishJobTests, GeneratedPicturesOfTheSameNameGoUpWithTheirOwnPixelsAndAreDeletedAfterwards)
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    // Artwork is now scaled to 32 pixels and cropped, so a 64 by 48 picture becomes a generated
    // file of 32 by 32 pixels.
    defaults.setObject(true, VLiTunesImageUpload::AutoResizePodcastArtworkKey);
    defaults.setObject(32, VLiTunesImageUpload::PodcastArtworkDimensionKey);
    defaults.setObject(VLImageUpload::CroppedToFit, VLiTunesImageUpload::PodcastDefaultImageSizeModeKey);
    m_feed->setUseiTunesExtension(true);
    const struct
    {
        QString guid;
        QColor colour;
        QString folder;
    } episodes[] = {
        {QStringLiteral("red"), QColor(230, 0, 0), QStringLiteral("images")},
        {QStringLiteral("blue"), QColor(0, 0, 230), QStringLiteral("media")},
    };
    QList<std::shared_ptr<VLiTunesImageUpload>> artworks;
    for (const auto &episode : episodes) {
        const auto item = addItem(episode.guid, -60);
        ASSERT_TRUE(item->iTunesAttributes());
        const auto artwork = VLImageUpload::imageUploadForFile<VLiTunesImageUpload>(makePicture(
            m_files + u'/' + episode.guid + QStringLiteral("/cover.jpg"), 64, 48, episode.colour));
        // The item's record keeps it too: binding the record to the item again (as a reload of the feed
        // file does) hands the item the record's episode image.
        item->itemAttributes()->setITunesImageUpload(artwork);
        item->iTunesAttributes()->setImageUpload(artwork);
        // The two pictures share a file name, so they go to different folders, where both can be
        // looked at afterwards.
        artwork->setServerPath(episode.folder);
        artwork->setUploadNextTime(true);
        // The size in the name shows that the generated picture will be sent instead of cover.jpg
        // itself.
        ASSERT_EQ(artwork->serverFilename(), QStringLiteral("cover-32px.jpg"));
        artworks.append(artwork);
    }

    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    ASSERT_TRUE(run(job));
    ASSERT_FALSE(job->isError()) << job->error().toString().toStdString();
    // Two pictures and the feed file; the items have no enclosures.
    ASSERT_EQ(job->files().size(), 3);
    const QString redGenerated = job->files().at(0)->localFilename;
    const QString blueGenerated = job->files().at(1)->localFilename;
    // The server names are equal, but the local files must differ. With one shared file the second
    // picture would overwrite the first before it was sent.
    EXPECT_NE(redGenerated, blueGenerated);
    for (const QString &generated : {redGenerated, blueGenerated})
        EXPECT_FALSE(QFileInfo::exists(generated)) << generated.toStdString();

    const QImage red(onServer(QStringLiteral("images/cover-32px.jpg")));
    const QImage blue(onServer(QStringLiteral("media/cover-32px.jpg")));
    ASSERT_EQ(red.size(), QSize(32, 32));
    ASSERT_EQ(blue.size(), QSize(32, 32));
    // JPEG does not keep colours exactly, so the 230 of the source is checked as above 200 and the
    // empty channel as below 50. The pixel lies in the middle, away from the edges.
    EXPECT_GT(qRed(red.pixel(16, 16)), 200);
    EXPECT_LT(qBlue(red.pixel(16, 16)), 50);
    EXPECT_GT(qBlue(blue.pixel(16, 16)), 200);
    EXPECT_LT(qRed(blue.pixel(16, 16)), 50);
    for (const auto &artwork : artworks) {
        EXPECT_FALSE(artwork->uploadNextTime());
        EXPECT_TRUE(artwork->dateLastUploaded().isValid());
        // The generated copy was deleted, but the picture the user chose must remain.
        EXPECT_TRUE(QFileInfo::exists(artwork->localFilename()));
    }
}

TEST_F(VLPublishJobTests, GivenFilesAreUploadedAsGivenWithAFreshFeedFileOnlyForTheFeedsOwnFile)
{
    const auto item = addItem(QStringLiteral("one"), -60, makeFile(QStringLiteral("one.mp3"), "first"));
    addItem(QStringLiteral("two"), -60, makeFile(QStringLiteral("two.mp3"), "second"));
    // This job is not run. It just turns upload records into the file entries that the second job
    // is given.
    const auto collector = VLPublishJob::publishJobWithFeed(m_feed);
    const auto enclosure = collector->fileDictionaryForUpload(enclosureOf(*item));

    // The feed's own file, as a window hands it over: replaced by a publish form written for the upload.
    const auto feedRecord = VLFileUpload::fileUploadWithPath(m_feed->absoluteFilename());
    feedRecord->setServerFilename(QStringLiteral("given.xml"));
    const auto feedFile = collector->fileDictionaryForUpload(feedRecord);
    // This flag separates the feed's own file from written.xml. The flagged entry is sent as a
    // newly written feed, the other one byte for byte.
    feedFile->isFeed = true;
    // A publish form already written elsewhere goes up as it is.
    const QString written = makeFile(QStringLiteral("written.xml"), "<rss version=\"2.0\"/>");
    const auto writtenRecord = VLFileUpload::fileUploadWithPath(written);
    const auto writtenFile = collector->fileDictionaryForUpload(writtenRecord);

    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    // Giving the files takes the place of collecting them, so two.mp3 stays behind although it is
    // marked.
    job->setFiles({enclosure, feedFile, writtenFile});
    ASSERT_TRUE(run(job));
    ASSERT_FALSE(job->isError()) << job->error().toString().toStdString();
    EXPECT_EQ(m_events.filter(VLPublishJobWillStartUploadingFileNotitication).size(), 3);
    EXPECT_EQ(fileBytes(onServer(QStringLiteral("media/one.mp3"))), "first");
    EXPECT_FALSE(QFileInfo::exists(onServer(QStringLiteral("media/two.mp3"))));
    // The new feed file takes over the server name of the given entry, not the feed's "show.xml".
    EXPECT_TRUE(fileBytes(onServer(QStringLiteral("given.xml"))).contains("<title>Show</title>"));
    EXPECT_EQ(fileBytes(onServer(QStringLiteral("written.xml"))), "<rss version=\"2.0\"/>");
    // The job goes on using the entry it was given as its feed upload and does not add another.
    EXPECT_EQ(job->feedUploadDictionary(), feedFile);
    EXPECT_TRUE(QFileInfo::exists(written));
    // The feed was sent from a temporary copy. Deleting that copy must not touch the library's own
    // file.
    EXPECT_TRUE(QFileInfo::exists(m_feed->absoluteFilename()));
}

TEST_F(VLPublishJobTests, EachServerRecordGetsItsOwnConnectionAndLogHeader)
{
    const auto item = addItem(QStringLiteral("one"), -60, makeFile(QStringLiteral("one.mp3"), "first"));
    addItem(QStringLiteral("two"), -60, makeFile(QStringLiteral("two.mp3"), "second"));
    // Both records lead to the same server and site, so a second header can come only from their
    // being separate records.
    enclosureOf(*item)->setServer(ftpRecord(QStringLiteral("Archive"), *s_ftp));
    enclosureOf(*item)->setServerPath(QStringLiteral("media"));
    const int headersBefore = logHeaders();
    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    ASSERT_TRUE(run(job));
    ASSERT_FALSE(job->isError()) << job->error().toString().toStdString();
    // Archive for one.mp3, then Studio for two.mp3 and the feed file on one connection.
    EXPECT_EQ(logHeaders(), headersBefore + 2);
}

// --- Failures and cancellation

TEST_F(VLPublishJobTests, AFeedThatCannotBeLoadedFailsBeforeStarting)
{
    // The last argument leaves the feed unloaded. With its file removed next, the job's attempt to
    // load it has to fail.
    const auto unloaded = placedFeed(*makeFolder(*m_library, QStringLiteral("Gone")),
                                     QStringLiteral("gone.xml"), MinimalChannelFile, false);
    QFile::remove(unloaded->absoluteFilename());
    const auto job = VLPublishJob::publishJobWithFeed(unloaded);
    ASSERT_TRUE(run(job));
    // Loading comes before the job announces itself, so not even the start notification is posted.
    EXPECT_EQ(m_events, QStringList{VLPublishJobDidEncounterErrorNotification});
    EXPECT_EQ(m_userInfos.last().value(VLPublishJobErrorMessage).toString(),
              QStringLiteral("Error loading feed."));
    // The notification carries the load error itself; the job's own error wraps its description.
    const auto loadError = m_userInfos.last().value(VLPublishJobError).value<VLError>();
    EXPECT_EQ(loadError.domain(), VLFeed::ErrorDomain);
    EXPECT_EQ(job->error().domain(), VLPublishingErrorDomain);
    EXPECT_EQ(job->error().code(), VLPublishingErrorConnectionFailed);
    EXPECT_EQ(job->error().userInfo().value(VLPublishJobErrorMessage).toString(),
              QStringLiteral("Error loading feed."));
    EXPECT_EQ(job->error().localizedDescription(), loadError.localizedDescription());
    // Here the job has already given back its place when it reports the error, unlike a failure
    // while connected.
    EXPECT_TRUE(m_finishedWhenPosted.last());
    EXPECT_TRUE(job->isError());
    EXPECT_EQ(job->status(), VLPublishJob::VLPublishJobStatusError);
}

TEST_F(VLPublishJobTests, AnUnloadedFeedIsLoadedOnTheMainThreadAndPublished)
{
    const auto unloaded = placedFeed(*makeFolder(*m_library, QStringLiteral("Later")),
                                     QStringLiteral("later.xml"), MinimalChannelFile, false);
    // The attributes are available without the feed's contents, so the server can be set before
    // anything is loaded.
    unloaded->feedAttributes()->setServer(m_server);
    unloaded->feedAttributes()->setServerFilename(QStringLiteral("later.xml"));
    QList<bool> loadedOnMainThread;
    observe(VLFeedDidLoadNotification, [&](const VLNotification &notification) {
        // Other feeds may load too, so the notification is matched to this one.
        if (notification.object == unloaded.get())
            loadedOnMainThread.append(VLMainQueue::isMainThread());
    });
    const auto job = VLPublishJob::publishJobWithFeed(unloaded);
    ASSERT_TRUE(run(job));
    ASSERT_FALSE(job->isError()) << job->error().toString().toStdString();
    // A single entry shows that the feed was loaded once, and its value that this happened on the
    // main thread although the job runs on a queue.
    EXPECT_EQ(loadedOnMainThread, QList<bool>{true});
    EXPECT_EQ(m_events.last(), VLPublishJobDidEndNotification);
    EXPECT_TRUE(fileBytes(onServer(QStringLiteral("later.xml"))).contains("<title>Show</title>"));
}

TEST_F(VLPublishJobTests, AFeedFileThatCannotBeWrittenFailsBeforeStartingWithTheWritersError)
{
    const auto item = addItem(QStringLiteral("one"), -60, makeFile(QStringLiteral("one.mp3"), "first"));
    // A name that leaves nothing to name the file by, as synced data may bring.
    m_feed->setFilename(QStringLiteral("  "));
    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    ASSERT_TRUE(run(job));
    EXPECT_EQ(m_events, QStringList{VLPublishJobDidEncounterErrorNotification});
    // The writer's error is passed on as it is, not wrapped as a failed connection like the load
    // error.
    EXPECT_EQ(job->error().code(), VLFeedXMLWriter::XMLDataGenerationError);
    EXPECT_EQ(m_userInfos.last().value(VLPublishJobError).value<VLError>(), job->error());
    EXPECT_EQ(job->status(), VLPublishJob::VLPublishJobStatusError);
    // The feed file is written while files are being collected, before any connection is made. The
    // enclosure is therefore neither sent nor unmarked.
    EXPECT_TRUE(enclosureOf(*item)->uploadNextTime());
    EXPECT_FALSE(QFileInfo::exists(onServer(QStringLiteral("media/one.mp3"))));
}

TEST_F(VLPublishJobTests, AMissingLocalFileFailsTheJobAndStampsNothingAfterIt)
{
    const auto item1 = addItem(QStringLiteral("one"), -3600, makeFile(QStringLiteral("one.mp3"), "first"));
    const auto item2 = addItem(QStringLiteral("two"), -7200, makeFile(QStringLiteral("two.mp3"), "second"));
    // The file disappears after its record was made and marked, so the job still tries to send it.
    QFile::remove(enclosureOf(*item2)->localFilename());
    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    ASSERT_TRUE(run(job));
    EXPECT_EQ(m_events.count(VLPublishJobDidEncounterErrorNotification), 1);
    EXPECT_FALSE(m_events.contains(VLPublishJobDidEndNotification));
    // What was sent before the failure keeps its date. The feed file comes last and does not go
    // up, so the published feed cannot refer to the missing enclosure.
    EXPECT_TRUE(enclosureOf(*item1)->dateLastUploaded().isValid());
    EXPECT_TRUE(enclosureOf(*item2)->uploadNextTime());
    EXPECT_TRUE(job->feedUpload()->uploadNextTime());
    EXPECT_FALSE(QFileInfo::exists(onServer(QStringLiteral("show.xml"))));
}

TEST_F(VLPublishJobTests, AJobCancelledBeforeItStartsOnlyReportsTheCancel)
{
    addItem(QStringLiteral("one"), -60, makeFile(QStringLiteral("one.mp3"), "first"));
    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    // Observing, cancelling and queueing are done one by one, because the cancel has to come
    // before the job enters the queue.
    observeJob(job);
    job->cancel();
    // The second call must have no effect: the events below contain one pair of cancel
    // notifications, not two.
    job->cancel();
    // A cancelled job is still queued and has to finish, or it would block the queue for others.
    ASSERT_TRUE(runObserved(job));
    EXPECT_EQ(m_events, (QStringList{VLPublishJobWillCancelNotification, VLPublishJobDidCancelNotification}));
    EXPECT_EQ(job->status(), VLPublishJob::VLPublishJobStatusCancelled);
    EXPECT_FALSE(QFileInfo::exists(onServer(QStringLiteral("media/one.mp3"))));
}

TEST_F(VLPublishJobTests, CancellingDuringATransferEndsWhenTheConnectionConfirms)
{
    const auto item = addItem(QStringLiteral("big"), -60,
                              makeFile(QStringLiteral("big.mp3"), bytesOfSize(64 * 1024 * 1024, 'z')));
    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    observeJob(job);
    bool cancelled = false;
    VLFeedItem::registerArchivedClasses();
    const auto token = VLNotificationCenter::defaultCenter().addObserver(
        VLPublishJobDidUpdateProgressNotification, job.get(), [&](const VLNotification &) {
            // std::exchange() returns the old value and sets the flag, so the first progress
            // report cancels the job and later ones do nothing.
            if (!std::exchange(cancelled, true))
                job->cancel();
        });
    ASSERT_TRUE(runObserved(job));
    // The observer refers to a local variable and must be gone before the test returns.
    VLNotificationCenter::defaultCenter().removeObserver(token);

    const QStringList events = eventsWithoutProgress();
    ASSERT_GE(events.size(), 2);
    // Looks at the last two events, because file notifications may come before the cancel.
    EXPECT_EQ(events.mid(events.size() - 2),
              (QStringList{VLPublishJobWillCancelNotification, VLPublishJobDidCancelNotification}));
    EXPECT_FALSE(events.contains(VLPublishJobDidEncounterErrorNotification));
    EXPECT_FALSE(events.contains(VLPublishJobDidEndNotification));
    EXPECT_EQ(job->status(), VLPublishJob::VLPublishJobStatusCancelled);
    EXPECT_TRUE(enclosureOf(*item)->uploadNextTime());
    // A transfer that was cut off counts as not done: the file stays marked and has no upload
    // date.
    EXPECT_FALSE(enclosureOf(*item)->dateLastUploaded().isValid());
}

TEST_F(VLPublishJobTests, AFolderNameLeavingTheSiteFailsAndWritesNothingOutside)
{
    const QString root = VLTest::makeTemporaryFolder();
    QDir().mkpath(root + QStringLiteral("/site/media"));
    auto folder = VLFileServer::fileServer();
    folder->setName(QStringLiteral("Export"));
    // The server's folder is root/site, so "../outside" would lead to root/outside, which is still
    // inside this test's temporary folder if it were ever written.
    folder->setPath(root + QStringLiteral("/site"));
    m_feed->feedAttributes()->setServer(folder);
    const auto item = addItem(QStringLiteral("one"), -60, makeFile(QStringLiteral("one.mp3"), "first"));
    enclosureOf(*item)->setServer(folder);
    enclosureOf(*item)->setServerPath(QStringLiteral("../outside"));

    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    ASSERT_TRUE(run(job));
    // The job says that it will start but not that it did, since the connection refuses the folder
    // before the start is complete.
    EXPECT_EQ(m_events,
              (QStringList{VLPublishJobWillStartNotification, VLPublishJobDidEncounterErrorNotification}));
    EXPECT_FALSE(m_finishedWhenPosted.last());
    // A refused start: the job's own error, with the connection's description of the refusal.
    const VLError &error = job->error();
    EXPECT_EQ(m_userInfos.last().value(VLPublishJobError).value<VLError>(), error);
    EXPECT_EQ(error.domain(), VLPublishingErrorDomain);
    EXPECT_EQ(error.code(), VLPublishingErrorConnectionFailed);
    EXPECT_EQ(error.userInfo().value(VLPublishJobErrorMessage).toString(),
              QStringLiteral("Error connecting to \"Export\" server."));
    EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("cannot be used")))
        << error.localizedDescription().toStdString();
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/outside")));
    // The feed file's own path was acceptable, yet it is not written either, because the whole job
    // stops.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/site/show.xml")));
    EXPECT_TRUE(enclosureOf(*item)->uploadNextTime());
}

TEST_F(VLPublishJobTests, AFileWithNoServerToGoToFailsWithTheGeneralConnectionTexts)
{
    // With the feed's server removed, neither the enclosure nor the feed file has anywhere to go.
    m_feed->feedAttributes()->setServer(nullptr);
    addItem(QStringLiteral("one"), -60, makeFile(QStringLiteral("one.mp3"), "first"));
    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    ASSERT_TRUE(run(job));
    EXPECT_EQ(m_events.count(VLPublishJobDidEncounterErrorNotification), 1);
    EXPECT_EQ(job->error().code(), VLPublishingErrorConnectionFailed);
    // Without a server record there is no name to put in, so the quotation marks in the message
    // stay empty.
    EXPECT_EQ(job->error().userInfo().value(VLPublishJobErrorMessage).toString(),
              QStringLiteral("Error connecting to \"\" server."));
    // No connection exists that could describe the problem, so the general advice is given as the
    // description.
    EXPECT_EQ(job->error().localizedDescription(),
              QStringLiteral("Check connection and server settings and try again."));
}
