/*
 * Checks how server connections are made from server records and how they hand events to their
 * delegate across threads. One group of tests calls the factory and looks at the connection type,
 * the values copied from the record and the log header it writes. Another drives deliveries by
 * operation number through a probe subclass, from worker threads and from main, and reads the
 * outcome from the event list of a recording delegate. Since posted events run on main, those
 * tests spin the event loop before they look at the list, or hold main still on purpose to show
 * what a waiting worker does. The last test covers host reachability and when it logs.
 */
#include "VLTestSupport.h"

#include "platform/VLHost.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPublishLogController.h"
#include "servers/VLAmazonS3Connection.h"
#include "servers/VLAmazonS3Server.h"
#include "servers/VLCURLFTPConnection.h"
#include "servers/VLFTPServer.h"
#include "servers/VLFileExportConnection.h"
#include "servers/VLSecureFTPConnection.h"
#include "servers/VLWebDAVConnection.h"
#include "servers/VLFileServer.h"
#include "servers/VLMobileMeServer.h"
#include "servers/VLWebDAVServer.h"

#include <thread>

#include <gtest/gtest.h>

namespace {

// Turns each callback into a short word, so that a test can compare both the number and the order
// of events with one list. The error itself is dropped: only the fact that one arrived is kept.
class CountingDelegate : public VLServerConnectionDelegate
{
public:
    QStringList events;
    void connectionDidOpen(VLServerConnection &) override { events << QStringLiteral("open"); }
    void connectionDidEncounterError(VLServerConnection &, const VLError &) override
    {
        events << QStringLiteral("error");
    }
    void connectionDidCancel(VLServerConnection &) override { events << QStringLiteral("cancel"); }
    void connectionDidFinishUploading(VLServerConnection &) override { events << QStringLiteral("done"); }
};

// Opens the delivery mechanism to the tests.
class ProbeConnection : public VLServerConnection
{
public:
    explicit ProbeConnection(const std::shared_ptr<VLServer> &server) : VLServerConnection(server) {}
    using VLServerConnection::beginOperation;
    using VLServerConnection::Delivery;
    using VLServerConnection::deliveryChannel;
    using VLServerConnection::Ending;
    using VLServerConnection::hasOperationEnded;

    // Delivers one named event for an operation. The name is captured by value because a posted
    // callback can run after this call has returned. The cast is unchecked, so the delegate set on
    // the connection must be a CountingDelegate.
    void note(quint64 operation, Delivery delivery, Ending ending, const QString &event) const
    {
        deliveryChannel().deliver(operation, delivery, ending,
                                  [event](VLServerConnection &, VLServerConnectionDelegate &delegate) {
                                      static_cast<CountingDelegate &>(delegate).events << event;
                                  });
    }
};

// Makes a record whose protocol is the given number. The three FTP variants share one class and
// differ only by the number set afterwards. A number without a case, such as 7, is forced onto a
// file server record, which gives the factory a valid record with a protocol it has no transport
// for.
std::shared_ptr<VLServer> serverOfProtocol(qint32 protocol)
{
    switch (protocol) {
    case VLServerProtocolFTP:
    case VLServerProtocolSFTP:
    case VLServerProtocolFTPOverTLS: {
        auto server = VLFTPServer::FTPServer();
        server->setProtocol(protocol);
        return server;
    }
    case VLServerProtocolMobileMe:
        return VLLibraryObject::create<VLMobileMeServer>();
    case VLServerProtocolFileExport:
        return VLFileServer::fileServer();
    case VLServerProtocolAmazonS3:
        return VLLibraryObject::create<VLAmazonS3Server>();
    case VLServerProtocolWebDAV:
        return VLLibraryObject::create<VLWebDAVServer>();
    default: {
        auto server = VLFileServer::fileServer();
        server->setProtocol(protocol);
        return server;
    }
    }
}

TEST(VLServerConnectionTest, TheFactoryChoosesTheTransportByProtocol)
{
    enum class Transport { None, FTP, SFTP, WebDAV, FileExport, AmazonS3 };
    const struct
    {
        qint32 protocol;
        Transport transport;
    } cases[] = {
        {VLServerProtocolFTP, Transport::FTP},
        {VLServerProtocolSFTP, Transport::SFTP},
        {VLServerProtocolFTPOverTLS, Transport::FTP},
        {VLServerProtocolMobileMe, Transport::WebDAV},
        {VLServerProtocolFileExport, Transport::FileExport},
        {VLServerProtocolAmazonS3, Transport::AmazonS3},
        {VLServerProtocolWebDAV, Transport::WebDAV},
        {7, Transport::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.protocol);
        const auto connection = VLServerConnection::initWithServer(serverOfProtocol(c.protocol));
        // Every row runs all five casts, so a connection must be of the expected type and of none
        // of the others. SFTP, for example, must fail the cast to VLCURLFTPConnection. For
        // protocol 7 the pointer is null and all casts give null too.
        EXPECT_EQ(bool(connection), c.transport != Transport::None);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<VLCURLFTPConnection>(connection)),
                  c.transport == Transport::FTP);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<VLSecureFTPConnection>(connection)),
                  c.transport == Transport::SFTP);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<VLWebDAVConnection>(connection)),
                  c.transport == Transport::WebDAV);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<VLFileExportConnection>(connection)),
                  c.transport == Transport::FileExport);
        EXPECT_EQ(bool(std::dynamic_pointer_cast<VLAmazonS3Connection>(connection)),
                  c.transport == Transport::AmazonS3);
    }
    EXPECT_FALSE(VLServerConnection::initWithServer(nullptr));
}

