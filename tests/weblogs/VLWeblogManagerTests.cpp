/*
 * Drives a weblog manager against a test peer that logs the requests it gets, and compares what
 * the jobs did with what was expected. The fixture puts a library, a folder and a fake
 * reachability in place before it makes the manager. A job delegate and the notification observers
 * append to one event list, so a test can check the order of both kinds of report as a single
 * sequence. Tests start jobs through feeds or the manager, wait until its job list is empty, then
 * look at events, peer requests, feeds and waiting jobs.
 */
#include "../model/VLLibraryTestFixture.h"
#include "VLFakeReachability.h"
#include "VLFileOpenCounter.h"
#include "VLScriptedCredentials.h"
#include "VLWeblogPeer.h"

#include "model/VLCategory.h"
#include "model/VLFeedItem.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLOperationQueue.h"
#include "platform/VLReachability.h"
#include "weblogs/VLDeletePostsWeblogJob.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/VLWeblogConnection.h"
#include "weblogs/VLWeblogItemAttributes.h"
#include "weblogs/VLWeblogManager.h"

#include <QFileInfo>
#include <QJsonArray>

namespace {

// Joins a list into one printable text, so that a failed comparison shows both sequences in full.
// The separator is not escaped: {"a, b"} and {"a", "b"} give the same text.
std::string joined(const QStringList &list)
{
    return list.join(QStringLiteral(", ")).toStdString();
}

// Every call a job makes to its delegate, as one line each, into a list shared with the notifications.
class VLJobEventRecorder : public VLWeblogJobDelegate
{
public:
    // Keeps a reference, not a copy, so the list must outlive the recorder and any job that still
    // reports to it.
    explicit VLJobEventRecorder(QStringList &events) : m_events(events) {}

