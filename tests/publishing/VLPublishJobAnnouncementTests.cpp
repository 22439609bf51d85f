// The announcement stage of a publish job, to a local folder and the Twitter and bit.ly peer on loopback.

#include "../model/VLLibraryTestFixture.h"
#include "VLSharingPeer.h"

#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "platform/VLMainQueue.h"
#include "platform/VLOperationQueue.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"
#include "publishing/VLPublishLogController.h"
#include "servers/VLFileServer.h"
#include "servers/VLKeychainHelpers.h"
#include "weblogs/VLTwitterConnection.h"
#include "weblogs/VLTwitterSettings.h"

namespace {

// Each test starts from a new library whose feed publishes to a temporary local folder, so the
// upload itself needs no network. The Twitter and bit.ly addresses are redirected to m_peer
// through the user defaults, and a token is planted in the keychain. The tests then change one
// thing, run publish() and compare the recorded notifications with what the peer received.
class VLPublishJobAnnouncementTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        QString problem;
        ASSERT_TRUE(m_peer.start(&problem)) << problem.toStdString();
        VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
        defaults.setObject(m_peer.url().toString(), QStringLiteral("VLTwitterAPIURL"));
        defaults.setObject(m_peer.url().toString(), QStringLiteral("VLBitlyAPIURL"));
        defaults.setObject(QString::fromLatin1(VLSharingPeer::ConsumerKey), QStringLiteral("VLTwitterConsumerKey"));
        defaults.setObject(QString::fromLatin1(VLSharingPeer::ConsumerSecret),
                           QStringLiteral("VLTwitterConsumerSecret"));
        // The publish log is shared by the whole process, so lines of an earlier test could
        // otherwise satisfy publishLogReceives().
        VLPublishLogController::sharedLogController().clear();

        m_library = installNewLibrary(true);
        m_feed = placedFeed(*makeFolder(*m_library, QStringLiteral("Shows")), QStringLiteral("show.xml"),
                            MinimalChannelFile);
        m_server = VLFileServer::fileServer();
        m_server->setName(QStringLiteral("Site"));
        m_server->setPath(VLTest::makeTemporaryFolder());
        m_library->insertObjectInServersAtIndex(m_server, 0);
        m_feed->feedAttributes()->setServer(m_server);
        m_feed->feedAttributes()->setServerFilename(QStringLiteral("show.xml"));
        // The feed counts as published a day ago, while addItem() stamps its items as edited now,
        // so they are newer than the last publish.
        m_feed->feedAttributes()->setLastPublished(QDateTime::currentDateTimeUtc().addDays(-1));

