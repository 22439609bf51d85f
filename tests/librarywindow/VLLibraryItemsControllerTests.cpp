/*
 * Tests the items pane of the library window: its portrait, landscape and seasons layouts around
 * one preview container, and the selection, filters, menus, sharing and removal that work on the
 * shown list. A test builds a feed with feedWithItems(), selects it, acts through the pane, the
 * window or a menu, and then reads the list, the feed or the menu. Menus bring themselves up to
 * date when they are about to show, so that signal is sent before their texts or checks are read.
 * User defaults are shared between windows, so a choice made in one can show in a window made
 * later.
 */
#include "VLItemsTestFixture.h"

#include "VLOpenedURLRecorder.h"
#include "VLSharingPeer.h"
#include "VLTestSupport.h"
#include "VLScriptedAlerts.h"

#include "editing/ui/VLPreviewContainerView.h"
#include "editing/ui/VLPreviewView.h"
#include "editors/VLSettingsViewController.h"
#include "editors/VLSharingSettingsInfoViewController.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "librarywindow/VLItemsTableView.h"
#include "librarywindow/VLLandscapeViewController.h"
#include "librarywindow/VLLibraryItemsController.h"
#include "librarywindow/VLLibraryToolbarController.h"
#include "librarywindow/VLMainMenuBar.h"
#include "librarywindow/VLPortraitViewController.h"
#include "librarywindow/VLRemoveItemsPanel.h"
#include "librarywindow/VLSeasonsViewController.h"
#include "weblogs/ui/VLTwitterPostPanel.h"
#include "model/VLItemEnclosure.h"
#include "platform/VLSharingService.h"
#include "servers/VLKeychainHelpers.h"
#include "weblogs/VLTwitterConnection.h"
#include "weblogs/VLTwitterSettings.h"
#include "weblogs/VLWeblog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>
#include <QSplitter>
#include <QTest>

namespace {

class VLLibraryItemsControllerTest : public VLItemsTestFixture
{
protected:
    // Asks window() on each call, so after closeWindow() it gives the pane of the new window. A
    // reference kept from before would belong to the window that is gone.
    VLLibraryItemsController &pane() { return *window().libraryItemsController(); }

    // Counts since the last reset; a test sets the member to 0 first when selecting a feed or
    // building a window may have posted already.
    int orientationChanges()
    {
        return m_orientationChanges;
    }

    void SetUp() override
    {
        VLItemsTestFixture::SetUp();
        // The block captures this fixture, so the token has to be kept and the observer taken out
        // before the fixture is destroyed.
        m_orientationObserver = VLNotificationCenter::defaultCenter().addObserver(
            QStringLiteral("VLPreviewOrientationDidChangeNotification"), nullptr,
            [this](const VLNotification &) { ++m_orientationChanges; });
    }

    void TearDown() override
    {
        // Goes before the base class's teardown, so that notifications posted while the window is
        // taken down no longer reach the counter.
        VLNotificationCenter::defaultCenter().removeObserver(m_orientationObserver);
        VLItemsTestFixture::TearDown();
    }

    // Opens the menu's update as the menu bar does before showing it.
    static void aboutToShow(QMenu *menu) { emit menu->aboutToShow(); }

    // Gives the titles in menu order with "-" for a separator, so one comparison covers wording,
    // order and separators. It reads the menu as it stands; send aboutToShow() first for current
    // titles.
    static QStringList texts(const QMenu *menu)
    {
        QStringList titles;
        for (const QAction *action : menu->actions())
            titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return titles;
    }

    // Searches by object name because the titles change with the selection, as in "Edit Item" and
    // "Edit Items". It looks at the menu's direct actions, not into submenus, and gives null when
    // none matches.
    static QAction *actionNamed(const QMenu *menu, const QString &name)
    {
        for (QAction *action : menu->actions()) {
            if (action->objectName() == name)
                return action;
        }
        return nullptr;
    }

    int m_orientationChanges = 0;
    VLNotificationCenter::Token m_orientationObserver = 0;
};

} // namespace