    void weblogJobDidStart(VLWeblogJob &) override { m_events.append(QStringLiteral("didStart")); }
    void weblogJobWillStartGettingTags(VLWeblogJob &) override { m_events.append(QStringLiteral("willGetTags")); }
    void weblogJobWillGetRecentPosts(VLWeblogJob &) override { m_events.append(QStringLiteral("willGetRecentPosts")); }
    // The count is what the job is about to try, not what succeeds: with one refused post among
    // two, the tests expect "willDeleteEntries 2" and a single "didDelete".
    void weblogJobWillDeleteEntries(VLWeblogJob &, qsizetype count) override
    {
        m_events.append(QStringLiteral("willDeleteEntries %1").arg(count));
    }
    void weblogJobWillDeleteEntry(VLWeblogJob &, const VLWeblogEntryPointer &entry) override
    {
        m_events.append(QStringLiteral("willDelete ") + entry->postID);
    }
    // Comes after "willDelete" for a post the peer let go. A refused post leaves its "willDelete"
    // line without this partner.
    void weblogJobDidDeleteEntry(VLWeblogJob &, const VLWeblogEntryPointer &entry) override
    {
        m_events.append(QStringLiteral("didDelete ") + entry->postID);
    }
    // The error's text is dropped; tests ask the job itself through isError() or look for this one
    // word.
    void weblogJobDidEncounterError(VLWeblogJob &, const VLError &) override { m_events.append(QStringLiteral("error")); }
    void weblogJobDidEnd(VLWeblogJob &) override { m_events.append(QStringLiteral("didEnd")); }

private:
    QStringList &m_events;
};

// Fixture for the manager tests. The peer is static, so its request log can already hold entries
// when a test begins; m_requestsBefore marks where the current test's, or the current step's,
// requests start.
class VLWeblogManagerTests : public VLWeblogPeerSuite<VLLibraryTestFixture>
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_folder = makeFolder(*m_library, QStringLiteral("Shows"));
        VLReachability::setShared(m_reachability);
        m_recorder = std::make_shared<VLJobEventRecorder>(m_events);
        // Every job the manager takes reports to the recorder; the list is looked at as the job is added.
        observe(VLWeblogManagerDidAddJobNotification, [this](const VLNotification &notification) {
            // The delegate is set while the job is being added and has not started, which is why
            // the recorder still hears "didStart" as the second event.
            auto *job = notification.objectAs<VLWeblogJob>();
            job->setDelegate(m_recorder);
            // Expected sequences contain plain "added", so the notification has to go out before
            // the job enters the list. "added, listed" would reveal the opposite order.
            // shared_from_this() needs the job to be owned by a shared pointer already.
            m_events.append(m_manager->jobs().contains(job->shared_from_this()) ? QStringLiteral("added, listed")
                                                                                 : QStringLiteral("added"));
        });
        // The mirror of the check above: plain "removed" means that the job has left the list by
        // the time observers hear of it. It compares raw pointers, so it needs no ownership of the
        // job.
        observe(VLWeblogManagerDidRemoveJobNotification, [this](const VLNotification &notification) {
            const bool listed = std::any_of(m_manager->jobs().begin(), m_manager->jobs().end(),
                                            [&](const auto &job) { return job.get() == notification.object; });
            m_events.append(listed ? QStringLiteral("removed, listed") : QStringLiteral("removed"));
        });
        // Expected right behind the delegate's "didStart", so the delegate is told first.
        observe(VLWeblogJobDidStartNotification, [this](const VLNotification &) {
            m_events.append(QStringLiteral("startNotification"));
        });
        observe(VLWeblogJobDidEndNotification, [this](const VLNotification &notification) {
            m_events.append(QStringLiteral("endNotification"));
            // Holds a reference to the ended job, because the manager drops its own. Tests use it
            // to ask isError() and to hand the job back to rerunJob().
            m_endedJobs.append(notification.objectAs<VLWeblogJob>()->shared_from_this());
        });
        // Made after the observers, so that they hear of a job's end before the manager lets it go.
        m_manager = std::make_unique<VLWeblogManager>();
        m_requestsBefore = s_peer->requests().size();
    }

    // A job still running would report into members that are about to go, so the wait comes first.
    // The manager is then destroyed while the fake reachability and the library are still in
    // place.
    void TearDown() override
    {
        EXPECT_TRUE(waitForNoJobs());
        m_manager.reset();
        VLReachability::setShared(nullptr);
        VLLibraryTestFixture::TearDown();
    }

    // With the peer's log-in unless a user name is given, which has no password.
    std::shared_ptr<VLWeblog> addWeblog(qint64 software, const QUrl &endpointURL, const QString &userName = {})
    {
        auto weblog = VLWeblog::weblog();
        weblog->setName(QStringLiteral("Field Notes"));
        weblog->setWeblogSoftware(software);
        weblog->setEndpointURL(endpointURL);
        weblog->setSiteURL(s_peer->siteURL());
        weblog->setUserName(userName.isEmpty() ? VLWeblogPeer::UserName : userName);
        // A given user name leaves the password unset, so a job for that weblog has to ask for
        // credentials.
        if (userName.isEmpty())
            weblog->setPassword(VLWeblogPeer::Password);
        m_library->addWeblog(weblog);
        return weblog;
    }
    std::shared_ptr<VLFeed> addFeed(const QString &filename)
    {
        return placedFeed(*m_folder, filename, MinimalChannelFile);
    }
    // Appends an item and gives it categories by name. The title counts from the size before
    // insertion, so the first item is "Episode 1".
    std::shared_ptr<VLFeedItem> addItem(const std::shared_ptr<VLFeed> &feed, const QStringList &categoryNames)
    {
        auto item = VLFeedItem::initWithFeed(feed);
        item->setTitle(QStringLiteral("Episode %1").arg(feed->items().size() + 1));
        feed->insertObjectInItemsAtIndex(item, feed->items().size());
        for (const QString &name : categoryNames) {
            // An existing category of that name is reused, so two items tagged "audio" share one
            // category object of the feed. New ones get an empty domain, which is how tests tell
            // them from the weblog's.
            std::shared_ptr<VLCategory> category = feed->itemCategoryWithName(name);
            if (!category) {
                category = VLCategory::categoryWithName(name, QString());
                feed->addItemCategory(category);
            }
            item->addCategory(category);
        }
        // Clears what this set-up registered, so that a later canUndo() speaks about the code
        // under test.
        undoManager().removeAllActions();
        return item;
    }
    // Shows a category as "News @ domain", or as the bare name when the domain is empty, so one
    // text comparison covers name, domain and order.
    static QStringList categoryNames(const QList<std::shared_ptr<VLCategory>> &categories)
    {
        QStringList names;
        for (const auto &category : categories)
            names.append(category->domain().isEmpty() ? category->name()
                                                      : category->name() + QStringLiteral(" @ ") + category->domain());
        return names;
    }

    // False after 30 seconds with a job still listed. An empty list also passes when no job was
    // ever added, so tests that need one check the job count or the events too.
    bool waitForNoJobs()
    {
        return VLTest::waitUntil([this] { return m_manager->jobs().isEmpty(); }, std::chrono::seconds(30));
    }
    // Reads the post IDs from the second parameter of the deletion calls logged since
    // m_requestsBefore. These are deletions asked for, not done: a post the peer refuses to delete
    // is in the list as well.
    QStringList deletedPostIDs() const
    {
        QStringList postIDs;
        for (const QJsonObject &request : s_peer->requests().mid(m_requestsBefore)) {
            if (request.value(QStringLiteral("method")).toString() == QLatin1String("blogger.deletePost"))
                postIDs.append(request.value(QStringLiteral("params"))[1][QStringLiteral("value")].toString());
        }
        return postIDs;
    }
    // The GUIDs of the peer's posts: their WordPress permalinks.
    static QStringList guidsOfPosts(const QStringList &postIDs)
    {
        // The ID is appended to the site URL's text as it stands: ID 5 gives the site URL followed
        // by "?p=5".
        QStringList guids;
        for (const QString &postID : postIDs)
            guids.append(s_peer->siteURL().toString() + QStringLiteral("?p=") + postID);
        return guids;
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_folder;
    std::shared_ptr<VLFakeReachability> m_reachability = std::make_shared<VLFakeReachability>();
    std::unique_ptr<VLWeblogManager> m_manager;
    // Declared before the recorder, and so destroyed after it, since the recorder refers to this
    // list.
    QStringList m_events;
    std::shared_ptr<VLJobEventRecorder> m_recorder;
    QList<std::shared_ptr<VLWeblogJob>> m_endedJobs;
    // An index into the peer's request log. Tests move it forward to leave earlier requests out of
    // deletedPostIDs().
    qsizetype m_requestsBefore = 0;
};

