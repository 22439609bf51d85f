/*
 * Runs real publish jobs against a weblog peer that logs its requests and a temporary folder that
 * plays the file server, then checks the order of the notifications, the calls the peer got and
 * what came back into the items. SetUp wires a feed to both targets; a test adds items with chosen
 * dates, sends a job through run() or queues it itself, and compares the recorded lists. The
 * peer's log is never reset here, so newRequests() reads from a mark that has to be moved before
 * each phase to be checked.
 */
#include "../model/VLLibraryTestFixture.h"
#include "VLWeblogPeer.h"

#include "model/VLCategory.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLOperationQueue.h"
#include "publishing/VLEnclosureUpload.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"
#include "servers/VLFileServer.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/VLWeblogConnection.h"
#include "weblogs/VLWeblogItemAttributes.h"

#include <QDir>
#include <QJsonArray>

namespace {

// The names observeJob() listens to. A notification missing here is never recorded, so the exact
// comparisons of m_events can't notice it; one listed here must stand in the expected lists
// whenever a job posts it. The finished-upload name appears in no expected list, so those
// comparisons also prove that it isn't posted.
QStringList weblogStageNotifications()
{
    return {
        VLPublishJobWillStartNotification,
        VLPublishJobWillStartUploadingFileNotitication,
        VLPublishJobDidFinishUploadingFileNotitication,
        VLPublishJobWillRefreshWeblogNotification,
        VLPublishJobWillUpdateWeblogNotification,
        VLPublishJobDidUpdateWeblogEntryNotification,
        VLPublishJobDidUpdateWeblogNotification,
        VLPublishJobDidWillRestartAfterUpdatingWeblogNotification,
        VLPublishJobDidEndNotification,
        VLPublishJobDidEncounterErrorNotification,
        VLPublishJobWillCancelNotification,
        VLPublishJobDidCancelNotification,
    };
}

// Each test starts with future items action 2 and a last publication one day ago. Against that
// date an item edited now counts as changed, and one edited 72 hours ago counts as published.
class VLPublishJobWeblogTests : public VLWeblogPeerSuite<VLLibraryTestFixture>
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_feed = placedFeed(*makeFolder(*m_library, QStringLiteral("Shows")), QStringLiteral("show.xml"),
                            MinimalChannelFile);
        m_site = VLTest::makeTemporaryFolder();
        m_server = VLFileServer::fileServer();
        m_server->setName(QStringLiteral("Export"));
        m_server->setPath(m_site);
        // The server joins the library before the feed's record refers to it.
        m_library->insertObjectInServersAtIndex(m_server, 0);
        m_feed->feedAttributes()->setServer(m_server);
        m_feed->feedAttributes()->setServerFilename(QStringLiteral("show.xml"));