TEST_F(VLLibraryItemsControllerTest, TheStoredOrientationChoosesTheLayoutAndSerialPodcastsTheirOwn)
{
    auto feed = feedWithItems({QStringLiteral("a"), QStringLiteral("b")});
    select(feed);
    // No stored orientation: portrait.
    EXPECT_EQ(pane().shownViewController(), pane().portraitViewController());
    // The pane hands out the list of the layout being shown. A pointer taken here stays with
    // portrait when the layout changes, so it has to be asked for again after a switch.
    EXPECT_EQ(pane().itemsArrayController(), pane().portraitViewController()->itemsArrayController());

    m_orientationChanges = 0;
    pane().showLandscapePreview(nullptr);
    EXPECT_EQ(pane().shownViewController(), pane().landscapeViewController());
    // Compared as an object, because landscape is stored as 0 while a missing entry means
    // portrait. The two must stay distinguishable.
    EXPECT_EQ(VLUserDefaults::standardUserDefaults().objectForKey(VLLibraryItemsController::PreviewOrientationKey),
              QVariant(0));
    EXPECT_EQ(orientationChanges(), 1);
    // The same choice again changes nothing and posts nothing.
    pane().showLandscapePreview(nullptr);
    EXPECT_EQ(orientationChanges(), 1);

    // After a relaunch the landscape layout is back.
    closeWindow();
    select(feed);
    EXPECT_EQ(pane().shownViewController(), pane().landscapeViewController());

    // A serial podcast: the seasons, without a stored orientation or a notification; back to episodic,
    // the stored orientation again.
    feed->setUseiTunesExtension(true);
    m_orientationChanges = 0;
    // The podcast type takes precedence over the stored orientation without overwriting it, which
    // is why landscape comes back two steps later with no new choice.
    feed->iTunesAttributes()->setPodcastType(VLiTunesChannelAttributes::SerialPodcastType);
    EXPECT_EQ(pane().shownViewController(), pane().seasonsViewController());
    EXPECT_FALSE(pane().canShowPortraitPreview());
    EXPECT_EQ(orientationChanges(), 0);
    feed->iTunesAttributes()->setPodcastType(VLiTunesChannelAttributes::EpisodicPodcastType);
    EXPECT_EQ(pane().shownViewController(), pane().landscapeViewController());
    // The one preview container moved with the layouts.
    EXPECT_TRUE(pane().landscapeViewController()->isAncestorOf(pane().previewContainerView()));
}

TEST_F(VLLibraryItemsControllerTest, SwitchingCarriesTheLandscapeSelectionOver)
{
    auto feed = feedWithItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    select(feed);
    // Each layout has its own list controller and with it its own selection, so a switch has to
    // carry the selection across.
    VLItemsArrayController *portrait = pane().portraitViewController()->itemsArrayController();
    // Row 2 is neither the first row nor the one chosen in landscape later, so each result shows
    // where a selection came from.
    portrait->setSelectionIndexes({2});
    // The landscape list holds nothing selected: it selects its first item, whatever portrait holds.
    pane().landscapeViewController()->itemsArrayController()->setSelectedObjects({});
    pane().showLandscapePreview();
    VLItemsArrayController *landscape = pane().itemsArrayController();
    // Row 0 and not portrait's 2: an empty landscape selection falls back to the first item.
    EXPECT_EQ(landscape->selectionIndexes(), QList<qsizetype>{0});

    // Now it holds one: portrait takes it, and landscape takes portrait's on the way back.
    landscape->setSelectionIndexes({1});
    // Portrait's own 2 is replaced by landscape's 1. On the way back portrait's new 2 replaces the
    // 1 in the same manner.
    pane().showPortraitPreview();
    EXPECT_EQ(portrait->selectionIndexes(), QList<qsizetype>{1});
    portrait->setSelectionIndexes({2});
    pane().showLandscapePreview();
    EXPECT_EQ(landscape->selectionIndexes(), QList<qsizetype>{2});
}