TEST_F(VLWeblogManagerTests, PointingFeedsAtAWordPressWeblogFetchesItsCategoriesOnceAndItsTagsAfter)
{
    // Asked for, the log-in goes into the record.
    auto weblog = addWeblog(VLWeblog::WordPressSoftware, s_peer->endpointURL(), QStringLiteral("visitor"));
    // One scripted answer, which replaces the name "visitor" with the peer's log-in. A second
    // prompt would show up in the count of requests below.
    VLScriptedCredentials credentials({{VLCredentialsRequest::Continue, VLWeblogPeer::UserName, VLWeblogPeer::Password}});
    auto first = addFeed(QStringLiteral("first.xml"));
    auto second = addFeed(QStringLiteral("second.xml"));
    addItem(first, {QStringLiteral("news")});

    // Pointing a feed at the weblog is what sets off the fetch. With two feeds on the same weblog
    // the list still holds one job, checked here before anything is waited for.
    first->feedAttributes()->setWeblog(weblog);
    second->feedAttributes()->setWeblog(weblog);
    ASSERT_EQ(m_manager->jobs().size(), 1);
    ASSERT_TRUE(waitForNoJobs()) << s_peer->logs().toStdString();

    // No "error" appears although the record had no password at first: the prompt supplies it
    // within the same job.
    EXPECT_EQ(joined(m_events), joined({"added", "didStart", "startNotification", "willGetTags", "didEnd",
                                        "endNotification", "removed"}));
    ASSERT_EQ(credentials.requests.size(), 1);
    EXPECT_EQ(credentials.requests[0].message, QStringLiteral("Enter the user name and password for \"Field Notes\":"));
    EXPECT_EQ(credentials.requests[0].userName, QStringLiteral("visitor"));
    EXPECT_EQ(weblog->userName(), VLWeblogPeer::UserName);
    EXPECT_EQ(weblog->password(), VLWeblogPeer::Password);
    EXPECT_FALSE(m_endedJobs.first()->isError());
    // The tags answer lands after the job has ended and been let go.
    EXPECT_TRUE(VLTest::waitUntil([&] { return weblog->tags().size() == 2; }));
    EXPECT_EQ(weblog->tags(), (QStringList{"audio", "field recording"}));

    // Both feeds take the weblog's categories; a name in other letter case is another category.
    const QString site = s_peer->siteURL().toString();
    // The item's own "news" has no domain and stays first; the peer's two follow, each with the
    // site URL plus its path as domain. The second feed had no categories, so it gets just those
    // two.
    EXPECT_EQ(joined(categoryNames(first->itemCategories())),
              joined({"news", "News @ " + site + "news", "Notes @ " + site + "notes"}));
    EXPECT_EQ(joined(categoryNames(second->itemCategories())),
              joined({"News @ " + site + "news", "Notes @ " + site + "notes"}));
}