TEST(VLServerConnectionTest, AConnectionCopiesTheRecordAndTheDebugSetting)
{
    const QString site = VLTest::makeTemporaryFolder();
    auto server = VLFileServer::fileServer();
    server->setPath(site);
    server->setUserName(QStringLiteral("editor"));
    // The setting exists only while the first connection is made and is gone before anything is
    // checked. That debugMode() is still true further down shows that the value is taken at
    // creation, and the second connection, made without the setting, answers false.
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("ServerDebug"));
    const auto connection =
        std::dynamic_pointer_cast<VLFileExportConnection>(VLServerConnection::initWithServer(server));
    VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("ServerDebug"));
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->siteRootPath(), site);
    EXPECT_EQ(connection->server(), server);
    EXPECT_EQ(connection->userName(), QStringLiteral("editor"));
    EXPECT_EQ(connection->protocol(), VLServerProtocolFileExport);
    EXPECT_EQ(connection->runLoopMode(), QStringLiteral("kCFRunLoopCommonModes"));
    EXPECT_TRUE(connection->debugMode());
    EXPECT_EQ(connection->URL(), server->URL());
    EXPECT_FALSE(VLServerConnection::initWithServer(server)->debugMode());
}

TEST(VLServerConnectionTest, MadeOffMainTheHeaderIsQueuedOnMainBeforeItReturns)
{
    auto server = VLFileServer::fileServer();
    server->setName(QStringLiteral("Made elsewhere"));
    VLPublishLogController &log = VLPublishLogController::sharedLogController();
    // Lets log lines still queued on main arrive first, so that the text after this offset comes
    // from the worker below.
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    const qsizetype start = log.text().size();
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        const auto connection = VLServerConnection::initWithServer(server);
        // Queued after whatever the factory queued on main.
        connection->writeLineToLog(QStringLiteral("after the factory"));
        returned = true;
    });
    ASSERT_TRUE(VLTest::waitUntil([&] { return returned.load(); }));
    worker.join();
    ASSERT_TRUE(VLTest::waitUntil(
        [&] { return log.text().mid(start).contains(QStringLiteral("after the factory")); }));
    // The header has to be the very first new text and the worker's own line the last. Because
    // both go through main's queue in order, this shows that the header was queued before the
    // factory returned to the worker.
    EXPECT_TRUE(log.text().mid(start).startsWith(
        QStringLiteral("**********\nOpening connection to Made elsewhere (File Export)\n")));
    EXPECT_TRUE(log.text().mid(start).endsWith(QStringLiteral("***\nafter the factory\n")));
}

TEST(VLServerConnectionTest, UnsupportedOperationsAnswerNoWithoutAnError)
{
    auto server = VLFileServer::fileServer();
    server->setPath(VLTest::makeTemporaryFolder());
    const auto connection = VLServerConnection::initWithServer(server);
    const auto delegate = std::make_shared<CountingDelegate>();
    connection->setDelegate(delegate);
    // One error object goes through all three calls, so a single null check afterwards covers them
    // all.
    VLError error;
    EXPECT_FALSE(connection->listFilesAtPath(QStringLiteral("/"), &error));
    EXPECT_FALSE(connection->readFileAtPath(QStringLiteral("/a"), &error));
    EXPECT_FALSE(connection->createDirectoryAtPath(QStringLiteral("/b"), &error));
    EXPECT_TRUE(error.isNull());
    // Nothing was started, so cancelling must not reach the delegate with a cancel event either.
    connection->cancel();
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_TRUE(delegate->events.isEmpty());
}