TEST_F(VLLibraryItemsControllerTest, TheDraftsSwitchRebindsEveryLayoutAndTheSearchFieldFiltersThem)
{
    auto feed = feedWithItems({QStringLiteral("alpha"), QStringLiteral("beta")});
    auto draft = feed->objectInItemsAtIndex(1)->copy();
    feed->addDraft(draft);
    select(feed);
    window().showDraftsView();
    // Layouts that are not shown are checked as well, since a later switch must find the drafts
    // already in place. The casts bring three classes to one pointer type, which the list needs.
    for (VLItemsViewController *layout : {static_cast<VLItemsViewController *>(pane().landscapeViewController()),
                                          static_cast<VLItemsViewController *>(pane().portraitViewController()),
                                          static_cast<VLItemsViewController *>(pane().seasonsViewController())})
        EXPECT_EQ(layout->itemsArrayController()->content(), QList<std::shared_ptr<VLFeedItem>>{draft});

    window().showItemsView();
    QLineEdit *search = window().toolbarController()->searchField();
    // "alp" is part of "alpha" but not of "beta", so one of the two items stays.
    search->setText(QStringLiteral("alp"));
    settle();
    EXPECT_EQ(titlesOf(pane().itemsArrayController()->arrangedObjects()), QStringList{QStringLiteral("alpha")});
    search->clear();
    settle();
    EXPECT_EQ(pane().itemsArrayController()->arrangedObjects().size(), 2);
}

TEST_F(VLLibraryItemsControllerTest, ErrorsOnlyTurnsItselfOffWhenTheLastErrorIsGone)
{
    // The empty title is the validation error: one faulty item out of two, so the filter should
    // leave one row.
    auto feed = feedWithItems({QStringLiteral("fine"), QString()});
    ASSERT_TRUE(feed->itemsHaveValidationErrors());
    select(feed);
    pane().toggleShowErrorsOnly();
    EXPECT_TRUE(pane().itemsArrayController()->showErrorsOnly());
    EXPECT_EQ(pane().itemsArrayController()->arrangedObjects().size(), 1);
    feed->objectInItemsAtIndex(1)->setTitle(QStringLiteral("fixed"));
    // The pane learns from the validation that no error is left. With the filter still on, the
    // list would now be empty although the feed has two items.
    feed->validate();
    EXPECT_FALSE(pane().showErrorsOnly());
    // Pane and list each hold the setting; both have to be off, or menu and list would disagree.
    EXPECT_FALSE(pane().itemsArrayController()->showErrorsOnly());
}

TEST_F(VLLibraryItemsControllerTest, TheEnclosureStripShowsForOneItemWithAnEnclosure)
{
    auto feed = feedWithItems({QStringLiteral("with"), QStringLiteral("without")});
    feed->objectInItemsAtIndex(0)->enclosure()->setURL(QUrl(QStringLiteral("https://example.com/episode.mp3")));
    select(feed);
    VLItemsArrayController *list = pane().itemsArrayController();
    list->setSelectionIndexes({0});
    list->refreshView();
    EXPECT_TRUE(pane().previewContainerView()->isEnclosureViewShown());
    // The strip shows the last part of the address, not the whole of it.
    EXPECT_EQ(pane().enclosureNameField()->text(), QStringLiteral("episode.mp3"));
    EXPECT_EQ(pane().enclosureNameField()->palette().color(QPalette::WindowText), QColor(52, 96, 189));
    // The first item still has its enclosure, but with two items selected the strip has none to
    // stand for, so it hides.
    list->setSelectionIndexes({0, 1});
    list->refreshView();
    EXPECT_FALSE(pane().previewContainerView()->isEnclosureViewShown());
    list->setSelectionIndexes({1});
    list->refreshView();
    EXPECT_FALSE(pane().previewContainerView()->isEnclosureViewShown());
}

TEST_F(VLLibraryItemsControllerTest, AnEnclosureOpensOnlyAsAWebAddressOrTheItemsOwnFile)
{
    // Made before the first call, since it can list only what is opened while it exists.
    VLOpenedURLRecorder recorder;
    auto feed = feedWithItems({QStringLiteral("a")});
    select(feed);
    const auto item = feed->objectInItemsAtIndex(0);
    pane().itemsArrayController()->setSelectionIndexes({0});
    const QUrl web(QStringLiteral("https://example.com/episode.mp3"));
    // A local file, but not one that belongs to the item. Opening it has to do nothing, so the
    // list at the end holds the web address alone.
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/etc/passwd"));
    for (const QUrl &url : {web, file}) {
        item->enclosure()->setURL(url);
        pane().openEnclosureURL();
    }
    EXPECT_EQ(recorder.openedURLs, QList<QUrl>{web});
}

