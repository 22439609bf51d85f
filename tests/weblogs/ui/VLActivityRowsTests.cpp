// The weblog and sharing rows of the activity window, driven by real jobs against the loopback peers.

#include "../../model/VLLibraryTestFixture.h"
#include "../VLSharingTestFixture.h"
#include "VLActivityWindowReset.h"
#include "VLFakeReachability.h"
#include "VLWeblogPeer.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "platform/VLReachability.h"
#include "publishing/ui/VLActivityPanelController.h"
#include "publishing/ui/VLActivityView.h"
#include "publishing/ui/VLJobProgressBar.h"
#include "weblogs/VLBatchSharingJob.h"
#include "weblogs/VLSharingManager.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/VLWeblogConnection.h"
#include "weblogs/VLWeblogManager.h"
#include "weblogs/ui/VLSharingActivityItemView.h"
#include "weblogs/ui/VLWeblogActivityItemView.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

VLActivityPanelController &activityController()
{
    return VLActivityPanelController::sharedActivityController();
}

VLActivityView *activityView()
{
    return activityController().activityView();
}

// Both lines of the row each time one of them changes, as "message | informative".
std::shared_ptr<QStringList> recordTexts(VLJobActivityItemView *row)
{
    // The list is shared between the caller and the lambda, so it can still be read after the row
    // has been deleted. The row is also the connection's context, which ends the recording
    // together with the row.
    auto texts = std::make_shared<QStringList>();
    QObject::connect(row, &VLJobActivityItemView::textsDidChange, row, [row, texts] {
        texts->append(row->messageText() + QStringLiteral(" | ") + row->informativeText());
    });
    return texts;
}