TEST(VLServerConnectionTest, DeliveriesEndWithTheOperationAndDropWhatIsStale)
{
    const auto connection = std::make_shared<ProbeConnection>(VLFileServer::fileServer());
    const auto delegate = std::make_shared<CountingDelegate>();
    connection->setDelegate(delegate);
    using Delivery = ProbeConnection::Delivery;
    using Ending = ProbeConnection::Ending;

    const quint64 first = connection->beginOperation();
    // The worker is joined before main spins, so both deliveries are already queued when the first
    // one runs. The ending one must not take effect early and swallow the progress event queued
    // ahead of it.
    std::thread([&] {
        connection->note(first, Delivery::Post, Ending::No, QStringLiteral("progress"));
        connection->note(first, Delivery::Post, Ending::Yes, QStringLiteral("error"));
    }).join();
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_TRUE(connection->hasOperationEnded(first));
    std::thread([&] {
        connection->note(first, Delivery::Post, Ending::Yes, QStringLiteral("late cancel"));
        // Returns although main runs nothing meanwhile: a wait for an ended operation has nothing to wait
        // for.
        connection->note(first, Delivery::Wait, Ending::No, QStringLiteral("late progress"));
    }).join();
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_EQ(delegate->events, QStringList({"progress", "error"}));

    delegate->events.clear();
    // Beginning the third operation makes the second stale. Its delivery is dropped although it is
    // marked as ending, and it must not end the third one.
    const quint64 second = connection->beginOperation();
    const quint64 third = connection->beginOperation();
    connection->note(second, Delivery::Post, Ending::Yes, QStringLiteral("superseded"));
    connection->note(third, Delivery::Post, Ending::No, QStringLiteral("current"));
    // Read without spinning the event loop: a Post made on main itself has to arrive before the
    // call returns.
    EXPECT_EQ(delegate->events, QStringList({"current"}));
    EXPECT_FALSE(connection->hasOperationEnded(third));
}

TEST(VLServerConnectionTest, AWorkerWaitingOnMainIsFreedWhenTheConnectionIsReleased)
{
    auto connection = std::make_shared<ProbeConnection>(VLFileServer::fileServer());
    const auto delegate = std::make_shared<CountingDelegate>();
    connection->setDelegate(delegate);
    const quint64 operation = connection->beginOperation();
    std::atomic<bool> waiting{false};
    std::atomic<bool> returned{false};
    // The worker gets a copy of the channel, not the connection. A shared pointer in this capture
    // would keep the connection alive, and the reset below would then release nothing.
    std::thread worker([channel = connection->deliveryChannel(), operation, &waiting, &returned] {
        waiting = true;
        channel.deliver(operation, ProbeConnection::Delivery::Wait, ProbeConnection::Ending::No,
                        [](VLServerConnection &, VLServerConnectionDelegate &delegate) {
                            static_cast<CountingDelegate &>(delegate).events << QStringLiteral("stale");
                        });
        returned = true;
    });
    // Main does not run its queue here: only the release can free the worker.
    while (!waiting)
        std::this_thread::yield();
    // The flag is raised just before deliver() is called, so it only tells that the worker is
    // about to wait. The pause gives it time to get into the wait before the check that it has not
    // returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned);
    // Drops the test's only reference and so destroys the connection. If that did not free the
    // worker, the join below would hang.
    connection.reset();
    worker.join();
    EXPECT_TRUE(returned);
    // Gives a block left in main's queue its chance to run, so that an empty event list means it
    // was dropped and not merely late.
    VLTest::spinEventLoop(std::chrono::milliseconds(50));
    EXPECT_TRUE(delegate->events.isEmpty());
}

TEST(VLServerConnectionTest, ReachabilityResolvesTheNameAndLogsOnlyFromIsReachable)
{
    const struct
    {
        // The ".invalid" top-level domain is reserved and never resolves, so the failing row does
        // not depend on the network.
        const char *name;
        bool reachable;
    } cases[] = {{"127.0.0.1", true}, {"localhost", true}, {"host.invalid", false}, {"", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const VLHost host(QString::fromUtf8(c.name));
        VLLogCapture capture;
        EXPECT_EQ(VLHost::localhostHasAvailableConnectionToHost(host), c.reachable);
        // Checked before isReachable() is called, because both calls write into the same capture.
        // For the empty name the expected message has two spaces in a row, between "name" and
        // "address".
        EXPECT_TRUE(capture.lines().isEmpty());
        EXPECT_EQ(host.isReachable(), c.reachable);
        EXPECT_EQ(capture.contains(QStringLiteral("Unable to create reachability with name %1 address (null)")
                                       .arg(QString::fromUtf8(c.name))),
                  !c.reachable);
    }
}

} // namespace