TEST_F(VLLibraryItemsControllerTest, TheSidebarButtonShowsOnlyWhileTheSidebarIsCollapsed)
{
    select(nullptr);
    QAbstractButton *button = pane().sidebarButton();
    // isHidden() is asked because the window is not shown in this test: isVisible() would be false
    // for the button either way.
    EXPECT_TRUE(button->isHidden());
    window().toggleSidebar();
    EXPECT_FALSE(button->isHidden());
    window().toggleSidebar();
    EXPECT_TRUE(button->isHidden());
}

TEST_F(VLLibraryItemsControllerTest, TheItemsMenuTitlesFollowTheSelection)
{
    QStringList titles;
    for (int number = 1; number <= 10; ++number)
        titles.append(QStringLiteral("Item %1").arg(number));
    auto feed = feedWithItems(titles);
    select(feed);
    QMenu *items = window().mainMenuBar()->itemsMenu();
    VLItemsArrayController *list = pane().itemsArrayController();
    // None and many both take the plural, exactly one takes the singular. The last row selects all
    // ten items.
    const struct
    {
        QList<qsizetype> rows;
        const char *edit;
        const char *remove;
    } cases[] = {{{}, "Edit Items", "Remove Items..."},
                 {{3}, "Edit Item", "Remove Item..."},
                 {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "Edit Items", "Remove Items..."}};
    for (const auto &c : cases) {
        list->setSelectionIndexes(c.rows);
        // For the row without indexes the selection is also emptied by object, the call the other
        // tests use to leave nothing selected.
        if (c.rows.isEmpty())
            list->setSelectedObjects({});
        // Titles and enabled states are worked out when the menu is about to show, so this has to
        // follow each change of the selection.
        aboutToShow(items);
        EXPECT_EQ(actionNamed(items, QStringLiteral("editSelectedItems"))->text(), QString::fromLatin1(c.edit));
        EXPECT_EQ(actionNamed(items, QStringLiteral("remove"))->text(), QString::fromLatin1(c.remove));
        // Remove needs at least one item, while Duplicate below needs exactly one and is off for
        // none and for ten.
        EXPECT_EQ(actionNamed(items, QStringLiteral("remove"))->isEnabled(), !c.rows.isEmpty());
        EXPECT_EQ(actionNamed(items, QStringLiteral("duplicateItems"))->isEnabled(), c.rows.size() == 1);
    }
}

TEST_F(VLLibraryItemsControllerTest, TheShareMenuOffersTwitterThenEmailWithTheSelectedItems)
{
    VLOpenedURLRecorder recorder({QStringLiteral("mailto")});
    // The titles hold characters with a meaning in markup and in mail addresses, and a line break
    // followed by what looks like a mail header. They must arrive as plain text.
    auto feed = feedWithItems({QStringLiteral("First & <b>bold</b>"), QStringLiteral("Second\nBcc: x@example.com")});
    feed->objectInItemsAtIndex(0)->setLink(QUrl(QStringLiteral("https://example.com/1?a=b&c=d")));
    select(feed);
    QMenu *share = window().mainMenuBar()->shareMenu();
    pane().itemsArrayController()->setSelectedObjects({});
    // The share menu is refreshed along with the items menu, so the signal goes to the items menu.
    aboutToShow(window().mainMenuBar()->itemsMenu());
    // Twitter is listed even with nothing selected; Email joins once there are items to send.
    EXPECT_EQ(texts(share), QStringList{QStringLiteral("Twitter")});

    pane().itemsArrayController()->setSelectionIndexes({0, 1});
    aboutToShow(window().mainMenuBar()->itemsMenu());
    EXPECT_EQ(texts(share), (QStringList{QStringLiteral("Twitter"), QStringLiteral("Email")}));
    actionNamed(share, QStringLiteral("performSharingService"))->trigger();
    ASSERT_EQ(recorder.openedURLs.size(), 1);
    // The subject is the first title; the body is that title, its link and the second title, one
    // per line. An & in the text becomes %26 and a line break %0A, so neither can begin another
    // field of the address.
    const QUrl mail = recorder.openedURLs.first();
    // One subject and one body, whatever the titles hold.
    EXPECT_EQ(mail.toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:?subject=First%20%26%20%3Cb%3Ebold%3C%2Fb%3E&body=First%20%26%20%3Cb%3Ebold%3C%2Fb%3E%0A"
                             "https%3A%2F%2Fexample.com%2F1%3Fa%3Db%26c%3Dd%0ASecond%0ABcc%3A%20x%40example.com"));
    // A single text serves as both subject and body.
    EXPECT_EQ(VLSharingService::mailtoURL({QStringLiteral("a")}).query(QUrl::FullyDecoded),
              QStringLiteral("subject=a&body=a"));
}

