/*
 * Drives a library window through its own calls, clicks and key presses and checks what it then
 * shows: title, button badges, detail view, search field and alerts. A test puts feeds into the
 * fixture's folder, chooses one with select() and reads the window again. The badge state is
 * gathered in one value, so a single comparison covers the buttons together. Steps inside a test
 * build on each other, since window, library and selection keep their state from one step to the
 * next. Where an alert is expected, its count is checked before its texts are read.
 */
#include "VLLibraryWindowTestFixture.h"
#include "VLScriptedAlerts.h"

#include "editors/VLFeedInfoViewController.h"
#include "editors/VLFeedViewController.h"
#include "editors/VLSettingsViewController.h"
#include "librarywindow/VLLibraryItemsController.h"
#include "librarywindow/VLLibraryToolbarController.h"
#include "librarywindow/VLPublishButton.h"
#include "librarywindow/VLRecessedButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// What the view buttons show.
struct Buttons
{
    // The member order is the order of the braced values in the tests: {true, false, 0, 0} is a
    // warning on the feed button, none on the items button and both counts at zero.
    bool feedWarning;
    bool itemsWarning;
    quint64 items;
    quint64 drafts;
    // Compares every member, so a check aimed at one button also fails when another one changes
    // unexpectedly.
    bool operator==(const Buttons &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Buttons. Without it a failed comparison would print the raw bytes.
void PrintTo(const Buttons &b, std::ostream *os)
{
    *os << "{feed warning " << b.feedWarning << ", items warning " << b.itemsWarning << ", items " << b.items
        << ", drafts " << b.drafts << "}";
}

class VLLibraryControllerTest : public VLLibraryWindowTestFixture
{
protected:
    // Reads the window anew on each call. A value kept from before a change stays as it was, so
    // call it again after each step.
    Buttons buttons()
    {
        // The values go in by position. The two flags share a type, and so do the two counts, so
        // the compiler would not notice a swap.
        return {window().feedButton()->showWarningIcon(), window().itemsButton()->showWarningIcon(),
                window().itemsButton()->itemCount(), window().draftsButton()->itemCount()};
    }

    // Copies the feed's first item, so the feed must have one at index 0. The copy is not added to
    // the feed here; callers pass it to addDraft().
    static std::shared_ptr<VLFeedItem> draftOf(const std::shared_ptr<VLFeed> &feed)
    {
        return feed->objectInItemsAtIndex(0)->copy();
    }
};

} // namespace

TEST_F(VLLibraryControllerTest, TitleAndViewButtonsDescribeTheSelectedFeed)
{
    const auto clean = placedFeed(*m_folder, QStringLiteral("clean.xml"), CleanFeed);
    const auto channelErrors = placedFeed(*m_folder, QStringLiteral("channel.xml"), ChannelErrorFeed);
    const auto itemErrors = placedFeed(*m_folder, QStringLiteral("items.xml"), ItemErrorFeed);
    const auto withDraft = placedFeed(*m_folder, QStringLiteral("draft.xml"), CleanFeed);
    withDraft->feedAttributes()->setName(QStringLiteral("Drafty"));
    withDraft->feedAttributes()->setShowItemPublicationStatus(false);
    // One draft next to the feed's two items: the row below expects a draft count of 1 although
    // the item count is switched off.
    withDraft->addDraft(draftOf(withDraft));
    channelErrors->feedAttributes()->setName(QStringLiteral("No Title"));
    // Checks the feeds themselves first, so that unsuitable feed data stops the test here and does
    // not turn up later as a puzzling button mismatch.
    ASSERT_FALSE(clean->hasValidationErrors() || clean->itemsHaveValidationErrors());
    ASSERT_TRUE(channelErrors->hasValidationErrors());
    ASSERT_TRUE(itemErrors->itemsHaveValidationErrors());

    // The rows run in one window, so each also checks that nothing is left of the row before: the
    // items warning of the third has to go when the fourth is selected. The null feed stands for
    // an empty selection.
    const struct
    {
        std::shared_ptr<VLFeed> feed;
        QString title;
        Buttons buttons;
    } cases[] = {
        {clean, QStringLiteral("Velmor — Clean"), {false, false, 2, 0}},
        {channelErrors, QStringLiteral("Velmor — No Title"), {true, false, 0, 0}},
        {itemErrors, QStringLiteral("Velmor — Item errors"), {false, true, 1, 0}},
        // Status display off: no count, whatever waits.
        {withDraft, QStringLiteral("Velmor — Drafty"), {false, false, 0, 1}},
        {nullptr, QStringLiteral("Velmor — No Feed Selected"), {false, false, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        select(c.feed);
        // The qualified call reads the title that Qt itself holds for the window, past the
        // windowTitle() of the window's own class. The two have to agree.
        EXPECT_EQ(window().QMainWindow::windowTitle(), c.title);
        EXPECT_EQ(window().windowTitle(), c.title);
        EXPECT_EQ(buttons(), c.buttons);
    }
}

TEST_F(VLLibraryControllerTest, ANameWithMarkupStaysPlainText)
{
    const auto feed = placedFeed(*m_folder, QStringLiteral("bold.xml"), CleanFeed);
    // The %1 matters as much as the tags: if the title were built with a later arg() call, that
    // call would replace the %1 inside the name.
    feed->feedAttributes()->setName(QStringLiteral("<b>Bold</b> & %1"));
    select(feed);
    EXPECT_EQ(window().QMainWindow::windowTitle(), QStringLiteral("Velmor — <b>Bold</b> & %1"));
}

TEST_F(VLLibraryControllerTest, ViewButtonsFollowChangesOfTheSelectedFeedOnly)
{
    const auto selected = placedFeed(*m_folder, QStringLiteral("selected.xml"), CleanFeed);
    const auto other = placedFeed(*m_folder, QStringLiteral("other.xml"), CleanFeed);
    select(selected);
    ASSERT_EQ(buttons(), (Buttons{false, false, 2, 0}));

    // A change that posts nothing: only a notification about the selected feed may show it.
    selected->removeAllItems();
    // The selected feed is already empty but the buttons still say 2. If one of these four changes
    // to the other feed refreshed them, the count would fall to 0 and the check below would fail.
    other->validate();
    other->addDraft(draftOf(other));
    other->removeItem(other->objectInItemsAtIndex(1));
    other->feedAttributes()->setShowItemPublicationStatus(false);
    EXPECT_EQ(buttons(), (Buttons{false, false, 2, 0})) << "a notification about another feed counted";

    // Now the notification concerns the selected feed, and the stale 2 becomes 0.
    selected->validate();
    EXPECT_EQ(buttons(), (Buttons{false, false, 0, 0}));

    // Drafts are told apart by their feed.
    const auto draft = VLFeedItem::initWithFeed(selected);
    selected->addDraft(draft);
    EXPECT_EQ(buttons().drafts, 1u);
    selected->removeDraft(draft);
    EXPECT_EQ(buttons().drafts, 0u);
}

TEST_F(VLLibraryControllerTest, TurningTheStatusDisplayOffClearsTheCountAtOnceAndUndoBringsItBack)
{
    const auto feed = placedFeed(*m_folder, QStringLiteral("feed.xml"), CleanFeed);
    window().showWindow();
    // Qt matches a window's shortcuts only while that window is active, so the key presses below
    // depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    select(feed);

    // No save or validation is asked for in between: the changed setting alone has to bring the
    // count from 2 to 0.
    feed->feedAttributes()->setShowItemPublicationStatus(false);
    EXPECT_EQ(buttons().items, 0u);

    // The window's own shortcuts act on the library's undo manager; a text field would keep them.
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(feed->feedAttributes()->showItemPublicationStatus());
    // The two items were in the feed all along, so undoing the setting is enough to bring the 2
    // back.
    EXPECT_EQ(buttons().items, 2u);
    QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(feed->feedAttributes()->showItemPublicationStatus());
    EXPECT_EQ(buttons().items, 0u);
}

TEST_F(VLLibraryControllerTest, ASaveOfTheSelectedFeedValidatesItAgain)
{
    const auto selected = placedFeed(*m_folder, QStringLiteral("selected.xml"), CleanFeed);
    const auto other = placedFeed(*m_folder, QStringLiteral("other.xml"), CleanFeed);
    select(selected);
    // Addresses kept for comparison only. Both feeds are held by the shared pointers above, so
    // neither address can be reused during the test.
    QList<const void *> validated;
    // Registered after the selection, so that validations posted while selecting are not in the
    // list.
    observe(VLFeedDidCheckValidationNotification,
            [&](const VLNotification &n) { validated.append(n.object); });

    other->setTitle(QString());
    selected->setTitle(QString());
    ASSERT_TRUE(VLTest::waitUntil([&] { return window().feedButton()->showWarningIcon(); }));
    // One more round of events gives a second validation, or one of the other feed, the chance to
    // arrive before the list is compared.
    QCoreApplication::processEvents();
    // The exact list checks two things: the selected feed was validated once, and the other feed's
    // change led to no validation.
    EXPECT_EQ(validated, QList<const void *>{selected.get()});
}

TEST_F(VLLibraryControllerTest, TheButtonsWidthFollowsItsBadge)
{
    const auto feed = placedFeed(*m_folder, QStringLiteral("feed.xml"), CleanFeed);
    window().showWindow();
    VLRecessedButton *items = window().itemsButton();
    // The width before a feed is selected, thus without a count; the last check expects exactly
    // this width again.
    const int plain = items->width();

    select(feed);
    // Qt may put off layout work to the event loop, so a width read without this could still be
    // the old one.
    QCoreApplication::processEvents();
    EXPECT_EQ(items->width(), items->sizeHint().width());
    EXPECT_GT(items->width(), plain);

    select(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(items->width(), plain);
}

TEST_F(VLLibraryControllerTest, DetailViewsSwitchWithOneButtonOn)
{
    VLLibraryController &w = window();
    QWidget *feedView = w.feedViewController();
    QWidget *itemsView = w.libraryItemsController();
    QWidget *settingsView = w.settingsViewController();
    // The rows below start from the items view, number 1. The others are 0 for the feed, 2 for the
    // drafts and 3 for the settings.
    ASSERT_EQ(w.selectedLibraryView(), 1u);
    ASSERT_EQ(w.detailView(), itemsView);
    ASSERT_TRUE(w.itemsButton()->isChecked());

    const struct
    {
        const char *name;
        std::function<void()> show;
        quint64 view;
        // Items and drafts share one widget, so the content alone cannot tell the two views apart;
        // the view number, the button and the flag below do.
        QWidget *content;
        VLRecessedButton *button;
        // What showDrafts() should say after the step. It keeps the last choice between items and
        // drafts, so it is still true in the settings row that follows the drafts.
        bool drafts;
    } cases[] = {
        {"feed", [&] { w.showFeedView(); }, 0, feedView, w.feedButton(), false},
        {"drafts", [&] { w.showDraftsView(); }, 2, itemsView, w.draftsButton(), true},
        {"settings", [&] { w.showSettingsView(); }, 3, settingsView, w.settingsButton(), true},
        {"items", [&] { w.showItemsView(); }, 1, itemsView, w.itemsButton(), false},
        {"restored drafts", [&] { w.restoreLibraryView(2); }, 2, itemsView, w.draftsButton(), true},
        {"feed button clicked", [&] { QTest::mouseClick(w.feedButton(), Qt::LeftButton); }, 0, feedView,
         w.feedButton(), true},
        {"restored items", [&] { w.restoreLibraryView(1); }, 1, itemsView, w.itemsButton(), false},
        {"no such view", [&] { w.restoreLibraryView(4); }, 1, itemsView, w.itemsButton(), false},
    };
    // The order of the rows counts. The last one asks for view 4, which does not exist, and
    // expects the items view that the row before it left.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        EXPECT_EQ(w.selectedLibraryView(), c.view);
        EXPECT_EQ(w.itemsViewVisible(), c.view == 1);
        EXPECT_EQ(w.detailView(), c.content);
        EXPECT_EQ(w.libraryItemsController()->showDrafts(), c.drafts);
        for (VLRecessedButton *button :
             {w.feedButton(), w.itemsButton(), w.draftsButton(), w.settingsButton()})
            EXPECT_EQ(button->isChecked(), button == c.button) << button->text().toStdString();
    }
}

TEST_F(VLLibraryControllerTest, ADetailViewSetDirectlyClearsTheSearchAndLeavesTheButtons)
{
    VLLibraryController &w = window();
    QLineEdit *search = w.toolbarController()->searchField();
    search->setText(QStringLiteral("episode"));

    // This is the widget already shown, so it counts as no change and the search text stays.
    w.setDetailView(w.libraryItemsController());
    EXPECT_EQ(search->text(), QStringLiteral("episode")) << "the view did not change";

    w.setDetailView(w.settingsViewController());
    EXPECT_EQ(w.detailView(), w.settingsViewController());
    EXPECT_TRUE(search->text().isEmpty());
    // setDetailView() swaps the widget and nothing more: the selected view is still 1 and the
    // items button stays on while the settings are shown. The show calls change all three
    // together.
    EXPECT_EQ(w.selectedLibraryView(), 1u);
    EXPECT_TRUE(w.itemsButton()->isChecked());

    w.setDetailView(nullptr);
    EXPECT_EQ(w.detailView(), w.libraryItemsController());
}

TEST_F(VLLibraryControllerTest, TheViewsAndThePublishButtonFollowTheSidebarsSelection)
{
    const auto feed = placedFeed(*m_folder, QStringLiteral("feed.xml"), CleanFeed);
    VLLibraryController &w = window();
    // The second round selects nothing, so a pane that kept the old feed would be caught. The
    // empty pointer is spelled out because the list needs a single element type.
    for (const auto &expected : {feed, std::shared_ptr<VLFeed>()}) {
        select(expected);
        EXPECT_EQ(w.feedViewController()->selectedFeed(), expected);
        EXPECT_EQ(w.settingsViewController()->selectedFeed(), expected);
        EXPECT_EQ(w.libraryItemsController()->selectedFeed(), expected);
        EXPECT_EQ(w.toolbarController()->publishButton()->selectedFeed(), expected);
    }
}

TEST_F(VLLibraryControllerTest, ShowingTheWindowLoadsTheSelectedFeedOrSaysWhyItCannot)
{
    const auto good = placedFeed(*m_folder, QStringLiteral("good.xml"), CleanFeed, false);
    const auto broken =
        placedFeed(*m_folder, QStringLiteral("broken.xml"), "not a feed <b>at all</b>", false);
    broken->feedAttributes()->setName(QStringLiteral("<i>Broken</i>"));
    const auto missing = placedFeed(*m_folder, QStringLiteral("missing.xml"), CleanFeed, false);
    // The feed stays in the folder while its file is gone, which is the state the question about
    // removing it is for.
    ASSERT_TRUE(QFile::remove(missing->absoluteFilename()));

    select(good);
    window().showWindow();
    EXPECT_TRUE(good->isLoaded());
    window().hide();

    // A missing file is not loaded: showing the window asks whether to remove the feed.
    select(missing);
    m_alerts.clear();
    {
        // Answer 1 is the second button, Cancel; 0 would be Remove. The block ends the life of
        // this object before the later checks turn to m_alerts again.
        VLScriptedAlerts cancelling(1);
        window().showWindow();
        ASSERT_EQ(cancelling.alerts.size(), 1);
        EXPECT_EQ(cancelling.alerts.first().messageText, QStringLiteral("The file for this feed cannot be found!"));
        EXPECT_EQ(cancelling.alerts.first().buttonTitles, (QStringList{"Remove", "Cancel"}));
    }
    EXPECT_FALSE(missing->isLoaded());
    EXPECT_TRUE(m_folder->items().contains(missing));
    window().hide();

    // At launch the stored selection is loaded before the window shows: one alert, not one more on
    // showing.
    closeWindow();
    // Set on the library while no window is open, so the next window finds the selection already
    // there.
    m_library->setSelectedFeed(broken);
    m_alerts.clear();
    window().showWindow();
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_EQ(m_alerts.first().messageText,
              QStringLiteral("The feed \"<i>Broken</i>\" could not be loaded."));
    EXPECT_FALSE(m_alerts.first().informativeText.isEmpty());
    EXPECT_EQ(window().sidebarController()->selectedFeed(), broken);
    EXPECT_FALSE(broken->isLoaded());

    // Chosen again, it is tried again.
    select(good);
    // Going by way of the good feed makes this a real change of selection. The failed load is
    // tried anew and raises the count of alerts from 1 to 2.
    select(broken);
    EXPECT_EQ(m_alerts.size(), 2);
}

TEST_F(VLLibraryControllerTest, AClosingLibraryEndsTheWindowsObserving)
{
    const auto feed = placedFeed(*m_folder, QStringLiteral("feed.xml"), CleanFeed);
    select(feed);
    VLError error;
    ASSERT_TRUE(manager().closeLibrary(&error)) << error.toString().toStdString();

    // In a window that still observed the feed this would clear the count at once. The 2 that
    // remains shows that the notification no longer arrives.
    feed->feedAttributes()->setShowItemPublicationStatus(false);
    EXPECT_EQ(buttons().items, 2u);
}

TEST_F(VLLibraryControllerTest, AFileThatCannotBeImportedIsNamedInAnAlert)
{
    struct Case
    {
        VLError error;
        bool moreComing;
        // The index of the button to press: 0 is Continue and 1 is Cancel. The last row has OK as
        // its single button and gives no answer at all.
        int answer;
        QString informativeText;
        QStringList buttons;
        // The expected return value, whether the import may go on. Only Cancel makes it false; a
        // last file with nothing after it gives true.
        bool goesOn;
    };
    const VLError described = VLError::withDescription(QStringLiteral("Feed"), 1, QStringLiteral("Not a feed."));
    const QList<Case> cases = {
        {described, true, 0, QStringLiteral("Not a feed."), {QStringLiteral("Continue"), QStringLiteral("Cancel")}, true},
        {described, true, 1, QStringLiteral("Not a feed."), {QStringLiteral("Continue"), QStringLiteral("Cancel")}, false},
        {VLError(), false, VLAlert::NoAnswer, QStringLiteral("An unknown error occurred."), {QStringLiteral("OK")}, true},
    };
    for (const Case &testCase : cases) {
        VLScriptedAlerts alerts(testCase.answer);
        // The path goes in whole, but the message is expected to name just the last part,
        // Show.xml.
        EXPECT_EQ(window().libraryEncounteredError(testCase.error, QStringLiteral("/tmp/in/Show.xml"),
                                                   testCase.moreComing),
                  testCase.goesOn);
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts[0].messageText, QStringLiteral("The feed Show.xml could not be imported."));
        EXPECT_EQ(alerts.alerts[0].informativeText, testCase.informativeText);
        EXPECT_EQ(alerts.alerts[0].buttonTitles, testCase.buttons);
    }
}

TEST_F(VLLibraryControllerTest, TheSearchFieldFiltersTheShownPanes)
{
    VLLibraryController &w = window();
    QLineEdit *search = w.toolbarController()->searchField();
    w.showFeedView();
    search->setText(QStringLiteral("cloud"));
    EXPECT_EQ(w.feedViewController()->currentController()->searchTerm(), QStringLiteral("cloud"));
    // The term goes to the shown pane alone; the settings pane, not shown now, must not pick it
    // up.
    EXPECT_TRUE(w.settingsViewController()->currentController()->searchTerm().isEmpty());

    // Changing the view clears the field, and with it the search of the view left.
    w.showSettingsView();
    EXPECT_TRUE(search->text().isEmpty());
    search->setText(QStringLiteral("ping"));
    EXPECT_EQ(w.settingsViewController()->currentController()->searchTerm(), QStringLiteral("ping"));

    // The items lists follow the field themselves; the panes are left alone.
    w.showItemsView();
    search->setText(QStringLiteral("episode"));
    EXPECT_TRUE(w.settingsViewController()->currentController()->searchTerm().isEmpty());
}