TEST_F(VLWeblogManagerTests, OnlyWeblogsThatReportCategoriesGetAJobAndALoadOnAnotherThreadAddsItOnTheMainThread)
{
    auto blogger = addWeblog(VLWeblog::BloggerSoftware, s_peer->endpointURL());
    auto feed = addFeed(QStringLiteral("show.xml"));
    // Nothing is waited for here: a job would be in the list as soon as the assignment returns, as
    // the first test shows.
    feed->feedAttributes()->setWeblog(blogger);
    EXPECT_TRUE(m_manager->jobs().isEmpty());

    feed->feedAttributes()->setWeblog(addWeblog(VLWeblog::DrupalSoftware, s_peer->endpointURL()));
    ASSERT_TRUE(waitForNoJobs());
    // The Drupal assignment ran a job of its own. Clearing its events makes the "endNotification"
    // awaited below belong to the job that the load notification starts.
    m_events.clear();
    VLOperationQueue worker;
    bool postedOnMainThread = true;
    observe(VLWeblogManagerDidAddJobNotification,
            [&](const VLNotification &) { postedOnMainThread = VLMainQueue::isMainThread(); });
    // The main thread is blocked until the worker has posted, so the job can be added there only
    // after this call returns. If the manager waited for the main thread inside the post, both
    // threads would hang.
    worker.addOperationAndWaitUntilFinished(
        [&] { VLNotificationCenter::defaultCenter().postNotification(VLFeedDidLoadNotification, feed.get()); });
    // Must hold before the flag means anything: postedOnMainThread starts as true and would stay
    // so if no job had been added.
    EXPECT_TRUE(VLTest::waitUntil([&] { return m_events.contains(QStringLiteral("endNotification")); }));
    EXPECT_TRUE(postedOnMainThread);
}

TEST_F(VLWeblogManagerTests, TheMergeMovesTagNamedCategoriesIntoItemTagsWithOneWriteAndNoUndo)
{
    // A weblog that reports no categories itself: the test gives it its lists.
    auto weblog = addWeblog(VLWeblog::BloggerSoftware, s_peer->endpointURL());
    auto feed = addFeed(QStringLiteral("show.xml"));
    auto tagged = addItem(feed, {QStringLiteral("audio"), QStringLiteral("News")});
    auto plain = addItem(feed, {QStringLiteral("audio")});
    feed->feedAttributes()->setWeblog(weblog);
    ASSERT_TRUE(m_manager->jobs().isEmpty());
    undoManager().removeAllActions();
    // "audio" matches a category on both items. The empty tag must not end up among the items'
    // tags, which are compared exactly below.
    weblog->setTags({QStringLiteral("audio"), QString()});

    // Counting starts with feed, items and tags already in place, so the one write expected comes
    // from setCategories().
    VLFileOpenCounter::start(QFileInfo(m_folder->absoluteFilename()).absolutePath());
    // Setting the categories triggers the merge before the call returns. Of the five entries two
    // are usable: "News" with a domain and "Notes" without one, as its URL is empty. An empty
    // name, a number as name and a missing name each yield nothing.
    weblog->setCategories({
        {{"categoryName", "News"}, {"htmlUrl", "https://blog.example/news"}},
        {{"categoryName", "Notes"}, {"htmlUrl", ""}},
        {{"categoryName", ""}, {"htmlUrl", "https://blog.example/empty"}},
        {{"categoryName", 7}, {"htmlUrl", "https://blog.example/number"}},
        {{"htmlUrl", "https://blog.example/nameless"}},
    });
    const VLFileOpenCounter::Counts counts = VLFileOpenCounter::stop();

    // The feed's plain "News" matches by exact name and is replaced by the one with the domain,
    // while "audio" leaves the feed. The first item goes from audio and News to News plus the tag
    // "audio"; the second keeps no category.
    EXPECT_EQ(joined(categoryNames(feed->itemCategories())), joined({"News @ https://blog.example/news", "Notes"}));
    EXPECT_EQ(joined(categoryNames(tagged->categories())), joined({"News @ https://blog.example/news"}));
    EXPECT_TRUE(plain->categories().isEmpty());
    EXPECT_EQ(tagged->weblogAttributes()->tags(), QStringList{"audio"});
    EXPECT_EQ(plain->weblogAttributes()->tags(), QStringList{"audio"});
    // Two items and the feed's category list changed, yet the file is written once rather than
    // once per change.
    EXPECT_EQ(VLFileOpenCounter::writesOfFile(counts, feed->absoluteFilename()), 1);
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_TRUE(fileBytes(feed->absoluteFilename()).contains("<category domain=\"https://blog.example/news\">News"));
}

