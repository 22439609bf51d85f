// Sharing jobs on the sharing manager's queue, posting to the loopback peer.

#include "VLSharingTestFixture.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "platform/VLNotificationCenter.h"
#include "weblogs/VLBatchSharingJob.h"
#include "weblogs/VLSharingManager.h"
#include "weblogs/VLTwitterSharingJob.h"

namespace {

// Records what a job reports, in order, with the items' titles.
class JobRecorder : public VLSharingJobDelegate
{
public:
    // One list for the job's reports and for the end notification, so a single comparison checks
    // their order across both.
    QStringList events;
    VLError lastError;
    // Runs inside the report that an item is about to be posted, which lets a test act on the job
    // at exactly that point.
    std::function<void(VLSharingJob &)> onWillPost;

    void sharingJobDidStart(VLSharingJob &) override { events.append(QStringLiteral("start")); }
    void sharingJobDidEncounterError(VLSharingJob &, const VLError &error) override
    {
        events.append(QStringLiteral("error"));
        lastError = error;
    }
    void sharingJobDidEnd(VLSharingJob &) override { events.append(QStringLiteral("end")); }
    void sharingJobWillPostUpdates(VLSharingJob &, qsizetype count) override
    {
        events.append(QStringLiteral("will %1").arg(count));
    }
    void sharingJobWillPostUpdateForItem(VLSharingJob &job, const std::shared_ptr<VLFeedItem> &item) override
    {
        events.append(QStringLiteral("posting ") + item->title());
        if (onWillPost)
            onWillPost(job);
    }
    void sharingJobDidPostUpdateForItem(VLSharingJob &, const std::shared_ptr<VLFeedItem> &item) override
    {
        // Accepts a null item, which leaves the entry as "posted " with nothing after it.
        events.append(QStringLiteral("posted ") + (item ? item->title() : QString()));
    }
};

class VLSharingJobTest : public VLSharingTestFixture
{
protected:
    void SetUp() override
    {
        VLSharingTestFixture::SetUp();
        feed = VLLibraryObject::create<VLFeed>();
        // Replaces the settings made by the base fixture with the feed's own, since a batch job
        // posts with those. This must come before authorize(), which writes the account into
        // whatever settings points to.
        settings = feed->feedAttributes()->twitterSettings();
        authorize();
        for (const char *title : {"One", "Two", "Three"}) {
            auto item = VLFeedItem::initWithFeed(feed);
            item->setTitle(QString::fromLatin1(title));
            item->setLink(QUrl(QStringLiteral("https://example.org/") + QString::fromLatin1(title)));
            items.append(item);
        }
        // Registered before any job exists, so it is not tied to a particular one. The callback
        // captures the fixture, which is why TearDown has to remove it.
        endToken = VLNotificationCenter::defaultCenter().addObserver(
            VLSharingJobDidEndNotification, nullptr, [this](const VLNotification &) {
                jobRecorder->events.append(QStringLiteral("end notification"));
            });
    }

    void TearDown() override { VLNotificationCenter::defaultCenter().removeObserver(endToken); }

    // Adds the job to the manager and waits for its end notification.
    bool run(const std::shared_ptr<VLSharingJob> &job)
    {
        // The delegate is set before the job is queued; set later, it could miss the first
        // reports.
        job->setDelegate(jobRecorder);
        VLSharingManager::sharedManager().addJob(job);
        // Looks for the notification anywhere in the list, so the events must be cleared before a
        // second run, or the wait would end at once on the old entry.
        return VLTest::waitUntil([&] { return jobRecorder->events.contains(QStringLiteral("end notification")); });
    }

