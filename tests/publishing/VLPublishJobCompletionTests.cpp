/*
 * Checks what a publish job does once its files are up: reporting a changed feed address, stamping
 * feed and items, sending pings and starting the post-publishing script. The base fixture
 * publishes to a local folder and records four notifications and their user info in two parallel
 * lists, which publish() empties before each job. A derived fixture repeats this against a vsftpd
 * server and a ping peer that its whole suite shares. Log lines and the script's output can arrive
 * after the job has finished, so tests poll for them instead of reading them at once.
 */
#include "../model/VLLibraryTestFixture.h"
#include "VLPingPeer.h"
#include "VLVsftpdServer.h"

#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "platform/VLOperationQueue.h"
#include "publishing/VLPingService.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"
#include "publishing/VLPublishLogController.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileServer.h"

#include <QThread>
#include <QUuid>

#include <sys/stat.h>

namespace {

// A library feed published to a local folder, which needs no network: the end of a job is what is looked at.
class VLPublishJobCompletionTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_feed = placedFeed(*makeFolder(*m_library, QStringLiteral("Shows")), QStringLiteral("show.xml"),
                            MinimalChannelFile);
        m_server = VLFileServer::fileServer();
        m_server->setName(QStringLiteral("Site"));
        m_server->setPath(VLTest::makeTemporaryFolder());
        m_server->setWebAddress(QUrl(QStringLiteral("https://cdn.example.com/")));
        m_library->insertObjectInServersAtIndex(m_server, 0);
        attributes().setServer(m_server);
        attributes().setServerFilename(QStringLiteral("show.xml"));
        undoManager().removeAllActions();
        // The error notification is recorded as well, so a failed run shows up in m_events and not
        // merely as a missing end.
        for (const QString &name :
             {VLPublishJobWillStartUploadingFileNotitication, VLPublishJobWillSendPingsNotification,
              VLPublishJobDidEndNotification, VLPublishJobDidEncounterErrorNotification})
            observe(name, [this, name](const VLNotification &notification) {
                m_events.append(name);
                m_userInfos.append(notification.userInfo);
            });
    }

    void TearDown() override
    {
        // No job may still be using the feed when the base fixture is torn down, even after a
        // timeout in publish().
        m_queue.waitUntilAllOperationsAreFinished();
        VLLibraryTestFixture::TearDown();
    }

    VLFeedAttributes &attributes() const { return *m_feed->feedAttributes(); }

    // Runs a new job of the feed on the serial queue until it has finished; the job, or none on timeout.
    std::shared_ptr<VLPublishJob> publish()
    {
        // The record's file is written on the manager's queue and watched: a change seen before its own
        // write has landed would be read back over the newer settings.
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        VLTest::spinEventLoop(std::chrono::milliseconds(100));
        m_events.clear();
        m_userInfos.clear();
        auto job = VLPublishJob::publishJobWithFeed(m_feed);
        job->addToQueue(m_queue);
        if (!VLTest::waitUntil([&] { return job->isFinished(); }))
            return nullptr;
        // An error is reported as a test failure, yet the job is returned. A null result therefore
        // means a timeout and nothing else.
        EXPECT_FALSE(job->isError()) << job->error().toString().toStdString();
        return job;
    }

    // Appends an item without title, link or enclosure. An invalid pubDate gives an undated item.
    std::shared_ptr<VLFeedItem> addItem(const QString &guid, const QDateTime &pubDate)
    {
        auto item = VLFeedItem::initWithFeed(m_feed);
        item->setGuid(guid);
        item->setPubDate(pubDate);
        m_feed->insertObjectInItemsAtIndex(item, m_feed->items().size());
        undoManager().removeAllActions();
        return item;
    }

    // A script in the user scripts folder that appends its argument count and arguments to the record,
    // once the file "go" exists in the record's folder when waitForGo is set.
    QUrl scriptRecordingTo(const QString &record, bool waitForGo = false, mode_t mode = 0700) const
    {
        const QString folder = VLLibraryManager::sharedManager().userScriptsFolderURL().toLocalFile();
        const QString path = folder + QStringLiteral("/after-") + QUuid::createUuid().toString(QUuid::Id128);
        QString body = QStringLiteral("#!/bin/sh\n");
        if (waitForGo)
            body +=
                QStringLiteral("while [ ! -e '%1/go' ]; do sleep 0.02; done\n").arg(QFileInfo(record).path());
        // The format prints each value on a line of its own, the argument count first. One address
        // thus gives "1", then the address. Quoting "$@" keeps an argument with spaces whole, and
        // the count reveals one that was split. The double backslash leaves the \n for the shell's
        // printf to interpret.
        body += QStringLiteral("printf '%s\\n' \"$#\" \"$@\" >> '%1'\n").arg(record);
        writeFile(path, body.toUtf8());
        // The default 0700 makes a script that the owner alone may change and run. Other modes let
        // a test build one that is refused.
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return QUrl::fromLocalFile(path);
    }

    static bool publishLogGets(const QString &line)
    {
        // The line break is part of the search, so the logged line has to end where the expected
        // text ends.
        return VLTest::waitUntil(
            [&] { return VLPublishLogController::sharedLogController().text().contains(line + u'\n'); });
    }

    VLOperationQueue m_queue{1};
    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFeed> m_feed;
    std::shared_ptr<VLFileServer> m_server;
    QStringList m_events;
    QList<QVariantMap> m_userInfos;
};

} // namespace