TEST_F(VLWeblogManagerTests, KnownPostsAreDeletedInOrderAndOthersNeverSent)
{
    auto weblog = addWeblog(VLWeblog::WordPressSoftware, s_peer->endpointURL());
    // Four groups for the table below: three ordinary posts, one the peer refuses to delete, one
    // given by its bare ID, and one whose number is borrowed for another site's GUID.
    const QStringList postIDs = s_peer->seedPosts(3);
    const QStringList protectedIDs = s_peer->seedPosts(1, QStringLiteral("Protected"));
    const QStringList untouched = s_peer->seedPosts(1);
    const QStringList numbered = s_peer->seedPosts(1);
    // Guards the [0] accesses below: an empty group would otherwise be read out of range.
    ASSERT_EQ(postIDs.size() + protectedIDs.size() + untouched.size() + numbered.size(), 6);

    struct Case
    {
        const char *name;
        QStringList identifiers;
        // Post IDs for which a deletion request must reach the peer, in order, whether or not the
        // peer accepts it.
        QStringList deleted;
        QStringList events;
        // Start of a log line that must appear, or null when the log is not looked at. Just the
        // start is compared, because the rest carries an ID or the peer's message.
        const char *logLine;
    };
    // The number belongs to a real post of the peer, but the site does not. A match on the number
    // alone would delete the wrong post.
    const QString foreignGUID = QStringLiteral("https://elsewhere.example/?p=") + numbered[0];
    // Identifiers come as GUIDs and as a bare post ID. Where none is known, the job still fetches
    // the recent posts but never reaches "willDeleteEntries". The refused post causes no "error"
    // event, and the post after it is still deleted.
    const QList<Case> cases = {
        {"three known posts",
         guidsOfPosts(postIDs),
         postIDs,
         {"added", "didStart", "startNotification", "willGetRecentPosts", "willDeleteEntries 3",
          "willDelete " + postIDs[0], "didDelete " + postIDs[0], "willDelete " + postIDs[1], "didDelete " + postIDs[1],
          "willDelete " + postIDs[2], "didDelete " + postIDs[2], "didEnd", "endNotification", "removed"},
         nullptr},
        {"a refused deletion is skipped",
         guidsOfPosts(protectedIDs) + QStringList{untouched[0]},
         protectedIDs + untouched,
         {"added", "didStart", "startNotification", "willGetRecentPosts", "willDeleteEntries 2",
          "willDelete " + protectedIDs[0], "willDelete " + untouched[0], "didDelete " + untouched[0], "didEnd",
          "endNotification", "removed"},
         "Ignoring error while deleting posts: "},
        {"identifiers the weblog does not know",
         {foreignGUID, QStringLiteral("urn:uuid:7A0B")},
         {},
         {"added", "didStart", "startNotification", "willGetRecentPosts", "didEnd", "endNotification", "removed"},
         "Not deleting https://elsewhere.example/?p="},
        {"nothing to delete",
         {},
         {},
         {"added", "didStart", "startNotification", "willGetRecentPosts", "didEnd", "endNotification", "removed"},
         nullptr},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // The cases share one weblog, peer and manager, so the event list and the request mark are
        // reset for each of them.
        m_events.clear();
        m_requestsBefore = s_peer->requests().size();
        const VLLogCapture log;
        m_manager->removePostsWithIDs(test.identifiers, weblog);
        ASSERT_TRUE(waitForNoJobs());
        EXPECT_EQ(joined(deletedPostIDs()), joined(test.deleted));
        EXPECT_EQ(joined(m_events), joined(test.events));
        if (test.logLine) {
            const QStringList lines = log.lines();
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const QString &line) { return line.startsWith(test.logLine); }))
                << lines.join(u'\n').toStdString();
        }
        // Neither a refused deletion nor an unknown identifier turns the whole job into a failed
        // one.
        EXPECT_FALSE(m_endedJobs.last()->isError());
    }
}