// The window goes back to hidden and empty for the next test.
void resetActivityWindow()
{
    // Rows are deleted through the event loop, and between tests none is running. The last call
    // therefore delivers the pending deletions by hand, so that no old row reaches into the next
    // test.
    VLTest::emptyAndCloseActivityWindow();
    activityController().window()->hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The assertion returns from this helper only, so after a missing button the calling test records
// the failure and carries on.
void click(QWidget *view, const char *buttonName)
{
    // Searching for the common base class finds push buttons and tool buttons alike.
    auto *button = view->findChild<QAbstractButton *>(QString::fromLatin1(buttonName));
    ASSERT_TRUE(button) << buttonName;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Weblog jobs of the shared weblog manager on the MetaWeblog peer; every host counts as reachable.
class VLWeblogActivityRowTests : public VLWeblogPeerSuite<VLLibraryTestFixture>
{
protected:
    void SetUp() override
    {
        // The order counts: the library and the reachable network have to be in place before a job
        // starts, and the activity window before the observer, because the observer looks up the
        // row that the view has already made for the new job.
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        VLReachability::setShared(m_reachability);
        // The rows come from the start: the window is there before the first job.
        activityController();
        // Every new row is recorded from its first text on.
        observe(VLWeblogManagerDidAddJobNotification, [this](const VLNotification &notification) {
            if (auto *row = qobject_cast<VLWeblogActivityItemView *>(activityView()->rowOfJob(notification.object)))
                m_texts = recordTexts(row);
        });
    }

    void TearDown() override
    {
        // Jobs still running use the peer, the library and the fake reachability, so they must end
        // before any of these is taken away. The limit of 30 seconds turns a hanging job into a
        // failure.
        EXPECT_TRUE(VLTest::waitUntil([] { return VLWeblogManager::sharedManager().jobs().isEmpty(); }, 30s));
        resetActivityWindow();
        VLReachability::setShared(nullptr);
        VLLibraryTestFixture::TearDown();
    }

    std::shared_ptr<VLWeblog> addWeblog(const QUrl &endpointURL)
    {
        auto weblog = VLWeblog::weblog();
        // The name contains markup on purpose: the tests expect the tags to appear literally in
        // the row's texts, and not as bold type.
        weblog->setName(QStringLiteral("<b>Field</b> Notes"));
        weblog->setWeblogSoftware(VLWeblog::WordPressSoftware);
        // The caller picks the endpoint, and with it how the peer behaves: normally, with a fault
        // or with a delay.
        weblog->setEndpointURL(endpointURL);
        weblog->setSiteURL(s_peer->siteURL());
        weblog->setUserName(VLWeblogPeer::UserName);
        weblog->setPassword(VLWeblogPeer::Password);
        m_library->addWeblog(weblog);
        return weblog;
    }

    // The removal takes guids and not post IDs. Each guid is the site's address followed by "?p="
    // and the ID, so ID 12 ends in "?p=12".
    static QStringList guidsOfPosts(const QStringList &postIDs)
    {
        QStringList guids;
        for (const QString &postID : postIDs)
            guids.append(s_peer->siteURL().toString() + QStringLiteral("?p=") + postID);
        return guids;
    }

    // Null for no row, for several rows and for a row of another kind, so a single ASSERT_TRUE
    // checks both the number and the type.
    static VLWeblogActivityItemView *onlyRow()
    {
        const QList<VLActivityItemView *> &rows = activityView()->itemViews();
        return rows.size() == 1 ? qobject_cast<VLWeblogActivityItemView *>(rows.first()) : nullptr;
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFakeReachability> m_reachability = std::make_shared<VLFakeReachability>();
    // Replaced whenever a job is added, so it holds the lines of the latest job's row only.
    std::shared_ptr<QStringList> m_texts;
};

} // namespace

TEST_F(VLWeblogActivityRowTests, ARemovalCountsItsPostsAndLeavesWhenTheManagerLetsItGo)
{
    const auto weblog = addWeblog(s_peer->endpointURL());
    // Two posts with titles and one with an empty title, which makes the row fall back to
    // "Removing post..." for the third.
    const QStringList postIDs = s_peer->seedPosts(2) + s_peer->seedPosts(1, QStringLiteral(""));
    VLWeblogManager::sharedManager().removePostsWithIDs(guidsOfPosts(postIDs), weblog);
    // A weblog job gets its row without bringing up the window, unlike a sharing job.
    EXPECT_FALSE(activityController().window()->isVisible());
    ASSERT_TRUE(onlyRow());
    EXPECT_EQ(onlyRow()->messageText(), QStringLiteral("Removing posts from \"<b>Field</b> Notes\""));
    ASSERT_TRUE(VLTest::waitUntil([] { return activityView()->jobs().isEmpty(); }, 30s));
    // Each post gives two lines, because the title changes before the count does. The second title
    // therefore first appears next to "1 of 3 posts", and only then does the count go to 2.
    const QStringList expected = {
        QStringLiteral("Removing posts from \"<b>Field</b> Notes\" | "),
        QStringLiteral("Removing posts from \"<b>Field</b> Notes\" | Preparing..."),
        QStringLiteral("Removing posts from \"<b>Field</b> Notes\" | "),
        QStringLiteral("Getting posts from \"<b>Field</b> Notes\" | "),
        QStringLiteral("Removing \"Filler %1\" | ").arg(postIDs[0]),
        QStringLiteral("Removing \"Filler %1\" | 1 of 3 posts").arg(postIDs[0]),
        QStringLiteral("Removing \"Filler %1\" | 1 of 3 posts").arg(postIDs[1]),
        QStringLiteral("Removing \"Filler %1\" | 2 of 3 posts").arg(postIDs[1]),
        QStringLiteral("Removing post... | 2 of 3 posts"),
        QStringLiteral("Removing post... | 3 of 3 posts"),
    };
    ASSERT_TRUE(m_texts);
    // The first two lines are the row's own set-up, before it records.
    EXPECT_EQ(m_texts->join(u'\n').toStdString(), expected.mid(2).join(u'\n').toStdString());
}

TEST_F(VLWeblogActivityRowTests, ACategoriesJobAsksForTagsAndAFailedOneKeepsItsRowUntilRerunOrDismissed)
{
    const auto weblog = addWeblog(s_peer->endpointURL());
    VLWeblogManager::sharedManager().refreshWeblogCategories(weblog);
    ASSERT_TRUE(onlyRow());
    EXPECT_EQ(onlyRow()->messageText(), QStringLiteral("Fetching categories from \"<b>Field</b> Notes\""));
    ASSERT_TRUE(VLTest::waitUntil([] { return activityView()->jobs().isEmpty(); }, 30s));
    ASSERT_TRUE(m_texts);
    // One job fetches both: the message changes from categories to tags on the same row while it
    // runs.
    EXPECT_TRUE(m_texts->contains(QStringLiteral("Fetching tags from \"<b>Field</b> Notes\" | ")))
        << m_texts->join(u'\n').toStdString();

    // The same weblog now points at the peer's faulting endpoint, so the next refresh fails.
    weblog->setEndpointURL(s_peer->endpointURL(VLWeblogPeer::Mode::Fault));
    VLWeblogManager::sharedManager().refreshWeblogCategories(weblog);
    // Waits for the manager's list and not the view's: the manager lets a failed job go, while its
    // row has to stay behind with the error.
    ASSERT_TRUE(VLTest::waitUntil([] { return VLWeblogManager::sharedManager().jobs().isEmpty(); }, 30s));
    VLWeblogActivityItemView *failed = onlyRow();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->currentView(), failed->errorView());
    EXPECT_EQ(failed->messageText(), QStringLiteral("Error getting categories from \"<b>Field</b> Notes\""));
    EXPECT_FALSE(failed->informativeText().isEmpty());
    // The row has to take the height of its error view, and the window that of its only row, or
    // the error would be cut off.
    EXPECT_EQ(failed->height(), failed->errorView()->height());
    EXPECT_EQ(activityController().window()->height(), failed->errorView()->height());

    // Run again: a new job with a row of its own, which fails the same way; dismissing takes it away.
    const auto failedJob = failed->weblogJob();
    // The failed job was stored before this click because the rerun replaces the row, and the old
    // pointer must not be used afterwards.
    click(failed->errorView(), "rerunButton");
    ASSERT_TRUE(VLTest::waitUntil([] { return VLWeblogManager::sharedManager().jobs().isEmpty(); }, 30s));
    VLWeblogActivityItemView *rerun = onlyRow();
    ASSERT_TRUE(rerun);
    // A different job shows that the rerun made a new one and did not start the finished one
    // again.
    EXPECT_NE(rerun->weblogJob(), failedJob);
    EXPECT_EQ(rerun->currentView(), rerun->errorView());
    click(rerun->errorView(), "dismissButton");
    EXPECT_TRUE(activityView()->jobs().isEmpty());
}

TEST_F(VLWeblogActivityRowTests, CancellingAWeblogJobTakesItsRowAwayAtOnce)
{
    // The delayed answer leaves time to cancel while the request is still under way.
    const auto weblog = addWeblog(s_peer->endpointURL(VLWeblogPeer::Mode::Delay));
    VLWeblogManager::sharedManager().refreshWeblogCategories(weblog);
    VLWeblogActivityItemView *row = onlyRow();
    ASSERT_TRUE(row);
    // Without this wait the click could hit a job that is only queued, which is a different case.
    ASSERT_TRUE(VLTest::waitUntil([&] { return row->weblogJob()->isExecuting(); }));
    // The guarded pointer becomes null when the widget is deleted, so it can be checked safely
    // after the row has gone.
    QPointer<VLWeblogActivityItemView> gone = row;
    click(row->progressView(), "cancelButton");
    // Checked without running the event loop in between: the row has to leave the view during the
    // click. The widget itself is deleted later, which is why the deferred deletions are delivered
    // before the pointer is checked.
    EXPECT_TRUE(activityView()->jobs().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

namespace {

// Sharing jobs of the shared sharing manager posting to the Twitter peer.
class VLSharingActivityRowTests : public VLSharingTestFixture
{
protected:
    void SetUp() override
    {
        VLSharingTestFixture::SetUp();
        activityController();
        m_feed = VLLibraryObject::create<VLFeed>();
        // The base fixture's settings are pointed at this feed before authorize() runs, so that
        // the feed the batch is made for is the one set up for posting.
        settings = m_feed->feedAttributes()->twitterSettings();
        authorize();
        for (const char *title : {"One", "Two", "Three"}) {
            auto item = VLFeedItem::initWithFeed(m_feed);
            item->setTitle(QString::fromLatin1(title));
            item->setLink(QUrl(QStringLiteral("https://example.org/") + QString::fromLatin1(title)));
            m_items.append(item);
        }
        // This observer is registered with the notification center directly, so its token has to
        // be kept for TearDown.
        m_addToken = VLNotificationCenter::defaultCenter().addObserver(
            VLSharingManagerDidAddJobNotification, nullptr, [this](const VLNotification &notification) {
                if (auto *row = qobject_cast<VLSharingActivityItemView *>(activityView()->rowOfJob(notification.object)))
                    m_texts = recordTexts(row);
            });
    }

    void TearDown() override
    {
        // Removed first, because the lambda holds this test object and must not be called once the
        // test is over.
        VLNotificationCenter::defaultCenter().removeObserver(m_addToken);
        for (const auto &job : VLSharingManager::sharedManager().jobs())
            EXPECT_TRUE(VLTest::waitUntil([&] { return job->isFinished(); }, 30s));
        resetActivityWindow();
    }

    static VLSharingActivityItemView *onlyRow()
    {
        const QList<VLActivityItemView *> &rows = activityView()->itemViews();
        return rows.size() == 1 ? qobject_cast<VLSharingActivityItemView *>(rows.first()) : nullptr;
    }

    // Makes a new job for all three items on each call. The job is returned so that a test can
    // still follow it after the manager has let it go.
    std::shared_ptr<VLBatchSharingJob> addBatch()
    {
        auto job = VLBatchSharingJob::twitterSharingJobForFeed(*m_feed, m_items);
        VLSharingManager::sharedManager().addJob(job);
        return job;
    }

    std::shared_ptr<VLFeed> m_feed;
    QList<std::shared_ptr<VLFeedItem>> m_items;
    VLNotificationCenter::Token m_addToken = 0;
    std::shared_ptr<QStringList> m_texts;
};

} // namespace

TEST_F(VLSharingActivityRowTests, ABatchShowsTheWindowWithoutActivatingItCountsItsUpdatesAndLeaves)
{
    QWidget *window = activityController().window();
    const auto job = addBatch();
    ASSERT_TRUE(onlyRow());
    EXPECT_TRUE(window->isVisible());
    // The window appears on its own while the user may be typing elsewhere, so it must not take
    // the focus.
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(onlyRow()->messageText(), QStringLiteral("Sending updates to Twitter"));
    EXPECT_EQ(onlyRow()->informativeText(), QStringLiteral("Preparing..."));
    // Both conditions are needed: the job can be finished a moment before its row has left the
    // view.
    ASSERT_TRUE(VLTest::waitUntil([&] { return job->isFinished() && activityView()->jobs().isEmpty(); }, 30s));
    ASSERT_TRUE(m_texts);
    // Looks only for the line with each item's count, so the steps in between may change without
    // breaking the test.
    for (const auto &[title, count] : {std::pair{"One", 1}, {"Two", 2}, {"Three", 3}}) {
        const QString line = QStringLiteral("Sending update for \"%1\" | %2 of 3 updates").arg(title).arg(count);
        EXPECT_TRUE(m_texts->contains(line)) << line.toStdString() << "\n" << m_texts->join(u'\n').toStdString();
    }
    // Not opened by the user: it hides once its last row has gone.
    EXPECT_FALSE(window->isVisible());

    // Opened by the user, it stays.
    activityController().showPanel();
    // The same batch again, but now after showPanel(), so the difference in the window's end state
    // comes from that call alone.
    const auto second = addBatch();
    ASSERT_TRUE(VLTest::waitUntil([&] { return second->isFinished() && activityView()->jobs().isEmpty(); }, 30s));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(VLSharingActivityRowTests, AFailedBatchKeepsItsErrorAndItsRerunGetsARowOfItsOwn)
{
    // The peer refuses the second status, so the batch fails part way, with "One" already sent.
    peer.setMode({{"twitter", "errors187"}, {"failStatus", 2}});
    const auto job = addBatch();
    ASSERT_TRUE(VLTest::waitUntil([&] { return job->isFinished(); }, 30s));
    // The row turns to its error view through the event loop, which may happen just after the job
    // reports that it is finished.
    VLTest::spinEventLoop(20ms);
    VLSharingActivityItemView *row = onlyRow();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->currentView(), row->errorView());
    EXPECT_EQ(row->messageText(), QStringLiteral("Error sending updates to Twitter"));
    EXPECT_FALSE(row->informativeText().isEmpty());
    EXPECT_EQ(row->height(), row->errorView()->height());

    // The peer has to accept updates again before the click, or the rerun would fail as well.
    peer.setMode({});
    click(row->errorView(), "rerunButton");
    // Still a single job in the view: the rerun's row takes the place of the failed one.
    ASSERT_EQ(activityView()->jobs().size(), 1);
    // The view's jobs are variants, and std::get throws if this one holds another kind of job.
    const auto rerun = std::get<std::shared_ptr<VLSharingJob>>(activityView()->jobs().first());
    EXPECT_NE(rerun, job);
    ASSERT_TRUE(VLTest::waitUntil([&] { return rerun->isFinished() && activityView()->jobs().isEmpty(); }, 30s));
    // The first run left two entries with the peer, "One" and the refused "Two", which mid(2)
    // skips. The rest shows that the rerun starts at the failed update and does not send "One"
    // twice.
    EXPECT_EQ(peer.postedStatuses().mid(2),
              QStringList({"Two https://example.org/Two", "Three https://example.org/Three"}));
}

TEST_F(VLSharingActivityRowTests, CancellingSaysSoUntilTheJobEnds)
{
    const auto job = addBatch();
    VLSharingActivityItemView *row = onlyRow();
    ASSERT_TRUE(row);
    QStringList whileCancelling;
    bool cancelled = false;
    QObject::connect(row, &VLJobActivityItemView::textsDidChange, row, [&] {
        // The click changes the texts and so calls this handler again from within itself. The flag
        // is set before the click, so that the button is pressed only once.
        if (!cancelled && row->messageText().startsWith(QStringLiteral("Sending update for"))) {
            cancelled = true;
            click(row->progressView(), "cancelButton");
            // Read right after the click, before the job can react, so this is what the user sees
            // while the cancellation is still pending.
            whileCancelling = {row->messageText(), row->informativeText()};
            EXPECT_TRUE(row->progressIndicator()->isIndeterminate());
        }
    });
    ASSERT_TRUE(VLTest::waitUntil([&] { return job->isFinished() && activityView()->jobs().isEmpty(); }, 30s));
    EXPECT_EQ(whileCancelling, (QStringList{QStringLiteral("Cancelling..."), QString()}));
    // Fewer than the three items reached the peer, so cancelling really stopped the batch and did
    // not merely change the text.
    EXPECT_LT(peer.postedStatuses().size(), 3);
}
