/*
 * Drives a sidebar controller over a small library and checks selection, loading, reloading,
 * folder expansion, progress and clicks. SetUp builds the folders and feeds, a test calls
 * makeSidebar() and, where real geometry, focus or clicks matter, showInWindow() after it. Tests
 * then act through the controller, the mouse or posted notifications, and read the outcome from
 * the outline, its model, the library, m_delegate and m_alerts. The controller tells its delegate
 * of a selection at once but reloads its rows on a later turn of the event loop, so checks on
 * reloaded rows wait first.
 */
#include "VLSidebarTestFixture.h"
#include "VLScriptedAlerts.h"

#include "controls/VLErrorMessagePopupPanel.h"
#include "controls/VLOutlineViewExtensions.h"
#include "librarywindow/VLLibrarySidebarNotifications.h"
#include "librarywindow/VLSidebarFunctionView.h"
#include "librarywindow/VLSidebarItemError.h"
#include "librarywindow/VLSidebarScrollView.h"
#include "model/VLFolder.h"
#include "model/VLLibraryManager.h"
#include "model/ui/VLResolveConflictPanel.h"
#include "publishing/VLPublishJobNotifications.h"
#include "publishing/ui/VLActivityPanelController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QLineEdit>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

// Records the region of every paint of a widget.
class VLPaintRecorder : public QObject
{
public:
    // The recorder does not own the widget. Qt drops the filter by itself when either of the two
    // is destroyed.
    explicit VLPaintRecorder(QWidget *widget) { widget->installEventFilter(this); }

    // Grows with every paint until the user of the recorder clears it.
    QList<QRegion> regions;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent *>(event)->region());
        // False passes the event on, so the widget still paints as it would without the recorder.
        return false;
    }
};

// A library of two folders with feeds: Shows (Morning, Evening) and Talks (Keynote), and a feed at the top.
class VLSidebarControllerTest : public VLSidebarTestFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first, because the folders and feeds below are made in its
        // m_library.
        VLSidebarTestFixture::SetUp();
        m_shows = makeFolder(*m_library, QStringLiteral("Shows"));
        m_morning = feedNamed(*m_shows, QStringLiteral("Morning"));
        // The false leaves Evening unloaded. The tests that watch a feed being loaded by its
        // selection depend on that.
        m_evening = feedNamed(*m_shows, QStringLiteral("Evening"), false);
        m_talks = makeFolder(*m_library, QStringLiteral("Talks"));
        m_keynote = feedNamed(*m_talks, QStringLiteral("Keynote"));
        m_top = feedNamed(*m_library->rootFolder(), QStringLiteral("Top"));
    }

    // An undoable change, so that the test sees whether the history was emptied.
    void registerSomeUndo()
    {
        // The action does nothing when undone; the tests ask just whether canUndo() still holds.
        undoManager().registerUndo([] {});
    }

    void clickRow(const std::shared_ptr<VLFolderItem> &item)
    {
        // visualRect() is in viewport coordinates, so the click goes to the viewport. The row must
        // be on show: inside a closed folder its rectangle is empty and the click would land
        // elsewhere.
        const QRect row = outline().visualRect(indexOf(item));
        QTest::mouseClick(outline().viewport(), Qt::LeftButton, {}, row.center());
    }

    // The window around the sidebar, shown: the outline's geometry is real.
    QWidget &showInWindow()
    {
        // Call makeSidebar() first, since the sidebar it made is moved into this window.
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        // A second widget that can hold the focus, for the test of the outline accepting or
        // refusing it.
        m_field = new QLineEdit(m_window.get());
        layout->addWidget(m_field);
        // The layout makes the window the sidebar's parent, although the fixture keeps owning it.
        // TearDown has to undo this.
        layout->addWidget(m_sidebar.get());
        m_window->resize(260, 420);
        m_window->show();
        m_window->activateWindow();
        // Widgets get the keyboard focus only in an active window, so the wait must succeed before
        // a test looks at hasFocus().
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        return *m_window;
    }

    void TearDown() override
    {
        if (m_window) {
            // A window deletes its children. Without this step the sidebar would be destroyed here
            // and once more by the pointer that owns it.
            m_sidebar->setParent(nullptr);
            m_window.reset();
        }
        VLSidebarTestFixture::TearDown();
    }

    std::shared_ptr<VLFolder> m_shows, m_talks;
    std::shared_ptr<VLFeed> m_morning, m_evening, m_keynote, m_top;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its child, so it is valid just as long as that window.
    QLineEdit *m_field = nullptr;
};