TEST_F(VLWeblogManagerTests, AFailedDeleteJobRerunsForItsPostsAndACategoriesJobAlwaysReruns)
{
    auto weblog = addWeblog(VLWeblog::WordPressSoftware, s_peer->endpointURL(VLWeblogPeer::Mode::Fault));
    const QStringList postIDs = s_peer->seedPosts(2);
    m_manager->removePostsWithIDs(guidsOfPosts(postIDs), weblog);
    ASSERT_TRUE(waitForNoJobs());
    const auto failed = m_endedJobs.last();
    EXPECT_TRUE(failed->isError());
    EXPECT_TRUE(m_events.contains(QStringLiteral("error")));

    // The same weblog record now points at the working endpoint, and the rerun picks that up.
    // Moving the mark afterwards keeps requests of the failed run out of the comparison.
    weblog->setEndpointURL(s_peer->endpointURL());
    m_requestsBefore = s_peer->requests().size();
    m_manager->rerunJob(failed);
    ASSERT_EQ(m_manager->jobs().size(), 1);
    EXPECT_EQ(m_manager->jobs().first()->requestType(), VLWeblogConnection::DeletePostRequest);
    ASSERT_TRUE(waitForNoJobs());
    // The rerun carries the failed job's identifiers, and in their original order.
    EXPECT_EQ(deletedPostIDs(), postIDs);

    // A delete job that did its work is not run again; a categories job is.
    m_manager->rerunJob(m_endedJobs.last());
    EXPECT_TRUE(m_manager->jobs().isEmpty());
    // This job was made by hand and never ran or failed, and still it is taken. TearDown waits for
    // it to finish.
    m_manager->rerunJob(VLWeblogJob::weblogJobToGetCategoriesFromWeblog(weblog));
    ASSERT_EQ(m_manager->jobs().size(), 1);
    EXPECT_EQ(m_manager->jobs().first()->requestType(), VLWeblogConnection::GetCategoriesRequest);
}