TEST_F(VLLibraryItemsControllerTest, TwitterWithoutAnAccountSaysHowToSetItUp)
{
    auto feed = feedWithItems({QStringLiteral("a")});
    select(feed);
    pane().itemsArrayController()->setSelectionIndexes({0});
    // True without an account: this asks whether the items can be posted, and the account is
    // looked at when posting starts.
    EXPECT_TRUE(pane().canPostToTwitter());
    // Answer 1 is Cancel, so the window has to stay in the items view.
    VLScriptedAlerts alerts(1);
    pane().postToTwitter();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("Velmor is not set up to post to Twitter."));
    EXPECT_EQ(alerts.alerts.first().informativeText, QStringLiteral("Set up Twitter in Sharing settings."));
    EXPECT_EQ(alerts.alerts.first().buttonTitles, (QStringList{QStringLiteral("Settings…"), QStringLiteral("Cancel")}));
    EXPECT_EQ(window().selectedLibraryView(), VLLibraryController::ItemsView);
    // The same object now answers 0, "Settings…", which leads to the settings view with its
    // sharing pane in front.
    alerts.answer = 0;
    pane().postToTwitter();
    EXPECT_EQ(window().selectedLibraryView(), VLLibraryController::SettingsView);
    EXPECT_EQ(window().settingsViewController()->currentController(),
              window().settingsViewController()->findChild<VLSharingSettingsInfoViewController *>());
    // An untitled item cannot be announced.
    feed->objectInItemsAtIndex(0)->setTitle(QString());
    EXPECT_FALSE(pane().canPostToTwitter());
}

// With an account, one item opens the post sheet and two go as one batch, both posting to the service.
TEST_F(VLLibraryItemsControllerTest, TwitterPostsOneItemThroughTheSheetAndSeveralAsOneBatch)
{
    VLSharingPeer peer;
    QString problem;
    ASSERT_TRUE(peer.start(&problem)) << problem.toStdString();
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    // The service address and the consumer keys are pointed at the local peer before anything is
    // posted, so the posts can be read back from it.
    defaults.setObject(peer.url().toString(), QStringLiteral("VLTwitterAPIURL"));
    defaults.setObject(QString::fromLatin1(VLSharingPeer::ConsumerKey), QStringLiteral("VLTwitterConsumerKey"));
    defaults.setObject(QString::fromLatin1(VLSharingPeer::ConsumerSecret), QStringLiteral("VLTwitterConsumerSecret"));
    // Called once the entries are written and again after they are removed at the end, so that the
    // connection uses the peer during this test and not after it.
    VLTwitterConnection::resetServiceConfiguration();

    auto feed = feedWithItems({QStringLiteral("First"), QStringLiteral("Second")}, QStringLiteral("tweets.xml"));
    const std::shared_ptr<VLTwitterSettings> &twitter = feed->feedAttributes()->twitterSettings();
    twitter->setAccountName(QStringLiteral("peer"));
    twitter->setAccountIdentifier(QStringLiteral("4321"));
    // The name of the keychain entry ends in the account identifier set above, 4321. The two have
    // to match for the tokens to be found.
    VLKeychainSetGenericPassword(QStringLiteral("Velmor::OAuth::Twitter:4321"), QStringLiteral("Velmor"),
                                 QStringLiteral("oauth_token=accessTokenKey0123456789ab&oauth_token_secret=accessTokenSecret"));
    select(feed);

    pane().itemsArrayController()->setSelectionIndexes({0});
    pane().postToTwitter();
    VLTwitterPostPanel &panel = VLTwitterPostPanel::sharedPanel();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.feedItem(), feed->objectInItemsAtIndex(0));
    EXPECT_EQ(panel.titleText(), QStringLiteral("Post to Twitter (peer):"));
    EXPECT_TRUE(panel.tweetText().startsWith(QStringLiteral("First")));
    // Too long stays open; the edited text is what goes.
    VLScriptedAlerts alerts(0);
    // One character over the limit, the shortest text that has to be refused. The alert comes up
    // and the sheet stays open for editing.
    panel.setTweetText(QString(VLTwitterPostPanel::MaximumTweetLength + 1, QLatin1Char('x')));
    panel.postToTwitter();
    EXPECT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(panel.isVisible());
    panel.setTweetText(QStringLiteral("Edited tweet"));
    // Enter in the text view posts and closes the sheet; it does not add a line.
    QTest::keyClick(panel.tweetTextView(), Qt::Key_Enter);
    EXPECT_FALSE(panel.isVisible());
    // Posting runs on after the sheet has closed, so the test waits for the peer. The ASSERT also
    // keeps later steps from reading a list that is too short.
    ASSERT_TRUE(VLTest::waitUntil([&] { return peer.postedStatuses().size() == 1; }));
    EXPECT_EQ(peer.postedStatuses(), QStringList{QStringLiteral("Edited tweet")});

    pane().itemsArrayController()->setSelectionIndexes({0, 1});
    pane().postToTwitter();
    // The peer's list keeps growing: the one edited tweet and the two of the batch make 3, so the
    // batch is at positions 1 and 2, in the order of the items.
    ASSERT_TRUE(VLTest::waitUntil([&] { return peer.postedStatuses().size() == 3; }));
    EXPECT_TRUE(peer.postedStatuses().at(1).startsWith(QStringLiteral("First")));
    EXPECT_TRUE(peer.postedStatuses().at(2).startsWith(QStringLiteral("Second")));
    // Takes the entries out again, so that no later test posts to a peer that has stopped.
    for (const char *key : {"VLTwitterAPIURL", "VLTwitterConsumerKey", "VLTwitterConsumerSecret"})
        defaults.removeObjectForKey(QString::fromLatin1(key));
    VLTwitterConnection::resetServiceConfiguration();
}