TEST_F(VLSidebarControllerTest, StartsOnTheLibrarysSelectedFeedElseTheFirstItemAndTellsNobody)
{
    {
        VLSidebarController &sidebar = makeSidebar();
        // The library has no selected feed yet, so the first row is taken. That is a folder, which
        // is why selectedFeed() is null while selectedObject() is not.
        EXPECT_EQ(sidebar.selectedObject(), m_shows);
        EXPECT_EQ(sidebar.selectedFeed(), nullptr);
    }
    // Set before the second sidebar is made, because the starting selection is taken from the
    // library at that moment.
    m_library->setSelectedFeed(m_keynote);
    VLSidebarController &sidebar = makeSidebar();
    EXPECT_EQ(sidebar.selectedFeed(), m_keynote);
    EXPECT_EQ(sidebar.selectedObject(), m_keynote);
    // Its folder was opened to show it.
    EXPECT_TRUE(outline().isExpanded(indexOf(m_talks)));
    // Covers both sidebars: a starting selection is no change, whether it came from the library or
    // from the first row.
    EXPECT_TRUE(m_delegate.changes.isEmpty());
}

TEST_F(VLSidebarControllerTest, SelectingFollowsTheStepsOfAChange)
{
    VLSidebarController &sidebar = makeSidebar();
    QSignalSpy bound(&sidebar, &VLSidebarController::selectedFeedDidChange);
    // Counts from here on; the pointer is read again after each step.
    auto loads = countNotifications(VLFeedDidLoadNotification);

    // A feed not loaded yet: told, the history emptied, loaded, and the library follows.
    registerSomeUndo();
    sidebar.selectObject(m_evening);
    EXPECT_EQ(sidebar.selectedFeed(), m_evening);
    EXPECT_EQ(m_delegate.changes, (QList<std::shared_ptr<VLFeed>>{m_evening}));
    ASSERT_EQ(bound.size(), 1);
    EXPECT_EQ(bound.at(0).at(0).value<std::shared_ptr<VLFeed>>(), m_evening);
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_TRUE(m_evening->isLoaded());
    EXPECT_EQ(*loads, 1);
    EXPECT_EQ(m_library->selectedFeed(), m_evening);
    // The Items view is asked for when the selection ends without a feed, so selecting a loadable
    // feed leaves the count at 0.
    EXPECT_EQ(m_delegate.itemsViewShown, 0);

    // The same feed again: nothing at all.
    registerSomeUndo();
    // Evening is already the selected feed, so the setter must stop before telling, emptying the
    // history or loading.
    sidebar.setSelectedFeed(m_evening);
    EXPECT_EQ(m_delegate.changes.size(), 1);
    EXPECT_TRUE(undoManager().canUndo());
    EXPECT_EQ(*loads, 1);

    // A folder, then another: told of no feed each time, the history emptied each time, Items shown.
    for (const auto &folder : {m_shows, m_talks}) {
        registerSomeUndo();
        sidebar.selectObject(folder);
        EXPECT_EQ(sidebar.selectedFeed(), nullptr);
        // Going from Shows to Talks leaves the feed null both times, yet the delegate is told
        // again. The test for an unchanged feed must not swallow a move between folders.
        EXPECT_EQ(m_delegate.changes.last(), nullptr);
        EXPECT_FALSE(undoManager().canUndo());
        EXPECT_EQ(sidebar.selectedFolder(), folder);
    }
    // One change for Evening and one for each of the two folders make 3; the repeated selection of
    // Evening added none.
    EXPECT_EQ(m_delegate.changes.size(), 3);
    EXPECT_EQ(m_delegate.itemsViewShown, 2);
    EXPECT_EQ(m_library->selectedFeed(), nullptr);

    sidebar.selectObject(m_keynote);
    // For a feed the selected folder is the one that holds it, and with nothing selected it is the
    // root folder, so there is always a folder to add to.
    EXPECT_EQ(sidebar.selectedFolder(), m_talks);
    sidebar.sidebarOutline()->clearSelection();
    EXPECT_EQ(sidebar.selectedFolder(), m_library->rootFolder());
    EXPECT_EQ(sidebar.selectedFeed(), nullptr);
}