        const auto settings = twitter();
        settings->setSendUpdates(true);
        settings->setAccountName(QStringLiteral("peer"));
        settings->setAccountIdentifier(QStringLiteral("4321"));
        // The entry's name ends in 4321, the account identifier set just above. The two must be
        // changed together.
        VLKeychainSetGenericPassword(QStringLiteral("Velmor::OAuth::Twitter:4321"), QStringLiteral("Velmor"),
                                     QStringLiteral("oauth_token=accessTokenKey0123456789ab&oauth_token_secret="
                                                    "accessTokenSecret"));
        // Both lists grow in the same handler, so entry i of m_userInfos belongs to entry i of
        // m_events. The failure test relies on this to find the details of one notification.
        for (const QString &name :
             {VLPublishJobWillStartSendingAnnouncementsNotification,
              VLPublishJobDidSendAnnouncementNotification, VLPublishJobDidFailToSendAnnouncementNotification,
              VLPublishJobDidEndNotification})
            observe(name, [this, name](const VLNotification &notification) {
                m_events.append(name);
                m_userInfos.append(notification.userInfo);
            });
        undoManager().removeAllActions();
    }

    void TearDown() override
    {
        // A job that timed out in publish() may still be running, so the queue is drained before
        // the base fixture is torn down.
        m_queue.waitUntilAllOperationsAreFinished();
        VLLibraryTestFixture::TearDown();
    }

    std::shared_ptr<VLTwitterSettings> twitter() const { return m_feed->feedAttributes()->twitterSettings(); }

    // A new item at the end of the feed, edited now and dated an hour ago: due to be published.
    std::shared_ptr<VLFeedItem> addItem(const QString &title)
    {
        auto item = VLFeedItem::initWithFeed(m_feed);
        item->setGuid(QStringLiteral("urn:velmor:") + title);
        item->setTitle(title);
        item->setLink(QUrl(QStringLiteral("https://example.org/") + title));
        item->setPubDate(QDateTime::currentDateTimeUtc().addSecs(-3600));
        // Inserting at the current size appends, so items stand in the feed in the order of the
        // addItem() calls.
        m_feed->insertObjectInItemsAtIndex(item, m_feed->items().size());
        item->itemAttributes()->setLastEdited(QDateTime::currentDateTimeUtc());
        undoManager().removeAllActions();
        return item;
    }

    // Runs a job of the feed until it has finished; the job, or none on timeout.
    std::shared_ptr<VLPublishJob> publish(const std::function<void(const std::shared_ptr<VLPublishJob> &)> &started = {})
    {
        // Pending writes of the library manager are finished first. The lists are then cleared, so
        // they describe this run alone.
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        m_events.clear();
        m_userInfos.clear();
        auto job = VLPublishJob::publishJobWithFeed(m_feed);
        if (started)
            started(job);
        job->addToQueue(m_queue);
        if (!VLTest::waitUntil([&] { return job->isFinished(); }, std::chrono::seconds(30)))
            return nullptr;
        // A job in error fails the test here but is still returned, so a caller's ASSERT_TRUE
        // tells only that the job finished in time.
        EXPECT_FALSE(job->isError()) << job->error().toString().toStdString();
        return job;
    }

    // Counts within the latest publish(), which empties the list before it starts the job.
    qsizetype countOf(const QString &name) const { return m_events.count(name); }

    // The publish log takes its lines through the main queue, so a line can arrive after the job ended.
    static bool publishLogReceives(const QString &text)
    {
        return VLTest::waitUntil([&] { return VLPublishLogController::sharedLogController().text().contains(text); },
                                 std::chrono::seconds(10));
    }

    VLSharingPeer m_peer;
    // One operation at a time: a job that does not give back its place keeps the next one from
    // running.
    VLOperationQueue m_queue{1};
    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFeed> m_feed;
    std::shared_ptr<VLFileServer> m_server;
    QStringList m_events;
    QList<QVariantMap> m_userInfos;
};

// Three of the four items are announced, in the order in which they were added. "Earlier" was
// edited just now like the others, but its publish date of two days ago keeps it out.
TEST_F(VLPublishJobAnnouncementTest, NewItemsAreAnnouncedNewestFirstAndPublishedOnesNever)
{
    addItem(QStringLiteral("Three"));
    addItem(QStringLiteral("Two"));
    addItem(QStringLiteral("One"));
    const auto earlier = addItem(QStringLiteral("Earlier"));
    earlier->itemAttributes()->setLastPublished(QDateTime::currentDateTimeUtc().addDays(-2));

    const auto job = publish();
    ASSERT_TRUE(job);
    EXPECT_EQ(m_peer.postedStatuses(), QStringList({"Three https://example.org/Three", "Two https://example.org/Two",
                                                    "One https://example.org/One"}));
    EXPECT_EQ(m_events, QStringList({VLPublishJobWillStartSendingAnnouncementsNotification,
                                     VLPublishJobDidSendAnnouncementNotification,
                                     VLPublishJobDidSendAnnouncementNotification,
                                     VLPublishJobDidSendAnnouncementNotification, VLPublishJobDidEndNotification}));
    EXPECT_EQ(m_userInfos.first().value(VLPublishJobAnnouncementsServiceName).toString(), QStringLiteral("Twitter"));
    EXPECT_EQ(m_userInfos.first().value(VLPublishJobNumberOfAnnouncements).toULongLong(), 3u);
    EXPECT_EQ(job->numberOfItemsToAnnounce(), 3);
    // A job that succeeds has no closing status here: it keeps the one of the last stage it went
    // through.
    EXPECT_EQ(job->status(), quint64(VLPublishJob::VLPublishJobStatusSendingAnnouncements));

    // Stamped as published: nothing is announced again.
    const auto again = publish();
    ASSERT_TRUE(again);
    // The events were cleared for the second run, so zero is expected. The peer keeps its statuses
    // across runs, so its total stays at 3.
    EXPECT_EQ(countOf(VLPublishJobWillStartSendingAnnouncementsNotification), 0);
    EXPECT_EQ(m_peer.postedStatuses().size(), 3);
}