TEST_F(VLLibraryItemsControllerTest, TheEditorMenuChecksTheFormatAndOffersTheReadMoreBreakForWordPress)
{
    auto feed = feedWithItems({QStringLiteral("a")}, QStringLiteral("wordpress.xml"));
    auto plain = feedWithItems({QStringLiteral("b")}, QStringLiteral("plain.xml"));
    // A weblog made from a property list with just its software set. The value 1 is the one for
    // which the menu offers the read more break.
    auto wordPress = VLLibraryObject::initWithPropertyListRepresentation<VLWeblog>(
        {{QStringLiteral("weblogSoftware"), 1}});
    feed->feedAttributes()->setWeblog(wordPress);
    // Format 2 is the one the menu shows as Markdown; the check below also makes sure that no
    // other action is ticked.
    feed->feedAttributes()->setEditorTextFormat(2);
    select(feed);
    QMenu *editor = window().mainMenuBar()->editorMenu();
    QMenu *weblog = actionNamed(editor, QStringLiteral("weblogMenu"))->menu();
    // Sent twice on purpose: entries added without clearing the old ones would appear double, and
    // the exact list below would fail.
    aboutToShow(editor);
    aboutToShow(editor);
    QStringList checked;
    for (const QAction *action : editor->actions()) {
        if (action->isChecked())
            checked.append(action->text());
    }
    EXPECT_EQ(checked, QStringList{QStringLiteral("Markdown")});
    EXPECT_EQ(texts(weblog), (QStringList{QStringLiteral("-"), QStringLiteral("Read More Break")}));

    // This feed has no weblog set, so the entries made for the first feed have to go.
    select(plain);
    aboutToShow(editor);
    EXPECT_TRUE(weblog->actions().isEmpty());
}