TEST_F(VLSidebarControllerTest, ClickingEmptySpaceClearsTheSelection)
{
    makeSidebar();
    showInWindow();
    clickRow(m_top);
    ASSERT_EQ(m_sidebar->selectedFeed(), m_top);
    // Taken after the first click, so that the comparison below counts just what the click on
    // empty space did.
    const int shown = m_delegate.itemsViewShown;

    // Top was added last and both folders are closed, so its row is the lowest one and 40 pixels
    // below it there is no row.
    const QRect last = outline().visualRect(indexOf(m_top));
    QTest::mouseClick(outline().viewport(), Qt::LeftButton, {},
                      QPoint(last.center().x(), last.bottom() + 40));
    EXPECT_EQ(m_sidebar->selectedObject(), nullptr);
    EXPECT_EQ(m_sidebar->selectedFeed(), nullptr);
    EXPECT_EQ(m_delegate.changes.last(), nullptr);
    EXPECT_EQ(m_delegate.itemsViewShown, shown + 1);
}

TEST_F(VLSidebarControllerTest, AMissingFeedIsNotLoadedWhileTheWindowIsShownAndReportedWhenHidden)
{
    const auto missing = feedNamed(*m_shows, QStringLiteral("Missing"), false);
    // The file goes and the feed stays in the library, which is what makes it a missing feed.
    QFile::remove(missing->absoluteFilename());
    // A directory where the file should be: it exists, and cannot be read.
    const auto broken = feedNamed(*m_shows, QStringLiteral("Broken"), false);
    QFile::remove(broken->absoluteFilename());
    // The two feeds fail in different ways: one has no file at all, the other passes a check for
    // existence and fails when read.
    QDir().mkpath(broken->absoluteFilename());

    VLSidebarController &sidebar = makeSidebar();
    // Hidden, as at launch: the load runs and its failure names what went wrong.
    sidebar.selectObject(missing);
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_TRUE(m_alerts[0].startsWith(QStringLiteral("The feed \"Missing\" could not be loaded.|")))
        << m_alerts[0].toStdString();
    // An alert is recorded as its title, a bar and its details. The title for Missing has 39
    // characters, so the bar is at index 39 and a size above 40 means that the details are not
    // empty.
    EXPECT_GT(m_alerts[0].size(), m_alerts[0].indexOf(u'|') + 1);
    sidebar.selectObject(broken);
    ASSERT_EQ(m_alerts.size(), 2);
    EXPECT_TRUE(m_alerts[1].startsWith(QStringLiteral("The feed \"Broken\" could not be loaded.|")));
    // The feed stays selected and unloaded.
    EXPECT_EQ(sidebar.selectedFeed(), broken);
    EXPECT_FALSE(broken->isLoaded());

    showInWindow();
    // Emptied so that the check below proves that the failed-load alert stays away once the window
    // is shown.
    m_alerts.clear();
    const int shown = m_delegate.itemsViewShown;
    auto loads = countNotifications(VLFeedDidLoadNotification);
    // Shown, the window asks about the missing file instead; Cancel leaves the row selected, no feed.
    {
        // Must exist before the selection, which asks its question while selectObject() is still
        // running.
        VLScriptedAlerts cancelling(1);
        sidebar.selectObject(missing);
        ASSERT_EQ(cancelling.alerts.size(), 1);
        EXPECT_EQ(cancelling.alerts.first().messageText, QStringLiteral("The file for this feed cannot be found!"));
    }
    // Here the two getters part: the row stays selected, but a feed whose file was not found does
    // not count as the selected feed.
    EXPECT_EQ(sidebar.selectedFeed(), nullptr);
    EXPECT_EQ(sidebar.selectedObject(), missing);
    EXPECT_TRUE(m_alerts.isEmpty());
    EXPECT_FALSE(missing->isLoaded());
    EXPECT_EQ(*loads, 0);
    EXPECT_EQ(m_delegate.itemsViewShown, shown + 1);
    EXPECT_EQ(kindOf(missing), QStringLiteral("ErrorCell"));
}

TEST_F(VLSidebarControllerTest, TheLoadedFeedsRowShowsWhatLoadingFoundOnALaterTurn)
{
    const auto later = placedFeed(*m_shows, QStringLiteral("later.xml"), R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Later</title><link>https://example.com/</link><description>D</description>
<item><title>One</title><guid>one</guid></item></channel></rss>
)",
                                  false);
    later->feedAttributes()->setName(QStringLiteral("Later"));
    undoManager().removeAllActions();
    VLSidebarController &sidebar = makeSidebar();
    // Before loading, the row has no items to report and shows as a plain feed.
    EXPECT_EQ(kindOf(later), QStringLiteral("FeedCell"));

    sidebar.selectObject(later);
    // Loading happens inside selectObject(), but the row is brought up to date on a later turn, so
    // checking at once would see the old kind.
    EXPECT_TRUE(VLTest::waitUntil([&] { return kindOf(later) == QStringLiteral("StatusCell"); }));
    // The 1 matches the single item in the feed's file above.
    EXPECT_EQ(indexOf(later).data(VLSidebarModel::CountRole).toLongLong(), 1);
}