// The peer accepts "Three" and refuses "Two" as a duplicate, and "One" is not tried any more. That
// makes two posted statuses, one sent notification and one failure. publish() also checks that the
// job is not in error, so a refused announcement does not spoil the publish.
TEST_F(VLPublishJobAnnouncementTest, AFailedAnnouncementEndsTheStageButNotTheJob)
{
    addItem(QStringLiteral("Three"));
    addItem(QStringLiteral("Two"));
    addItem(QStringLiteral("One"));
    m_peer.setMode({{"twitter", "errors187"}, {"failStatus", 2}});
    ASSERT_TRUE(publish());
    EXPECT_EQ(m_peer.postedStatuses().size(), 2);
    EXPECT_EQ(countOf(VLPublishJobDidSendAnnouncementNotification), 1);
    EXPECT_EQ(countOf(VLPublishJobDidEndNotification), 1);
    EXPECT_TRUE(publishLogReceives(QStringLiteral("Error posting to Twitter: Status is a duplicate.")));
    // The desktop hears of it too, with the service and the reason.
    ASSERT_EQ(countOf(VLPublishJobDidFailToSendAnnouncementNotification), 1);
    // The position of the failure in m_events picks the user info that came with it.
    const QVariantMap failure =
        m_userInfos.at(m_events.indexOf(VLPublishJobDidFailToSendAnnouncementNotification));
    EXPECT_EQ(failure.value(VLPublishJobAnnouncementsServiceName).toString(), QStringLiteral("Twitter"));
    EXPECT_EQ(failure.value(VLPublishJobError).toString(), QStringLiteral("Status is a duplicate."));
}

TEST_F(VLPublishJobAnnouncementTest, NoAuthorizedAccountMeansNoStage)
{
    addItem(QStringLiteral("One"));
    // Sending stays switched on and the keychain entry stays in place. Clearing the account
    // identifier is enough to skip the stage, without a start notification or a request to the
    // peer.
    twitter()->setAccountIdentifier(QString());
    ASSERT_TRUE(publish());
    EXPECT_EQ(m_events, QStringList({VLPublishJobDidEndNotification}));
    EXPECT_TRUE(m_peer.requests().isEmpty());
}

TEST_F(VLPublishJobAnnouncementTest, ATokenLostWhileShorteningEndsTheStageAndPublishingGoesOn)
{
    addItem(QStringLiteral("One"));
    const auto settings = twitter();
    settings->setUseURLShortener(true);
    settings->setShortenerUsername(QStringLiteral("login"));
    settings->setShortenerAPIKey(QStringLiteral("R_key"));
    // The delayed answers leave time for the block posted below to reset the token while the
    // shortener's reply is still outstanding.
    m_peer.setMode({{"delayMilliseconds", 300}});
    observe(VLPublishJobWillStartSendingAnnouncementsNotification, [](const VLNotification &notification) {
        auto *job = notification.objectAs<VLPublishJob>();
        // Once the first update has gone to the shortener.
        VLMainQueue::post([connection = std::weak_ptr(job->twitterConnection())] {
            if (const auto held = connection.lock())
                held->resetAuthorizationData();
        });
    });
    ASSERT_TRUE(publish());
    EXPECT_TRUE(m_peer.postedStatuses().isEmpty());
    EXPECT_EQ(countOf(VLPublishJobDidEndNotification), 1);
    EXPECT_TRUE(publishLogReceives(QStringLiteral("Error posting to Twitter:")));
    // The queue is free for the next job.
    addItem(QStringLiteral("Two"));
    // The queue has a single place. Had the first job kept it, this one would wait until the
    // timeout and publish() would return null.
    EXPECT_TRUE(publish());
}

} // namespace