TEST_F(VLLibraryItemsControllerTest, QuitUndoAndRedoAreCommandsOfTheMenuBar)
{
    int quits = 0;
    // The handler counts the request, which lets the test go on after Quit is triggered.
    window().setQuitHandler([&quits] { ++quits; });
    auto feed = feedWithItems({QStringLiteral("a"), QStringLiteral("b")});
    select(feed);
    pane().itemsArrayController()->setSelectionIndexes({1});
    // Moves "b" from row 1 to row 0. Undo has to give a, b and redo b, a again.
    pane().itemsArrayController()->moveItemUp();
    settle();
    VLMainMenuBar *bar = window().mainMenuBar();
    bar->findChild<QAction *>(QStringLiteral("undo"))->trigger();
    EXPECT_EQ(titlesOf(feed->items()), (QStringList{"a", "b"}));
    bar->findChild<QAction *>(QStringLiteral("redo"))->trigger();
    EXPECT_EQ(titlesOf(feed->items()), (QStringList{"b", "a"}));
    bar->findChild<QAction *>(QStringLiteral("quit"))->trigger();
    EXPECT_EQ(quits, 1);
}

TEST_F(VLLibraryItemsControllerTest, TheViewMenuChecksTheLayoutTheErrorsFilterAndTextZoomOfItsOwnWindow)
{
    auto feed = feedWithItems({QStringLiteral("fine"), QString()});
    select(feed);
    // Finds the menu in the bar of the window passed in, so two windows can be compared. The cast
    // of the null gives both returns the same type, as the lambda's deduced return type needs.
    const auto viewMenu = [](VLLibraryController &controller) {
        for (QAction *action : controller.mainMenuBar()->actions()) {
            if (action->objectName() == u"viewMenu")
                return action->menu();
        }
        return static_cast<QMenu *>(nullptr);
    };
    QMenu *menu = viewMenu(window());
    ASSERT_TRUE(menu);
    // Sums up the checks in four characters, in the order portrait, landscape, errors only, text
    // zoom: "-xxx" is all but portrait. It refreshes the menu first, so each call reads the
    // present state.
    const auto checks = [&](QMenu *shown) {
        aboutToShow(shown);
        QStringList checked;
        for (const char *name : {"showPortraitPreview", "showLandscapePreview", "toggleShowErrorsOnly", "toggleZoomTextOnly"})
            checked.append(QLatin1String(actionNamed(shown, QLatin1String(name))->isChecked() ? "x" : "-"));
        return checked.join(QString());
    };
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    // With full page zoom on, the text-only entry is unchecked, which is the last "-" in the next
    // check. The trigger below turns it to "x".
    defaults.setObject(true, QStringLiteral("WebKitDebugFullPageZoomPreferenceKey"));
    pane().showPortraitPreview(nullptr);
    EXPECT_EQ(checks(menu), QStringLiteral("x---"));

    actionNamed(menu, QStringLiteral("showLandscapePreview"))->trigger();
    actionNamed(menu, QStringLiteral("toggleShowErrorsOnly"))->trigger();
    actionNamed(menu, QStringLiteral("toggleZoomTextOnly"))->trigger();
    EXPECT_EQ(defaults.integerForKey(VLLibraryItemsController::PreviewOrientationKey), 0);
    EXPECT_TRUE(pane().showErrorsOnly());
    EXPECT_EQ(checks(menu), QStringLiteral("-xxx"));

    // A window made later (as after a library switch) checks its own pane's filter.
    VLLibraryController later;
    QMenu *laterMenu = viewMenu(later);
    ASSERT_TRUE(laterMenu);
    // Landscape and text zoom come from the shared defaults and are checked here too. The errors
    // filter belongs to the first window's pane and is not.
    EXPECT_EQ(checks(laterMenu), QStringLiteral("-x-x"));
    pane().toggleShowErrorsOnly();
    later.libraryItemsController()->setShowErrorsOnly(true);
    EXPECT_EQ(checks(laterMenu), QStringLiteral("-xxx"));
    // The two filters are now the other way round from before, and each menu follows its own pane.
    EXPECT_EQ(checks(menu), QStringLiteral("-x-x"));
    defaults.removeObjectForKey(QStringLiteral("WebKitDebugFullPageZoomPreferenceKey"));
}