TEST_F(VLSidebarControllerTest, UndoAndRedoKeepTheSelectedRow)
{
    VLSidebarController &sidebar = makeSidebar();
    sidebar.selectObject(m_keynote);
    // The reload takes the rows away and restores the selection afterwards. Comparing with this
    // count shows that the delegate hears nothing of it.
    const int told = m_delegate.changes.size();
    QSignalSpy resets(sidebar.sidebarModel(), &QAbstractItemModel::modelReset);

    m_talks->setName(QStringLiteral("Lectures"));
    undoManager().undo();
    // Waits for the reload that follows the undo; until then the model may still hold rows from
    // before it.
    ASSERT_TRUE(VLTest::waitUntil([&] { return resets.size() > 0; }));
    EXPECT_EQ(indexOf(m_talks).data().toString(), QStringLiteral("Talks"));
    EXPECT_EQ(sidebar.selectedObject(), m_keynote);

    undoManager().redo();
    // The reset count is already above 0 from the undo, so this wait looks at the row's text
    // instead.
    ASSERT_TRUE(
        VLTest::waitUntil([&] { return indexOf(m_talks).data().toString() == QStringLiteral("Lectures"); }));
    EXPECT_EQ(sidebar.selectedObject(), m_keynote);
    EXPECT_EQ(m_delegate.changes.size(), told);
}

TEST_F(VLSidebarControllerTest, ReloadsAskedForInOneTurnMakeOneReload)
{
    VLSidebarController &sidebar = makeSidebar();
    QSignalSpy resets(sidebar.sidebarModel(), &QAbstractItemModel::modelReset);
    auto &center = VLNotificationCenter::defaultCenter();
    // 20 rounds of 4 notifications make 80 requests, of four different kinds, for the one reload
    // expected below.
    for (int i = 0; i < 20; ++i) {
        center.postNotification(VLFeedDidCheckValidationNotification, m_morning.get());
        center.postNotification(VLFolderNameDidChangeNotification, m_shows.get());
        center.postNotification(VLLibraryDidUpdateNotification, m_library.get());
        center.postNotification(VLLibraryManagerDidRemoveFeedNotification, m_top.get());
    }
    // Nothing has been reloaded yet: a notification just asks for a reload, and the event loop
    // carries it out later.
    EXPECT_EQ(resets.size(), 0);
    // A fixed time instead of a wait for the first reset, which would end too early to notice a
    // second one.
    VLTest::spinEventLoop(50ms);
    EXPECT_EQ(resets.size(), 1);

    // Feeds outside the tree and their jobs change nothing.
    auto stranger = VLLibraryObject::create<VLFeed>();
    const auto job = VLPublishJob::publishJobWithFeed(stranger);
    QSignalSpy changed(sidebar.sidebarModel(), &QAbstractItemModel::dataChanged);
    center.postNotification(VLFeedDidCheckValidationNotification, stranger.get());
    center.postNotification(VLFeedNameDidChangeNotification, stranger.get());
    center.postNotification(VLFeedItemsDidChangeNotification, stranger.get());
    center.postNotification(VLPublishJobDidEndNotification, job.get());
    center.postNotification(VLPublishJobDidUpdateProgressNotification, job.get());
    VLTest::spinEventLoop(50ms);
    // Still the 1 from above, so the five notifications about the stranger added no reset.
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(changed.size(), 0);
}