// The user info is compared as a whole. An unchanged address must give an empty map, not a flag
// set to false, and a first address gives the flag without an old URL. Only in the "moved" case is
// the old address passed on too.
TEST_F(VLPublishJobCompletionTest, TheEndNotificationTellsWhetherThePublishedAddressIsNew)
{
    const QUrl published(QStringLiteral("https://cdn.example.com/show.xml"));
    const QUrl old(QStringLiteral("https://old.example.com/feed.xml"));
    const QUrl noWebAddress;
    const struct
    {
        const char *name;
        bool update;
        QUrl webAddress;
        // The source URL the feed has before the publish; "after" is the one it must have once the
        // job has ended.
        QUrl before;
        QVariantMap userInfo;
        QUrl after;
    } cases[] = {
        {"unchanged", true, QUrl(QStringLiteral("https://cdn.example.com/")), published, {}, published},
        {"first address",
         true,
         QUrl(QStringLiteral("https://cdn.example.com/")),
         QUrl(),
         {{VLPublishJobFeedURLChange, true}},
         published},
        {"moved",
         true,
         QUrl(QStringLiteral("https://cdn.example.com/")),
         old,
         {{VLPublishJobFeedURLChange, true}, {VLPublishJobFeedOldURL, old}},
         published},
        {"updating turned off", false, QUrl(QStringLiteral("https://cdn.example.com/")), old, {}, old},
        // The server does not say where its files are seen: the address the feed had is not lost.
        {"server without a web address", true, noWebAddress, old, {}, old},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        attributes().setUpdateSourceURLWhenPublishing(c.update);
        attributes().setSourceURL(c.before);
        m_server->setWebAddress(c.webAddress);
        ASSERT_TRUE(publish());
        // The end must be the last recorded event, since the next check takes the last user info
        // to be its own.
        ASSERT_EQ(m_events.last(), VLPublishJobDidEndNotification);
        EXPECT_EQ(m_userInfos.last(), c.userInfo);
        EXPECT_EQ(attributes().sourceURL(), c.after);
    }
}