TEST_F(VLLibraryItemsControllerTest, ThePortraitMenuTogglesTheFeedsPreviewsAndThumbnails)
{
    auto feed = feedWithItems({QStringLiteral("a")});
    select(feed);
    VLPortraitViewController *portrait = pane().portraitViewController();
    QMenu *menu = portrait->contextMenu();
    aboutToShow(menu);
    // The titles name what a click would do, so they say "Hide" while previews and thumbnails are
    // shown.
    EXPECT_EQ(texts(menu), (QStringList{QStringLiteral("Hide Item Previews"), QStringLiteral("Hide Item Thumbnails")}));
    // The window's toggles write to the attributes of the selected feed, and the menu reads them
    // from there when it is next about to show.
    window().toggleItemPreviews();
    window().toggleItemThumbnails();
    EXPECT_FALSE(feed->feedAttributes()->showItemPreviewInList());
    aboutToShow(menu);
    EXPECT_EQ(texts(menu), (QStringList{QStringLiteral("Show Item Previews"), QStringLiteral("Show Item Thumbnails")}));
}

TEST_F(VLLibraryItemsControllerTest, TheLayoutsKeepTheirLimits)
{
    auto feed = feedWithItems({QStringLiteral("a")});
    select(feed);
    QSplitter *portrait = pane().portraitViewController()->splitView();
    QSplitter *landscape = pane().landscapeViewController()->splitView();
    // In Qt a horizontal splitter puts its parts side by side and a vertical one stacks them, so
    // portrait limits widths and landscape a height.
    EXPECT_EQ(portrait->orientation(), Qt::Horizontal);
    EXPECT_EQ(landscape->orientation(), Qt::Vertical);
    EXPECT_EQ(portrait->widget(0)->minimumWidth(), 150);
    EXPECT_EQ(portrait->widget(1)->minimumWidth(), 300);
    EXPECT_EQ(landscape->widget(1)->minimumHeight(), 200);
    // A collapsible part can be dragged to nothing in spite of its minimum size, so this has to be
    // off for the limit to hold.
    EXPECT_FALSE(portrait->isCollapsible(0));
    EXPECT_FALSE(landscape->isCollapsible(1));
    EXPECT_EQ(pane().seasonsViewController()->splitView()->objectName(), QStringLiteral("VLSeasonsSplitView"));
}

TEST_F(VLLibraryItemsControllerTest, ShowingTheWindowPutsTheKeyboardInTheItemList)
{
    auto feed = feedWithItems({QStringLiteral("a")});
    select(feed);
    window().showWindow();
    // hasFocus() is true only in the active window, so the window is activated before the events
    // are processed.
    QApplication::setActiveWindow(&window());
    settle();
    EXPECT_TRUE(pane().itemsArrayController()->itemsTable()->hasFocus());
    window().close();
}

TEST_F(VLLibraryItemsControllerTest, DeleteInTheListRemovesTheSelectedItems)
{
    auto feed = feedWithItems({QStringLiteral("a"), QStringLiteral("b")});
    select(feed);
    VLItemsArrayController *list = pane().itemsArrayController();
    list->setSelectionIndexes({1});
    // The key goes straight to the table, so neither a shown window nor the focus is needed.
    QTest::keyClick(list->itemsTable(), Qt::Key_Delete);
    settle();
    EXPECT_EQ(titlesOf(feed->items()), QStringList{QStringLiteral("a")});
    EXPECT_EQ(list->arrangedObjects(), feed->items());
}

TEST_F(VLLibraryItemsControllerTest, TheRemoveSheetOpensOnTheLibraryWindowAndOutlivesIt)
{
    // With this setting remove() opens the sheet and does not remove at once, unlike in the test
    // before.
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("VLAskBeforeRemovingItems"));
    auto feed = feedWithItems({QStringLiteral("a"), QStringLiteral("b")});
    select(feed);
    pane().itemsArrayController()->setSelectionIndexes({0});
    pane().itemsArrayController()->remove();
    // Good only until closeWindow(): the sheet is a child of the window and goes with it. The
    // later step therefore asks sharedPanel() again.
    VLRemoveItemsPanel *panel = &VLRemoveItemsPanel::sharedPanel();
    EXPECT_EQ(panel->window()->parentWidget(), &window());
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    // The window goes while the sheet is open: the sheet goes with it, and a new one serves the next time.
    closeWindow();
    select(feed);
    pane().itemsArrayController()->setSelectionIndexes({1});
    pane().itemsArrayController()->remove();
    VLRemoveItemsPanel::sharedPanel().remove();
    settle();
    // Only "b" is gone. Had the first sheet removed its item on closing, "a" would be missing as
    // well.
    EXPECT_EQ(titlesOf(feed->items()), QStringList{QStringLiteral("a")});
}