TEST_F(VLSidebarControllerTest, AVanishedSelectionBecomesNoneAndShowsTheItems)
{
    VLSidebarController &sidebar = makeSidebar();
    // The library merged from disk without the feed, and a feed another computer removed.
    const struct
    {
        // Holds the feed, so it outlives its removal from the folder and can still be compared and
        // looked up.
        std::shared_ptr<VLFeed> feed;
        QString notification;
        // Notifications are matched by the address of their sender, which differs in type between
        // the cases: the library in one, the feed itself in the other.
        const void *sender;
    } cases[] = {
        {m_morning, VLLibraryDidUpdateNotification, m_library.get()},
        {m_keynote, VLLibraryManagerDidRemoveFeedNotification, m_keynote.get()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.notification.toStdString());
        sidebar.selectObject(c.feed);
        ASSERT_EQ(sidebar.selectedFeed(), c.feed);
        const int shown = m_delegate.itemsViewShown;

        const std::shared_ptr<VLFolder> folder = c.feed->parentFolder();
        // Taken out of the folder before the notification is posted, so the reload it causes finds
        // the feed gone.
        folder->removeObjectFromItemsAtIndex(folder->items().indexOf(c.feed));
        VLNotificationCenter::defaultCenter().postNotification(c.notification, c.sender);
        // The selection is dropped by the reload on a later turn, not by the post itself.
        ASSERT_TRUE(VLTest::waitUntil([&] { return sidebar.selectedFeed() == nullptr; }));
        EXPECT_FALSE(indexOf(c.feed).isValid());
        EXPECT_EQ(m_delegate.changes.last(), nullptr);
        EXPECT_EQ(m_delegate.itemsViewShown, shown + 1);
    }
}

TEST_F(VLSidebarControllerTest, FoldersOpenAsTheyWereAndEveryToggleIsKept)
{
    // Shows/Inner open, Talks closed with Deep marked open inside it.
    const auto inner = subfolder(*m_shows, QStringLiteral("Inner"));
    const auto deep = subfolder(*m_talks, QStringLiteral("Deep"));
    const auto empty = makeFolder(*m_library, QStringLiteral("Empty"));
    // Set before makeSidebar(), because the outline takes the open folders from these flags when
    // it is first filled.
    m_shows->setIsExpanded(true);
    inner->setIsExpanded(true);
    deep->setIsExpanded(true);

    makeSidebar();
    EXPECT_TRUE(outline().isExpanded(indexOf(m_shows)));
    EXPECT_TRUE(outline().isExpanded(indexOf(inner)));
    EXPECT_FALSE(outline().isExpanded(indexOf(m_talks)));
    EXPECT_FALSE(VLOutlineViewExtensions::isItemShown(outline(), indexOf(deep)));
    // Deep is marked open, but the outline leaves it closed as long as its own folder Talks is
    // closed.
    EXPECT_FALSE(outline().isExpanded(indexOf(deep)));
    // Every folder can be opened, an empty one too.
    EXPECT_TRUE(model().hasChildren(indexOf(empty)));
    EXPECT_FALSE(model().hasChildren(indexOf(m_top)));

    outline().collapse(indexOf(m_shows));
    outline().expand(indexOf(m_talks));
    // The outline writes each toggle back to the folder.
    EXPECT_FALSE(m_shows->isExpanded());
    EXPECT_TRUE(m_talks->isExpanded());

    // A reload keeps what the outline shows open.
    m_sidebar->reloadData();
    EXPECT_FALSE(outline().isExpanded(indexOf(m_shows)));
    EXPECT_TRUE(outline().isExpanded(indexOf(m_talks)));
}