        m_weblog = VLWeblog::weblog();
        m_weblog->setName(QStringLiteral("Field Notes"));
        m_weblog->setWeblogSoftware(VLWeblog::WordPressSoftware);
        m_weblog->setEndpointURL(s_peer->endpointURL());
        m_weblog->setSiteURL(s_peer->siteURL());
        m_weblog->setUserName(VLWeblogPeer::UserName);
        m_weblog->setPassword(VLWeblogPeer::Password);
        m_library->addWeblog(m_weblog);
        m_feed->feedAttributes()->setWeblog(m_weblog);
        // Published a day ago, later items held back and scheduled.
        m_feed->feedAttributes()->setPublishFutureItemsAction(2);
        // The reference for "changed": the helpers below date edits relative to now, so 0 hours
        // falls after this moment and -48 or -72 hours before it.
        m_feed->feedAttributes()->setLastPublished(QDateTime::currentDateTimeUtc().addDays(-1));
        m_files = VLTest::makeTemporaryFolder();
        // Requests logged up to here belong to earlier work; the checks skip them.
        m_requestsBefore = s_peer->requests().size();
        undoManager().removeAllActions();
    }

    void TearDown() override
    {
        // A test that stops at a failed ASSERT can leave a job queued. It has to end before the
        // library is taken apart, because its notifications reach recorders that write into this
        // fixture.
        m_queue.waitUntilAllOperationsAreFinished();
        VLLibraryTestFixture::TearDown();
    }

    // An item at the end of the feed (so added oldest last), dated and last edited the given hours from now.
    std::shared_ptr<VLFeedItem> addItem(const QString &title, qint64 hoursFromNow, qint64 editedHoursFromNow)
    {
        auto item = VLFeedItem::initWithFeed(m_feed);
        // A GUID of this form marks an item that was not posted: posting replaces it with the
        // weblog's own, which contains "?p=".
        item->setGuid(QStringLiteral("urn:velmor:") + title);
        item->setTitle(title);
        item->setDescriptionText(QStringLiteral("<p>") + title + QStringLiteral("</p>"));
        item->setPubDate(QDateTime::currentDateTimeUtc().addSecs(hoursFromNow * 3600));
        m_feed->insertObjectInItemsAtIndex(item, m_feed->items().size());
        // Set as the last change to the item, so that no other step of this helper can follow the
        // edit time the test asked for.
        item->itemAttributes()->setLastEdited(
            QDateTime::currentDateTimeUtc().addSecs(editedHoursFromNow * 3600));
        undoManager().removeAllActions();
        return item;
    }
    // A changed item of the last hour: scheduled with a past date, so due.
    std::shared_ptr<VLFeedItem> addChangedItem(const QString &title, qint64 hoursAgo)
    {
        // Only the publication date moves with hoursAgo. With 3, the item is dated three hours
        // back but edited now, so it is both due and changed.
        return addItem(title, -hoursAgo, 0);
    }

    // Gives the item a local media file to upload. The path follows the title, so "Newer" yields
    // Newer.mp3, while the job is expected to announce the upload as newer.mp3.
    void markEnclosureFile(const std::shared_ptr<VLFeedItem> &item)
    {
        const QString path = m_files + QStringLiteral("/") + item->title() + QStringLiteral(".mp3");
        writeFile(path, QByteArray(2048, 'x'));
        item->itemAttributes()->setEnclosureUpload(
            VLEnclosureUpload::enclosureUploadForItem(item, QUrl::fromLocalFile(path)));
    }

    // Records and runs one job to its end, and returns false if it hasn't finished after 30
    // seconds. It calls observeJob() itself, so a test that has already done so must queue the job
    // directly or each event is recorded twice.
    bool run(const std::shared_ptr<VLPublishJob> &job)
    {
        observeJob(job);
        job->addToQueue(m_queue);
        const bool finished = VLTest::waitUntil([&] { return job->isFinished(); }, std::chrono::seconds(30));
        // Model files are written on the library manager's queue; after this wait no such write is
        // still under way when the test reads its results.
        manager().operationQueue().waitUntilAllOperationsAreFinished();
        return finished;
    }
    // Recorders stay in place after the job ends, and the check of the object keeps jobs apart
    // when a test runs several. The three lists grow in the same step, so index 3 means the same
    // notification in m_events, m_userInfos and m_statuses.
    void observeJob(const std::shared_ptr<VLPublishJob> &job)
    {
        for (const QString &name : weblogStageNotifications())
            observe(name, [this, job](const VLNotification &notification) {
                if (notification.object != job.get())
                    return;
                const QString file = notification.userInfo.value(VLPublishJobFilename).toString();
                // An upload is recorded as name, space and file name, such as the upload name
                // followed by " show.xml"; the others are recorded as the bare name.
                m_events.append(file.isEmpty() ? notification.name : notification.name + u' ' + file);
                m_userInfos.append(notification.userInfo);
                // Read while the notification is being delivered, so it is the job's status at
                // that stage and not its final one.
                m_statuses.append(job->status());
            });
    }

    QList<QJsonObject> newRequests() const { return s_peer->requests().mid(m_requestsBefore); }
    QStringList newMethods() const
    {
        QStringList methods;
        for (const QJsonObject &request : newRequests())
            methods.append(request.value(QStringLiteral("method")).toString());
        return methods;
    }
    // A missing or unreadable file gives an empty string, so a contains() check fails in the
    // ordinary way.
    QString publishedFeed() const
    {
        QFile file(m_site + QStringLiteral("/show.xml"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    VLOperationQueue m_queue{1};
    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFeed> m_feed;
    std::shared_ptr<VLFileServer> m_server;
    std::shared_ptr<VLWeblog> m_weblog;
    QString m_site;
    QString m_files;
    // The length of the peer's log when the phase under test began. A test that runs a second job
    // sets it again, together with clearing m_events.
    qsizetype m_requestsBefore = 0;
    QStringList m_events;
    QList<QVariantMap> m_userInfos;
    QList<quint64> m_statuses;
};

// Of five items, Older (3 hours) and Newer (1 hour) are posted, in that order although Newer
// stands first in the feed. The media file goes up before the posts, and the feed file after them,
// because it must carry the GUIDs and links the weblog returned.
TEST_F(VLPublishJobWeblogTests, ChangedItemsArePostedOldestFirstBeforeTheHeldBackFeedFile)
{
    const auto future = addItem(QStringLiteral("Future"), 48, 0);
    const auto newer = addChangedItem(QStringLiteral("Newer"), 1);
    const auto draft = addChangedItem(QStringLiteral("Drafted"), 2);
    // A draft with the same GUID as an item of the feed gives that item the draft status, which
    // keeps it out of the posts although it is changed and due.
    m_feed->addDraft(VLFeedItem::initWithFeed(m_feed));
    m_feed->drafts().first()->setGuid(draft->guid());
    const auto older = addChangedItem(QStringLiteral("Older"), 3);
    const auto published = addItem(QStringLiteral("Published"), -72, -72);
    // The statuses are preconditions. Checking them first separates a wrong setup from a wrong
    // choice made by the job.
    ASSERT_EQ(published->itemAttributes()->itemStatus(), VLFeedItemAttributes::PublishedStatus);
    ASSERT_EQ(draft->itemAttributes()->itemStatus(), VLFeedItemAttributes::DraftStatus);
    ASSERT_EQ(future->itemAttributes()->itemStatus(), VLFeedItemAttributes::ScheduledStatus);
    auto news = VLCategory::categoryWithName(QStringLiteral("News"), QString());
    m_feed->addItemCategory(news);
    older->addCategory(news);
    older->weblogAttributes()->setTags({QStringLiteral("field"), QStringLiteral("sound")});
    markEnclosureFile(newer);

    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    ASSERT_TRUE(run(job));
    ASSERT_FALSE(job->isError()) << job->error().toString().toStdString();
    EXPECT_EQ(m_events,
              (QStringList{
                  VLPublishJobWillStartNotification,
                  VLPublishJobWillStartUploadingFileNotitication + QStringLiteral(" newer.mp3"),
                  VLPublishJobWillRefreshWeblogNotification, VLPublishJobWillUpdateWeblogNotification,
                  VLPublishJobDidUpdateWeblogEntryNotification, VLPublishJobDidUpdateWeblogEntryNotification,
                  VLPublishJobDidWillRestartAfterUpdatingWeblogNotification,
                  VLPublishJobWillStartUploadingFileNotitication + QStringLiteral(" show.xml"),
                  VLPublishJobDidEndNotification}))
        << m_events.join(u'\n').toStdString();
    // Index 3 is the announcement of the weblog update in the list above, and index 4 the first
    // entry posted.
    EXPECT_EQ(m_userInfos.at(3).value(VLPublishJobNumberOfWeblogPosts).toLongLong(), 2);
    EXPECT_EQ(m_statuses.at(3), VLPublishJob::VLPublishJobStatusUpdatingWeblog);
    // Above zero in this run, which restarts after the weblog stage; a run that goes straight on
    // to the feed file reports 0.0.
    EXPECT_GT(job->weblogTimeInterval(), 0.0);
    const auto firstEntry = m_userInfos.at(4).value(VLPublishJobWeblogEntry).value<VLWeblogEntryPointer>();
    ASSERT_TRUE(firstEntry);
    EXPECT_EQ(firstEntry->title, QStringLiteral("Older"));

    // One look at the recent posts serves the whole run. Each post then takes two calls: newPost
    // creates it and getPost reads back what the weblog made of it.
    EXPECT_EQ(newMethods(),
              (QStringList{QStringLiteral("metaWeblog.getRecentPosts"), QStringLiteral("metaWeblog.newPost"),
                           QStringLiteral("metaWeblog.getPost"), QStringLiteral("metaWeblog.newPost"),
                           QStringLiteral("metaWeblog.getPost")}));
    // Request 1 is the first newPost. Its parameters are blog id, user name, password and the
    // post's members, hence index 3; the peer logs each value wrapped in an object under "value".
    const QJsonObject firstPost = newRequests()
                                      .at(1)
                                      .value(QStringLiteral("params"))
                                      .toArray()
                                      .at(3)
                                      .toObject()
                                      .value(QStringLiteral("value"))
                                      .toObject();
    EXPECT_EQ(firstPost.value(QStringLiteral("title")).toObject().value(QStringLiteral("value")),
              QStringLiteral("Older"));
    // Tags travel as one string joined with a comma and a space.
    EXPECT_EQ(firstPost.value(QStringLiteral("mt_keywords")).toObject().value(QStringLiteral("value")),
              QStringLiteral("field, sound"));

    // The answers are in the items, and in the feed file that went up.
    for (const auto &item : {older, newer}) {
        SCOPED_TRACE(item->title().toStdString());
        EXPECT_TRUE(item->guid().startsWith(s_peer->siteURL().toString() + QStringLiteral("?p=")));
        EXPECT_TRUE(item->isPermaLink());
        EXPECT_TRUE(item->link().toString().contains(QLatin1String("/posts/")));
        EXPECT_TRUE(publishedFeed().contains(item->guid())) << publishedFeed().toStdString();
        EXPECT_TRUE(publishedFeed().contains(item->link().toString()));
        // The category came from the weblog's answer, so its presence shows that the answer was
        // merged, and the count of one that it was not merged twice.
        EXPECT_EQ(std::count_if(item->categories().cbegin(), item->categories().cend(),
                                [](const auto &category) {
                                    return category->name() == QLatin1String("From the blog");
                                }),
                  1);
    }
    EXPECT_EQ(std::count_if(
                  m_feed->itemCategories().cbegin(), m_feed->itemCategories().cend(),
                  [](const auto &category) { return category->name() == QLatin1String("From the blog"); }),
              1)
        << "a category the weblog added is added to the feed once";
    EXPECT_EQ(older->weblogAttributes()->tags(),
              (QStringList{QStringLiteral("field"), QStringLiteral("sound")}));
    EXPECT_EQ(published->guid(), QStringLiteral("urn:velmor:Published"));
    EXPECT_EQ(future->guid(), QStringLiteral("urn:velmor:Future"));
}

// Posts an episode, pushes it out of the weblog's recent posts and changes it. The second job must
// then find the post by the id in the item's GUID and edit it, not create another.
TEST_F(VLPublishJobWeblogTests, AChangedOlderPostIsUpdatedWithoutItsUnchangedEnclosure)
{
    const auto item = addChangedItem(QStringLiteral("Episode"), 1);
    auto enclosure = std::make_shared<VLItemEnclosure>();
    enclosure->setURL(QUrl(QStringLiteral("https://media.example.com/episode.mp3")));
    enclosure->setType(QStringLiteral("audio/mpeg"));
    enclosure->setLength(4096);
    item->setEnclosure(enclosure);
    ASSERT_TRUE(run(VLPublishJob::publishJobWithFeed(m_feed)));
    const QString guid = item->guid();
    ASSERT_TRUE(guid.contains(QLatin1String("?p="))) << guid.toStdString();

    // Ten newer posts push it out of the recent posts; then the item changes again.
    ASSERT_EQ(s_peer->seedPosts(10).size(), 10);
    item->setTitle(QStringLiteral("Episode, revised"));
    // The first run has just moved the last publication to about now. Five seconds ahead keeps the
    // new edit clearly later than that.
    item->itemAttributes()->setLastEdited(QDateTime::currentDateTimeUtc().addSecs(5));
    m_requestsBefore = s_peer->requests().size();
    m_events.clear();
    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    ASSERT_TRUE(run(job));
    ASSERT_FALSE(job->isError()) << job->error().toString().toStdString();
    EXPECT_EQ(newMethods(),
              (QStringList{QStringLiteral("metaWeblog.getRecentPosts"), QStringLiteral("metaWeblog.getPost"),
                           QStringLiteral("metaWeblog.editPost"), QStringLiteral("metaWeblog.getPost")}));
    const QJsonArray params = newRequests().at(2).value(QStringLiteral("params")).toArray();
    // The post id is the part after the equals sign: a GUID ending in "?p=17" gives "17".
    EXPECT_EQ(params.at(0).toObject().value(QStringLiteral("value")).toString(),
              guid.section(QLatin1Char('='), 1));
    const QJsonObject members = params.at(3).toObject().value(QStringLiteral("value")).toObject();
    EXPECT_EQ(members.value(QStringLiteral("title")).toObject().value(QStringLiteral("value")),
              QStringLiteral("Episode, revised"));
    EXPECT_FALSE(members.contains(QStringLiteral("enclosure"))) << "an unchanged enclosure is not sent again";
    EXPECT_EQ(item->guid(), guid);
}

// With no media file waiting, the job doesn't restart: the update ends with the notification for
// the whole weblog, and the same run uploads the feed file. A second job finds no item to post and
// leaves out the weblog stage altogether.
TEST_F(VLPublishJobWeblogTests, TheFeedFileAloneFollowsThePostsAndNothingToPostMakesNoRequest)
{
    addChangedItem(QStringLiteral("Only"), 1);
    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    ASSERT_TRUE(run(job));
    EXPECT_EQ(
        m_events,
        (QStringList{VLPublishJobWillStartNotification, VLPublishJobWillRefreshWeblogNotification,
                     VLPublishJobWillUpdateWeblogNotification, VLPublishJobDidUpdateWeblogEntryNotification,
                     VLPublishJobDidUpdateWeblogNotification,
                     VLPublishJobWillStartUploadingFileNotitication + QStringLiteral(" show.xml"),
                     VLPublishJobDidEndNotification}));
    EXPECT_EQ(job->weblogTimeInterval(), 0.0);
    EXPECT_TRUE(publishedFeed().contains(QLatin1String("?p=")));

    // Published now: nothing is due.
    m_events.clear();
    m_requestsBefore = s_peer->requests().size();
    const auto again = VLPublishJob::publishJobWithFeed(m_feed);
    ASSERT_TRUE(run(again));
    EXPECT_EQ(m_events,
              (QStringList{VLPublishJobWillStartNotification,
                           VLPublishJobWillStartUploadingFileNotitication + QStringLiteral(" show.xml"),
                           VLPublishJobDidEndNotification}));
    EXPECT_TRUE(newRequests().isEmpty());
}

// First is older and is posted before Refused, so the failure hits a job that already has one
// success to keep. The second job shares the queue and must still get its turn.
TEST_F(VLPublishJobWeblogTests, AFaultOnTheSecondPostEndsTheJobOnceAndTheQueueGoesOn)
{
    const auto refused = addChangedItem(QStringLiteral("Refused"), 1);
    const auto first = addChangedItem(QStringLiteral("First"), 2);
    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    auto next = VLPublishJob::publishJobWithFeed(m_feed);
    // Only the failing job is observed, so the second job's events can't blur the counts below.
    observeJob(job);
    job->addToQueue(m_queue);
    next->addToQueue(m_queue);
    // Waiting for the second job covers the first as well, and proves that the failure didn't
    // block the queue.
    ASSERT_TRUE(VLTest::waitUntil([&] { return next->isFinished(); }, std::chrono::seconds(30)));
    EXPECT_EQ(m_events.count(VLPublishJobDidEncounterErrorNotification), 1);
    EXPECT_EQ(m_events.last(), VLPublishJobDidEncounterErrorNotification);
    EXPECT_FALSE(m_events.contains(VLPublishJobDidEndNotification));
    const QVariantMap &userInfo = m_userInfos.last();
    EXPECT_EQ(userInfo.value(VLPublishJobErrorServerName).toString(), QStringLiteral("Field Notes"));
    EXPECT_EQ(userInfo.value(VLPublishJobErrorMessage).toString(),
              QStringLiteral("Error posting to \"Field Notes\" weblog."));
    // Two errors are kept apart: the notification carries the weblog's own error, while the job
    // wraps the failure in the publishing domain with a readable description.
    const VLError weblogError = userInfo.value(VLPublishJobError).value<VLError>();
    EXPECT_EQ(weblogError.domain(), QStringLiteral("MetaWeblog"));
    EXPECT_EQ(job->error().domain(), QStringLiteral("VLPublishingErrorDomain"));
    EXPECT_EQ(job->error().localizedDescription(), QStringLiteral("The post was refused."));
    EXPECT_TRUE(job->isError());
    EXPECT_TRUE(first->guid().contains(QLatin1String("?p="))) << "the post made before the failure is kept";
    EXPECT_EQ(refused->guid(), QStringLiteral("urn:velmor:Refused"));
    EXPECT_TRUE(next->isFinished());
}

// The peer answers with a delay, so the cancel arrives while the weblog stage is still open.
TEST_F(VLPublishJobWeblogTests, CancellingDuringAPostEndsWithTheCancelOnly)
{
    m_weblog->setEndpointURL(s_peer->endpointURL(VLWeblogPeer::Mode::Delay));
    addChangedItem(QStringLiteral("Slow"), 1);
    const auto job = VLPublishJob::publishJobWithFeed(m_feed);
    observeJob(job);
    job->addToQueue(m_queue);
    ASSERT_TRUE(
        VLTest::waitUntil([&] { return m_events.contains(VLPublishJobWillRefreshWeblogNotification); }));
    job->cancel();
    ASSERT_TRUE(VLTest::waitUntil([&] { return job->isFinished(); }));
    // Gives a late answer or error time to arrive; the comparison below would then show it after
    // the cancel.
    VLTest::spinEventLoop(std::chrono::milliseconds(300));
    EXPECT_EQ(m_events.mid(m_events.indexOf(VLPublishJobWillCancelNotification)),
              (QStringList{VLPublishJobWillCancelNotification, VLPublishJobDidCancelNotification}));
    EXPECT_FALSE(m_events.contains(VLPublishJobDidEncounterErrorNotification));
    EXPECT_FALSE(job->isError());
}

// Asks the rule directly, without running a job. The last publication lies 24 hours back, so an
// edit at 0 hours is a change and one at -48 is not.
TEST_F(VLPublishJobWeblogTests, OnlyChangedAndDueScheduledItemsArePosted)
{
    struct Case
    {
        const char *name;
        qint32 action;
        qint64 hoursFromNow;
        qint64 editedHoursFromNow;
        bool posted;
    };
    const Case cases[] = {
        {"changed, publishing every item", 0, -1, 0, true},
        {"unchanged, publishing every item", 0, -48, -48, false},
        {"scheduled for later", 2, 5, 0, false},
        {"scheduled and due", 2, -1, 0, true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        m_feed->feedAttributes()->setPublishFutureItemsAction(test.action);
        // Items of earlier rows stay in the feed. That does no harm, because each row asks about
        // its own item alone.
        const auto item = addItem(QString::fromLatin1(test.name), test.hoursFromNow, test.editedHoursFromNow);
        EXPECT_EQ(VLPublishJob::shouldPostItemToWeblog(*item), test.posted)
            << item->itemAttributes()->itemStatus();
    }
}

} // namespace