    std::shared_ptr<VLFeed> feed;
    QList<std::shared_ptr<VLFeedItem>> items;
    std::shared_ptr<JobRecorder> jobRecorder = std::make_shared<JobRecorder>();
    VLNotificationCenter::Token endToken = 0;
};

TEST_F(VLSharingJobTest, AFailedBatchIsRerunFromTheItemThatFailed)
{
    // The peer fails the second status with error 187.
    peer.setMode({{"twitter", "errors187"}, {"failStatus", 2}});
    const auto job = VLBatchSharingJob::twitterSharingJobForFeed(*feed, items);
    ASSERT_TRUE(run(job));
    EXPECT_TRUE(job->isError());
    EXPECT_EQ(jobRecorder->lastError.code(), 187);
    // The batch stops at "Two": "Three" is never announced, but the job still ends in the regular
    // way, with its end report and notification.
    EXPECT_EQ(jobRecorder->events,
              QStringList({"start", "will 3", "posting One", "posted One", "posting Two", "error", "end",
                           "end notification"}));

    peer.setMode({});
    jobRecorder->events.clear();
    // The new job starts with the item that failed and goes on with those never reached; "One" is
    // not sent again.
    const auto rerun = job->jobToRerunFailedItems();
    ASSERT_TRUE(rerun);
    ASSERT_TRUE(run(rerun));
    EXPECT_FALSE(rerun->isError());
    // "Two" is listed twice because the peer also records the attempt it refused.
    EXPECT_EQ(peer.postedStatuses(),
              QStringList({"One https://example.org/One", "Two https://example.org/Two", "Two https://example.org/Two",
                           "Three https://example.org/Three"}));
    // A finished job stays in the manager's list, even after its rerun.
    EXPECT_TRUE(VLSharingManager::sharedManager().jobs().contains(job));
}

TEST_F(VLSharingJobTest, ACancelledBatchPostsNothingMore)
{
    const auto job = VLBatchSharingJob::twitterSharingJobForFeed(*feed, items);
    // Cancels while "One" is being announced. That status still reaches the peer, but its success
    // is not reported, the other two are never sent, and the job does not count as failed.
    jobRecorder->onWillPost = [](VLSharingJob &running) { running.cancel(); };
    ASSERT_TRUE(run(job));
    EXPECT_EQ(peer.postedStatuses().size(), 1);
    EXPECT_FALSE(jobRecorder->events.contains(QStringLiteral("posted One")));
    EXPECT_FALSE(job->isError());
}

TEST_F(VLSharingJobTest, SingleJobsSendTheirTextAndAuthorizationErrorsNameTheService)
{
    // The manager outlives the tests, so its list is compared by growth and not by size.
    const qsizetype jobsBefore = VLSharingManager::sharedManager().jobs().size();
    const QString text = QStringLiteral("My own text, as edited: https://example.org/x");
    const auto job = VLTwitterSharingJob::twitterSharingJobWithText(text, items.first());
    ASSERT_TRUE(run(job));
    EXPECT_EQ(peer.postedStatuses(), QStringList({text}));
    // Unlike a batch, a single job does not announce the item with a "posting" entry.
    EXPECT_EQ(jobRecorder->events,
              QStringList({"start", "will 1", "posted One", "end", "end notification"}));

    // The connection's report of a refused authorization names the service.
    jobRecorder->events.clear();
    const auto refused = VLTwitterSharingJob::twitterSharingJobWithText(text, items.first());
    refused->setDelegate(jobRecorder);
    // Calls the connection's report directly on a job that was never queued, which brings out the
    // job's own error without any request. The job must replace the empty error passed here with
    // one that names the service.
    refused->sharingConnectionDidEncounterAuthorizationError(*refused->connection(), VLError());
    ASSERT_TRUE(VLTest::waitUntil([&] { return jobRecorder->events.contains(QStringLiteral("end notification")); }));
    EXPECT_TRUE(refused->isError());
    EXPECT_EQ(jobRecorder->lastError.domain(), QStringLiteral("VLAnnouncementJob"));
    EXPECT_EQ(jobRecorder->lastError.code(), 10001);
    EXPECT_EQ(jobRecorder->lastError.localizedDescription(),
              QStringLiteral("Velmor requires authorization from Twitter to post updates. Check the settings in the "
                             "Sharing section of the Settings view and try again."));

    // Without an account identifier no stored token can be found, so the job fails in the
    // connection and not at the peer.
    settings->setAccountIdentifier(QString());
    jobRecorder->events.clear();
    const auto withoutToken = VLTwitterSharingJob::twitterSharingJobWithText(text, items.first());
    ASSERT_TRUE(run(withoutToken));
    EXPECT_EQ(jobRecorder->lastError.code(), VLTwitterConnection::NoAccessTokenError);
    // Two more, not three: the refused job was never added to the manager.
    EXPECT_EQ(VLSharingManager::sharedManager().jobs().size(), jobsBefore + 2);
}

} // namespace