TEST_F(VLWeblogManagerTests, JobsWaitForAnUnreachableHostAndTheFirstWatchToSeeItRunsThemAll)
{
    // The peer under the name "localhost", which the fake marks unreachable.
    QUrl endpoint = s_peer->endpointURL();
    endpoint.setHost(QStringLiteral("localhost"));
    // A different URL on the same host, so that host and endpoint can be told apart when watches
    // are counted.
    QUrl otherEndpoint = s_peer->endpointURL(VLWeblogPeer::Mode::Fault);
    otherEndpoint.setHost(QStringLiteral("localhost"));
    m_reachability->setReachable(QStringLiteral("localhost"), false);
    auto weblog = addWeblog(VLWeblog::DrupalSoftware, endpoint);
    auto other = addWeblog(VLWeblog::DrupalSoftware, otherEndpoint);

    // Refreshing the same weblog three times must leave one waiting job and one watch, not three
    // of each.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_manager->refreshWeblogCategories(weblog);
        ASSERT_TRUE(waitForNoJobs());
    }
    EXPECT_EQ(m_manager->networkPendingJobs().size(), 1);
    EXPECT_EQ(m_reachability->watchCount(QStringLiteral("localhost")), 1);
    m_manager->refreshWeblogCategories(other);
    m_manager->removePostsWithIDs({QStringLiteral("a")}, weblog);
    ASSERT_TRUE(waitForNoJobs());
    // The waiting deletion already holds "a". Adding "b" and "a" gives "a", "b": new identifiers
    // go to the end and a known one is not repeated.
    m_manager->removePostsWithIDs({QStringLiteral("b"), QStringLiteral("a")}, weblog);
    ASSERT_TRUE(waitForNoJobs());
    // The failures end quietly; the deletions wait as one job with every identifier.
    EXPECT_EQ(m_manager->networkPendingJobs().size(), 3);
    EXPECT_EQ(m_manager->watchedEndpoints().size(), 2);
    EXPECT_FALSE(m_events.contains(QStringLiteral("error")));
    std::shared_ptr<VLDeletePostsWeblogJob> waitingDelete;
    for (const auto &job : m_manager->networkPendingJobs()) {
        if (auto deleteJob = std::dynamic_pointer_cast<VLDeletePostsWeblogJob>(job))
            waitingDelete = deleteJob;
    }
    ASSERT_TRUE(waitingDelete);
    EXPECT_EQ(waitingDelete->postIDs(), (QStringList{"a", "b"}));

    m_events.clear();
    // The jobs must be added again before this call returns, as nothing is waited for before the
    // next two checks. All three move at once, although two endpoints are watched.
    m_reachability->setReachable(QStringLiteral("localhost"), true);
    EXPECT_TRUE(m_manager->networkPendingJobs().isEmpty());
    EXPECT_EQ(m_events.count(QStringLiteral("added")), 3);
    ASSERT_TRUE(waitForNoJobs());
    // The watches may end later than the jobs, hence a wait of its own.
    EXPECT_TRUE(VLTest::waitUntil([&] { return m_manager->watchedEndpoints().isEmpty(); }));
    EXPECT_EQ(weblog->categories().size(), 2);
}

TEST_F(VLWeblogManagerTests, AnEndpointWithoutHostWaitsUnwatchedAndRemovingTheWeblogDropsItsWaitingJobs)
{
    // A relative URL has an empty host, so there is no name to watch. The job is kept all the same
    // until its weblog is removed.
    auto hostless = addWeblog(VLWeblog::DrupalSoftware, QUrl(QStringLiteral("xmlrpc.php")));
    m_manager->refreshWeblogCategories(hostless);
    ASSERT_TRUE(waitForNoJobs());
    EXPECT_EQ(m_manager->networkPendingJobs().size(), 1);
    EXPECT_TRUE(m_manager->watchedEndpoints().isEmpty());

    // A running job of a removed weblog finishes against its record.
    auto running = addWeblog(VLWeblog::DrupalSoftware, s_peer->endpointURL());
    // Started but not waited for, so the weblog is removed while its job is still under way. The
    // local shared pointer keeps the record alive for the check of its categories.
    m_manager->refreshWeblogCategories(running);
    m_library->removeWeblog(hostless);
    m_library->removeWeblog(running);
    EXPECT_TRUE(m_manager->networkPendingJobs().isEmpty());
    ASSERT_TRUE(waitForNoJobs());
    EXPECT_EQ(running->categories().size(), 2);
    EXPECT_TRUE(m_manager->networkPendingJobs().isEmpty());
}

TEST_F(VLWeblogManagerTests, AWatchThatCannotBeScheduledKeepsNothing)
{
    m_reachability->setReachable(QStringLiteral("blog.example"), false);
    // The host is unreachable and the fake turns down the watch as well. Nothing would then wake a
    // waiting job, so it must not be kept.
    m_reachability->refusesWatches = true;
    auto weblog = addWeblog(VLWeblog::DrupalSoftware, QUrl(QStringLiteral("https://blog.example/xmlrpc.php")));
    VLLogCapture log;
    m_manager->refreshWeblogCategories(weblog);
    ASSERT_TRUE(waitForNoJobs());
    EXPECT_TRUE(m_manager->networkPendingJobs().isEmpty());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Unable to schedule the network reachability request for blog.example")));
}

TEST(VLReachability, TheSystemsTestResolvesTheName)
{
    EXPECT_TRUE(VLReachability::shared().hostIsReachable(QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(VLReachability::shared().hostIsReachable(QStringLiteral("host.invalid")));
    EXPECT_FALSE(VLReachability::shared().hostIsReachable(QString()));
}

} // namespace