TEST_F(VLSidebarControllerTest, ProgressChangesOnlyThatRowsValue)
{
    publishesToFolder(m_keynote);
    // 5 * 1048576 + 17 = 5242897 bytes, large enough for the copy to report its progress several
    // times.
    addEnclosure(m_keynote, 5 * 1024 * 1024 + 17);
    // Keeps the job from running until releaseQueue(), so the observers and the window are in
    // place before the first real report.
    holdQueue();
    const auto job = VLPublishJob::publishJobWithFeed(m_keynote);
    VLPublishManager::sharedManager().addJob(job);

    // Each report of the job as the sidebar's own handling of it left things: observed just before the
    // sidebar and just after it, with the repaint it asked for done at once.
    struct Report
    {
        int resets = 0, changes = 0;
        qint64 kept = 0, written = 0;
        QList<QRegion> paints;
    };
    QList<Report> reports;
    int resets = 0, changes = 0;
    // Stays null until the row is on show. Both observers skip reports while it is null, so the
    // ones sent during the preparations are not recorded.
    std::unique_ptr<VLPaintRecorder> painted;
    // Added before the sidebar exists, so it runs ahead of the sidebar's own observer; the second
    // one below is added after it and runs behind. Their order of registration is what brackets
    // the sidebar's handling, so makeSidebar() must stay between them.
    observe(VLPublishJobDidUpdateProgressNotification, [&](const VLNotification &notification) {
        if (notification.object == job.get() && painted)
            reports.append({resets, changes, 0, 0, {}});
    });
    VLSidebarController &sidebar = makeSidebar();
    observe(VLPublishJobDidUpdateProgressNotification, [&](const VLNotification &notification) {
        if (notification.object != job.get() || !painted)
            return;
        // The entry that the first observer appended for this same notification. Both use the same
        // conditions, so there is one.
        Report &report = reports.last();
        // The entry holds the total from before the sidebar's handling and becomes the difference:
        // with 2 resets before and 2 after, it is 0.
        report.resets = resets - report.resets;
        report.changes = changes - report.changes;
        report.kept = indexOf(m_keynote).data(VLSidebarModel::BytesWrittenRole).toLongLong();
        report.written = job->bytesWritten();
        // Forgets paints from before this report, so those that follow belong to it alone.
        painted->regions.clear();
        // Delivers the waiting repaint now. Left to the event loop, the repaints of several
        // reports could merge into one and could not be told apart.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        report.paints = painted->regions;
    });
    QObject::connect(sidebar.sidebarModel(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(sidebar.sidebarModel(), &QAbstractItemModel::dataChanged, [&] { ++changes; });
    ASSERT_EQ(kindOf(m_keynote), QStringLiteral("ProgressCell"));

    // Keynote's folder is closed: its row is not shown, and nothing is drawn for it.
    VLNotificationCenter::defaultCenter().postNotification(VLPublishJobDidUpdateProgressNotification,
                                                           job.get());
    VLTest::spinEventLoop(30ms);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(changes, 0);
    // The value is still kept for a row that is not shown, so it is right when its folder is
    // opened.
    EXPECT_EQ(indexOf(m_keynote).data(VLSidebarModel::BytesWrittenRole).toLongLong(), job->bytesWritten());

    // Shown, the row takes every report of the running job, and only its rectangle is painted again.
    outline().expand(indexOf(m_talks));
    showInWindow();
    VLTest::spinEventLoop(30ms);
    // Measured after the folder is open and the window laid out; earlier the rectangle would be
    // empty or in another place.
    const QRect row = outline().visualRect(indexOf(m_keynote));
    // A row partly outside the viewport would be clipped, and the check of the painted area would
    // prove less.
    ASSERT_TRUE(outline().viewport()->rect().contains(row));
    painted = std::make_unique<VLPaintRecorder>(outline().viewport());
    releaseQueue();
    ASSERT_TRUE(VLTest::waitUntil([&] { return job->isFinished(); }, 30s));
    EXPECT_FALSE(job->isError());

    // The first report is left out of the paint checks, so 3 leave at least two that are checked
    // in full.
    ASSERT_GE(reports.size(), 3);
    for (qsizetype i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        const Report &report = reports.at(i);
        EXPECT_EQ(report.resets, 0);
        EXPECT_EQ(report.changes, 0);
        // The new byte count reaches the model without dataChanged, so the row reads the right
        // value although no signal was sent.
        EXPECT_EQ(report.kept, report.written);
        // The first report may meet the repaint of the reload that the job's start made.
        if (i == 0)
            continue;
        ASSERT_EQ(report.paints.size(), 1);
        EXPECT_TRUE(row.contains(report.paints.first().boundingRect()));
    }
    // Guards against an empty success: a value that never moved would also pass the comparisons
    // above.
    EXPECT_GT(reports.last().kept, reports.first().kept);
}

TEST_F(VLSidebarControllerTest, TheSelectedFeedsNewNameRetitlesTheWindow)
{
    VLSidebarController &sidebar = makeSidebar();
    showInWindow();
    sidebar.selectObject(m_morning);
    // The sidebar asks the delegate for the title and sets it on its window, so the delegate's
    // answer must be ready before the feed is renamed.
    m_delegate.title = QStringLiteral("Velmor — Dawn");
    m_morning->setTitle(QStringLiteral("Dawn"));
    // The title changes at once, while the row's text below waits for a later turn.
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Velmor — Dawn"));
    EXPECT_TRUE(
        VLTest::waitUntil([&] { return indexOf(m_morning).data().toString() == QStringLiteral("Dawn"); }));

    // Another feed's name leaves the title alone.
    m_delegate.title = QStringLiteral("Wrong");
    m_keynote->setTitle(QStringLiteral("Opening"));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Velmor — Dawn"));
}

TEST_F(VLSidebarControllerTest, TheOutlineTakesTheFocusOnlyWhenTheFeedViewCommits)
{
    makeSidebar();
    showInWindow();
    m_field->setFocus();
    ASSERT_TRUE(m_field->hasFocus());

    m_delegate.commits = false;
    outline().setFocus(Qt::MouseFocusReason);
    // With the commit refused, the focus is back in the field by the time setFocus() returns, so
    // no wait is needed.
    EXPECT_TRUE(m_field->hasFocus());
    EXPECT_FALSE(outline().hasFocus());

    m_delegate.commits = true;
    outline().setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(outline().hasFocus());
}

TEST_F(VLSidebarControllerTest, AnErrorButtonShowsTheFeedsErrorAndAMissingFeedsTakesNoClick)
{
    const auto invalid = placedFeed(*m_library->rootFolder(), QStringLiteral("invalid.xml"),
                                    R"(<?xml version="1.0"?><rss version="2.0"><channel><title>Bad</title>
<link>https://example.com/</link><description>D</description><item><guid>x</guid></item>
<item><guid>y</guid></item></channel></rss>)");
    // The items have a guid but neither a title nor a description, and RSS asks for at least one
    // of these.
    ASSERT_TRUE(invalid->itemsHaveValidationErrors());
    const auto missing = feedNamed(*m_library->rootFolder(), QStringLiteral("Missing"), false);
    QFile::remove(missing->absoluteFilename());
    VLSidebarController &sidebar = makeSidebar();
    showInWindow();
    // Another feed is selected first, so that a click which wrongly selected the row would be
    // seen.
    sidebar.selectObject(m_top);
    ASSERT_EQ(kindOf(invalid), QStringLiteral("ErrorCell"));

    // The click opens the popup and leaves the selection alone.
    QTest::mouseClick(outline().viewport(), Qt::LeftButton, {},
                      outline().accessoryRect(indexOf(invalid)).center());
    EXPECT_EQ(sidebar.selectedFeed(), m_top);
    const VLError shown = VLErrorMessagePopupPanel::sharedPanel().error();
    EXPECT_EQ(shown.code(), VLSidebarItemError::errorForFeed(*invalid).code());
    // Without this, two null errors with equal codes would pass the comparison above.
    EXPECT_FALSE(shown.isNull());

    // The same spot on a missing feed's row is an ordinary click: it selects the row, and the
    // selection raises the question answered here.
    VLScriptedAlerts cancelling(1);
    QTest::mouseClick(outline().viewport(), Qt::LeftButton, {},
                      outline().accessoryRect(indexOf(missing)).center());
    EXPECT_EQ(sidebar.selectedObject(), missing);
    EXPECT_EQ(cancelling.alerts.size(), 1);
}

TEST_F(VLSidebarControllerTest, AClickOnAPublishingRowsProgressShowsTheActivityWindowWithoutSelectingTheRow)
{
    publishesToFolder(m_keynote);
    // The held job stays unfinished, which keeps the row a ProgressCell until the click has been
    // made.
    holdQueue();
    VLPublishManager::sharedManager().addJob(VLPublishJob::publishJobWithFeed(m_keynote));
    VLSidebarController &sidebar = makeSidebar();
    // accessoryRect() needs a row on show, and Keynote's folder starts closed.
    outline().expand(indexOf(m_talks));
    showInWindow();
    sidebar.selectObject(m_top);
    ASSERT_EQ(kindOf(m_keynote), QStringLiteral("ProgressCell"));
    // The window is shared by the whole program: an earlier test's failed job may have shown it.
    QWidget *activityWindow = VLActivityPanelController::sharedActivityController().window();
    activityWindow->close();
    ASSERT_FALSE(activityWindow->isVisible());

    QTest::mouseClick(outline().viewport(), Qt::LeftButton, {}, outline().accessoryRect(indexOf(m_keynote)).center());
    EXPECT_TRUE(activityWindow->isVisible());
    EXPECT_EQ(sidebar.selectedFeed(), m_top);
    activityWindow->close();
    releaseQueue();
}

TEST_F(VLSidebarControllerTest, AnErrorButtonOfAFeedWithAJobAsksTheWindowForTheJobsAlert)
{
    const auto invalid = placedFeed(*m_library->rootFolder(), QStringLiteral("invalid.xml"),
                                    R"(<?xml version="1.0"?><rss version="2.0"><channel><title>Bad</title>
<link>https://example.com/</link><description>D</description><item><guid>x</guid></item></channel></rss>)");
    publishesToFolder(invalid);
    VLSidebarController &sidebar = makeSidebar();
    holdQueue();
    const auto job = VLPublishJob::publishJobWithFeed(invalid);
    VLPublishManager::sharedManager().addJob(job);
    // The empty rectangle is enough, because with a job the error goes to the delegate instead of
    // a popup placed beside the row.
    sidebar.showItemError(invalid, QRect());
    EXPECT_EQ(m_delegate.errorAlertJobs, QList<std::shared_ptr<VLPublishJob>>{job});
    releaseQueue();
    // The job must be over before the second call, or the feed would still count as having one.
    ASSERT_TRUE(VLTest::waitUntil([&] { return job->isFinished(); }));

    // Without a job the feed's own errors show, as before.
    sidebar.showItemError(invalid, QRect());
    // Still 1: the second call did not go to the delegate.
    EXPECT_EQ(m_delegate.errorAlertJobs.size(), 1);
}

TEST_F(VLSidebarControllerTest, TheSidebarButtonHidesWhileCollapsedAndTheBarsLineFollowsTheRows)
{
    VLSidebarController &sidebar = makeSidebar();
    showInWindow();
    // Made without a parent; the sidebar puts it into its function view, which then owns it.
    auto *button = new QToolButton;
    sidebar.setSidebarButton(button);
    EXPECT_EQ(sidebar.sidebarButton(), button);
    EXPECT_TRUE(sidebar.scrollView()->functionView()->isAncestorOf(button));
    auto &center = VLNotificationCenter::defaultCenter();
    center.postNotification(VLLibrarySidebarDidCollapseNotification, nullptr);
    // isHidden() reads the button's own state, whereas isVisible() would also depend on the
    // widgets around it.
    EXPECT_TRUE(button->isHidden());
    center.postNotification(VLLibrarySidebarWillExpandNotification, nullptr);
    EXPECT_FALSE(button->isHidden());

    VLSidebarFunctionView &bar = *sidebar.scrollView()->functionView();
    // The few rows of the small library fit, so there is nothing below for the line to mark off.
    EXPECT_FALSE(bar.drawBorder());
    // In a window 420 pixels high, 40 rows would have to be about 10 pixels each to fit, so the
    // list now has to scroll.
    for (int i = 0; i < 40; ++i)
        feedNamed(*m_library->rootFolder(), QStringLiteral("Feed %1").arg(i));
    sidebar.reloadData();
    EXPECT_TRUE(VLTest::waitUntil([&] { return bar.drawBorder(); }));
}

TEST_F(VLSidebarControllerTest, AFeedFileWithConflictCopiesShowsTheConflictSheetAndLoadsAfterEitherAnswer)
{
    // A second unloaded feed, since each answer ends with its feed loaded and needs a fresh one.
    const std::shared_ptr<VLFeed> night = feedNamed(*m_talks, QStringLiteral("Night"), false);
    VLSidebarController &sidebar = makeSidebar();
    showInWindow();
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "Keep" : "Cancel");
        const std::shared_ptr<VLFeed> feed = keep ? m_evening : night;
        ASSERT_FALSE(feed->isLoaded());
        // The copy lies beside the feed's file and shares its base name. completeBaseName() drops
        // just the last suffix, so the marker goes between the name and .xml.
        const QString copy = QFileInfo(feed->absoluteFilename()).path() + u'/' +
                             QFileInfo(feed->absoluteFilename()).completeBaseName() +
                             QStringLiteral(".sync-conflict-20261218-101112-LAPTOP7.xml");
        ASSERT_TRUE(QFile::copy(feed->absoluteFilename(), copy));

        sidebar.selectObject(feed);
        VLResolveConflictPanel &panel = VLResolveConflictPanel::sharedPanel();
        // The sheet does not block: selectObject() has returned and the answer is still open,
        // which lets the test press the buttons itself.
        ASSERT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.parentWindow(), m_window.get());
        // One row for the feed's own file and one for the copy.
        EXPECT_EQ(panel.conflictsTable()->rowCount(), 2);
        // Loading is put off until the answer, because the answer may decide which version is
        // read.
        EXPECT_FALSE(feed->isLoaded());
        if (keep) {
            // Column 0 holds a button in each row; clicking the one in row 0 picks that version
            // before Keep is pressed.
            qobject_cast<QAbstractButton *>(panel.conflictsTable()->cellWidget(0, 0))->click();
            panel.keepButton()->click();
        } else {
            panel.cancel();
        }
        // Either answer loads the feed before the call returns, so Cancel refuses the choice
        // between the versions, not the feed.
        EXPECT_TRUE(feed->isLoaded());
        EXPECT_FALSE(panel.isVisible());
        // Kept or deleted, the copy left the feed's folder with Keep; Cancel left it there.
        EXPECT_EQ(QFileInfo::exists(copy), !keep);
        EXPECT_TRUE(QFileInfo::exists(feed->absoluteFilename()));
    }
}