// With action 0 all four items are stamped. With action 1 just "past" is: the undated item and the
// future one are left out, and so is "during", which was not yet due when the upload began.
TEST_F(VLPublishJobCompletionTest, StampsFollowTheFutureItemsActionAndTheMomentTheUploadBegan)
{
    const auto past = addItem(QStringLiteral("past"), QDateTime::currentDateTimeUtc().addSecs(-3600));
    const auto undated = addItem(QStringLiteral("undated"), QDateTime());
    const auto future = addItem(QStringLiteral("future"), QDateTime::currentDateTimeUtc().addSecs(3600));
    // Its date falls after the upload began and before the job ends: its files may have gone up, but the
    // feed file was written without it.
    const auto during = addItem(QStringLiteral("during"), QDateTime::currentDateTimeUtc().addSecs(-60));
    // The observer stays registered for both cases. In the second one the date left over from the
    // first run has passed, until this moves it again to a millisecond after the new start.
    observe(VLPublishJobWillStartUploadingFileNotitication, [during](const VLNotification &notification) {
        during->setPubDate(notification.objectAs<VLPublishJob>()->startDate().addMSecs(1));
        // Lets the clock pass the date just set. By the end of the job the item is due, so
        // comparing with the end time instead of the start would stamp it and fail the test.
        QThread::msleep(5);
    });

    const struct
    {
        qint32 action;
        QStringList stamped;
    } cases[] = {
        {0, {"past", "undated", "future", "during"}},
        {1, {"past"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        attributes().setPublishFutureItemsAction(c.action);
        // Clears the stamps of the previous case, which would otherwise be counted again.
        for (const auto &item : {past, undated, future, during})
            item->itemAttributes()->setLastPublished(QDateTime());
        const QDateTime before = QDateTime::currentDateTimeUtc();
        ASSERT_TRUE(publish());

        const QDateTime stamp = attributes().lastPublished();
        EXPECT_GE(stamp, before);
        EXPECT_LE(stamp, QDateTime::currentDateTimeUtc());
        QStringList stamped;
        for (const auto &item : m_feed->items()) {
            const QDateTime &date = item->itemAttributes()->lastPublished();
            if (date.isValid()) {
                // Items carry exactly the feed's own stamp, so one moment stands for the whole
                // publish.
                EXPECT_EQ(date, stamp);
                stamped.append(item->guid());
            }
        }
        EXPECT_EQ(stamped, c.stamped);
    }
}

TEST_F(VLPublishJobCompletionTest, TheScriptStartsAfterTheEndWithThePublishedAddressAndIsNotAwaited)
{
    // Characters a shell would act on stay in the one argument as they are.
    m_server->setWebAddress(QUrl(QStringLiteral("https://cdn.example.com/a;b/$(id)/")));
    const QString record = VLTest::makeTemporaryFolder() + QStringLiteral("/arguments");
    attributes().setPostPublishingScriptURL(scriptRecordingTo(record, true));
    // Taken inside the end notification, when the status is still "uploading". It changes to
    // "running script" afterwards, which shows that the script step follows the end.
    quint64 statusAtTheEnd = 0;
    observe(VLPublishJobDidEndNotification, [&](const VLNotification &notification) {
        statusAtTheEnd = notification.objectAs<VLPublishJob>()->status();
    });

    const auto job = publish();
    ASSERT_TRUE(job);
    EXPECT_EQ(statusAtTheEnd, VLPublishJob::VLPublishJobStatusUploading);
    EXPECT_EQ(job->status(), VLPublishJob::VLPublishJobStatusRunningScript);
    EXPECT_FALSE(job->startDate().isValid());
    EXPECT_EQ(m_events.count(VLPublishJobDidEndNotification), 1);
    EXPECT_TRUE(publishLogGets(QStringLiteral("Preparing to run script: ") +
                               attributes().postPublishingScriptURL().toLocalFile()));
    // Finished while the script still waits.
    VLTest::spinEventLoop(std::chrono::milliseconds(100));
    EXPECT_FALSE(QFileInfo::exists(record));

    // Creating the empty file releases the script from its waiting loop. The temporary QFile
    // closes it again at the end of the statement.
    QFile(QFileInfo(record).path() + QStringLiteral("/go")).open(QIODevice::WriteOnly);
    // A size above zero shows merely that the script has begun to write. The short spin after it
    // leaves time for the rest.
    ASSERT_TRUE(VLTest::waitUntil([&] { return QFileInfo(record).size() > 0; }));
    VLTest::spinEventLoop(std::chrono::milliseconds(100));
    // The script is given the encoded form of the address. Semicolon, dollar sign and brackets are
    // legal in a URL path and stay unescaped there, so the shell characters do reach the script's
    // argument.
    const QString address = job->feedSourceURL().toString(QUrl::FullyEncoded);
    EXPECT_TRUE(address.contains(QStringLiteral(";b/$(id)/show.xml"))) << address.toStdString();
    EXPECT_EQ(QString::fromUtf8(fileBytes(record)), QStringLiteral("1\n") + address + u'\n');
}

// A refused script is a matter for the log: publish() finds no error and the job still ends with
// its normal notification.
TEST_F(VLPublishJobCompletionTest, AScriptThatMayNotRunIsLoggedAndThePublishStillSucceeds)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString scripts = VLLibraryManager::sharedManager().userScriptsFolderURL().toLocalFile();
    const QString outside = folder + QStringLiteral("/outside.sh");
    writeFile(outside, "#!/bin/sh\ntouch '" + folder.toUtf8() + "/ran'\n");
    ::chmod(QFile::encodeName(outside).constData(), 0700);
    // The same path that outside.sh would touch and that the two recording scripts would append
    // to, so one check at the end covers them all.
    const QString record = folder + QStringLiteral("/ran");

    // Each script breaks a single rule. The outside one has mode 0700 but the wrong folder. Mode
    // 0770 is executable but lets the group write, and 0600 is private but lacks the execute bit.
    // The last path names no file at all.
    const struct
    {
        const char *name;
        QUrl script;
        QString reason;
    } cases[] = {
        {"outside the scripts folder", QUrl::fromLocalFile(outside),
         QStringLiteral("It is not in the scripts folder.")},
        {"group-writable", scriptRecordingTo(record, false, 0770),
         QStringLiteral("Other users can change it.")},
        {"not executable", scriptRecordingTo(record, false, 0600), QStringLiteral("It is not executable.")},
        {"missing", QUrl::fromLocalFile(scripts + QStringLiteral("/gone.sh")),
         QStringLiteral("No such file or directory")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        attributes().setPostPublishingScriptURL(c.script);
        const auto job = publish();
        ASSERT_TRUE(job);
        EXPECT_EQ(m_events.last(), VLPublishJobDidEndNotification);
        // The log is not cleared between cases. The script's file name in the message ties the
        // line to the current one.
        EXPECT_TRUE(publishLogGets(
            QStringLiteral("Cannot run that kind of script: The script \"%1\" cannot be run. %2")
                .arg(c.script.fileName(), c.reason)))
            << VLPublishLogController::sharedLogController().text().right(400).toStdString();
    }
    // Gives a script that was started after all the time to leave its file, so that the absence
    // checked next means something.
    VLTest::spinEventLoop(std::chrono::milliseconds(200));
    EXPECT_FALSE(QFileInfo::exists(record));
}

TEST_F(VLPublishJobCompletionTest, AScriptEndingInFailureIsLogged)
{
    const QString scripts = VLLibraryManager::sharedManager().userScriptsFolderURL().toLocalFile();
    const QString path = scripts + QStringLiteral("/fails-") + QUuid::createUuid().toString(QUuid::Id128);
    writeFile(path, "#!/bin/sh\nexit 3\n");
    ::chmod(QFile::encodeName(path).constData(), 0700);
    attributes().setPostPublishingScriptURL(QUrl::fromLocalFile(path));

    const auto job = publish();
    ASSERT_TRUE(job);
    // The exit status becomes known through the log, while the job itself stays free of errors.
    EXPECT_FALSE(job->isError());
    EXPECT_TRUE(
        publishLogGets(QStringLiteral("Error running script: The script \"%1\" ended with exit status 3.")
                           .arg(QFileInfo(path).fileName())));
}

namespace {

// The same on vsftpd, with a ping peer; both are started once, before any test changes its feed.
class VLPublishJobCompletionOnFTPTest : public VLPublishJobCompletionTest
{
protected:
    // Assertions belong to a test, so a failed start is just remembered here and reported by
    // SetUp() in each test. If the FTP server does not start, the peer is not tried.
    static void SetUpTestSuite()
    {
        s_ftp = new VLVsftpdServer(VLVsftpdServer::Security::Plain);
        s_peer = new VLPingPeer;
        QString problem;
        if (!s_ftp->start(&problem) || !s_peer->start(&problem))
            s_problem = problem;
    }

    static void TearDownTestSuite()
    {
        delete s_ftp;
        delete s_peer;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_problem.isEmpty()) << s_problem.toStdString();
        VLPublishJobCompletionTest::SetUp();
    }

    static inline VLVsftpdServer *s_ftp = nullptr;
    static inline VLPingPeer *s_peer = nullptr;
    static inline QString s_problem;
};

} // namespace

// Follows one first publish through its whole sequence: the upload, the new source URL, the pings
// in list order, the end notification and finally the script.
TEST_F(VLPublishJobCompletionOnFTPTest, TheFirstPublishPingsItsNewAddressInOrderThenEndsThenRunsTheScript)
{
    VLVsftpdServer &ftp = *s_ftp;
    VLPingPeer &peer = *s_peer;
    // The server outlives the test, so each run publishes into a folder with a name of its own.
    const QString site = QStringLiteral("/incoming/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // vsftpd writes as its own user into a folder this process makes.
    ASSERT_TRUE(QDir().mkpath(ftp.rootFolder() + site));
    ASSERT_EQ(::chmod(QFile::encodeName(ftp.rootFolder() + site).constData(), 0777), 0);
    auto server = VLFTPServer::FTPServer();
    server->setSavePassword(false);
    server->setName(QStringLiteral("Studio"));
    server->setAddress(QStringLiteral("127.0.0.1"));
    server->setPort(ftp.port());
    server->setUserName(QStringLiteral("anonymous"));
    server->setPassword(QStringLiteral("publisher@example.com"));
    server->setUsePassiveMode(true);
    server->setPath(site);
    server->setWebAddress(QUrl(QStringLiteral("https://cdn.example.com/")));
    m_library->insertObjectInServersAtIndex(server, 0);
    attributes().setServer(server);

    for (const QString &method :
         {QStringLiteral("weblogUpdates.ping"), QStringLiteral("weblogUpdates.extendedPing")}) {
        auto service = VLLibraryObject::create<VLPingService>();
        // Takes the part after the dot, giving "ping service" and "extendedPing service". The log
        // lines checked at the end are found by these names.
        service->setName(method.section(u'.', 1) + QStringLiteral(" service"));
        service->setUrl(peer.url());
        service->setMethodName(method);
        m_library->addPingService(service);
        // The library holds the service, and the feed has to list it as well. The order of the
        // calls is the order in which the pings are expected.
        attributes().addPingService(service);
    }
    const QString record = VLTest::makeTemporaryFolder() + QStringLiteral("/arguments");
    attributes().setPostPublishingScriptURL(scriptRecordingTo(record));
    // The count is kept for the whole process, so the test compares with its value before the job.
    const quint64 pingsBefore = VLPingService::handledPingCount();
    QUrl addressWhenPinging;
    // Records the source URL at the moment the pings are about to go out. It must already be the
    // new address, since that is what the services are told.
    observe(VLPublishJobWillSendPingsNotification,
            [&](const VLNotification &) { addressWhenPinging = attributes().sourceURL(); });
    VLPublishLogController &log = VLPublishLogController::sharedLogController();
    // Log lines still on their way through the main queue are let in first, so that logStart falls
    // behind everything from before the job.
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    const qsizetype logStart = log.text().size();

    const auto job = publish();
    ASSERT_TRUE(job);
    const QString address = QStringLiteral("https://cdn.example.com/show.xml");
    EXPECT_EQ(m_events.join(u' ').toStdString(),
              (QStringList{VLPublishJobWillStartUploadingFileNotitication,
                           VLPublishJobWillSendPingsNotification, VLPublishJobDidEndNotification})
                  .join(u' ')
                  .toStdString());
    EXPECT_EQ(addressWhenPinging.toString().toStdString(), address.toStdString());
    EXPECT_EQ(m_userInfos.last(), (QVariantMap{{VLPublishJobFeedURLChange, true}}));
    EXPECT_TRUE(
        fileBytes(ftp.rootFolder() + site + QStringLiteral("/show.xml")).contains("<title>Show</title>"));

    // The job can finish before the services have answered, so the two replies are awaited before
    // the peer's requests are read.
    ASSERT_TRUE(VLTest::waitUntil([&] { return VLPingService::handledPingCount() >= pingsBefore + 2; }))
        << log.text().mid(logStart).toStdString() << peer.logs().toStdString();
    const QList<VLPingPeer::Request> requests = peer.requests();
    ASSERT_EQ(requests.size(), 2);
    for (const VLPingPeer::Request &request : requests)
        EXPECT_TRUE(request.body.contains(address.toUtf8())) << request.body.toStdString();
    ASSERT_TRUE(VLTest::waitUntil([&] { return QFileInfo(record).size() > 0; }))
        << log.text().mid(logStart).toStdString();
    EXPECT_EQ(QString::fromUtf8(fileBytes(record)), QStringLiteral("1\n") + address + u'\n');

    // The pings are asked for in list order, and the script is started after them.
    const QStringList lines = log.text().mid(logStart).split(u'\n');
    // Looks for a whole line and gives -1 if there is none. The chain below then also proves that
    // all three exist: the first must be at least 0 and each later one greater.
    const auto position = [&lines](const QString &line) { return lines.indexOf(line); };
    const qsizetype first = position(QStringLiteral("Sending Ping to ping service"));
    const qsizetype second = position(QStringLiteral("Sending Ping to extendedPing service"));
    const qsizetype script = position(QStringLiteral("Preparing to run script: ") +
                                      attributes().postPublishingScriptURL().toLocalFile());
    EXPECT_TRUE(first >= 0 && first < second && second < script) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("Failed")), QStringList());
}
