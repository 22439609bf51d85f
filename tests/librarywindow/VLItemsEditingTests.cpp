/*
 * Opens item editors from the library window's list and checks what opening, saving and activating
 * them does to the feed, the selection and the menus. A test fills a feed through the fixture,
 * selects it, acts on the list's array controller and reads the result from the edit manager, the
 * feed or the main menu bar. The edit manager is one shared object, so editors left open would be
 * counted by later steps; they are closed in teardown and between steps that count them. Edits go
 * to the editor's item and reach the feed through saveDocument(), after which settle() runs before
 * the checks.
 */
#include "VLItemsTestFixture.h"

#include "VLItemEditorCleanup.h"
#include "VLScriptedAlerts.h"

#include "editors/VLItemCategoriesController.h"
#include "editors/VLItemEditController.h"
#include "editors/VLItemEditManager.h"
#include "librarywindow/VLItemsTableView.h"
#include "librarywindow/VLLibraryItemsController.h"
#include "librarywindow/VLMainMenuBar.h"
#include "model/VLFeedItemAttributes.h"
#include "platform/VLUndoManager.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

// The list in the library window, with real item editors.
class VLItemsEditingTest : public VLItemsTestFixture
{
protected:
    void SetUp() override
    {
        // The defaults are shared too, so the key set here is taken out again in TearDown().
        VLItemsTestFixture::SetUp();
        VLUserDefaults::standardUserDefaults().setObject(true, VLItemEditController::SuppressWindowCascadeKey);
    }

    void TearDown() override
    {
        // Editors close first, while the fixture's window and library are still there for them.
        VLTest::closeAllItemEditors();
        VLUserDefaults::standardUserDefaults().removeObjectForKey(VLItemEditController::SuppressWindowCascadeKey);
        VLItemsTestFixture::TearDown();
    }

    static VLItemEditManager &editManager() { return VLItemEditManager::sharedManager(); }
    VLItemsArrayController &list() { return *window().libraryItemsController()->itemsArrayController(); }

    void closeEditors()
    {
        editManager().closeAndRemoveEditorsForItems(editManager().itemsForOpenEditingWindows());
        // An object given to deleteLater() lives on until its DeferredDelete event is handled.
        // Sending those events here, with nullptr for every receiver, means a closed editor is
        // gone before the next count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST_F(VLItemsEditingTest, NineItemsOpenAtOnceAndTenAskFirst)
{
    QStringList titles;
    for (int number = 1; number <= 10; ++number)
        titles.append(QStringLiteral("Item %1").arg(number));
    auto feed = feedWithItems(titles);
    select(feed);
    // The scripted answer is a button index. With the buttons Edit and Cancel, 1 is Cancel, so the
    // first request for ten items opens nothing.
    VLScriptedAlerts alerts(1);

    list().setSelectionIndexes({0, 1, 2, 3, 4, 5, 6, 7, 8});
    list().editSelectedItems();
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_EQ(editManager().editors().size(), 9);
    // Without this the nine editors would still be there when the refused request is checked for
    // an empty list.
    closeEditors();

    list().setSelectionIndexes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    list().editSelectedItems();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("Are you sure you want to edit these 10 items?"));
    EXPECT_EQ(alerts.alerts.first().informativeText,
              QStringLiteral("Each item will be opened for editing in its own window."));
    EXPECT_EQ(alerts.alerts.first().buttonTitles, (QStringList{QStringLiteral("Edit"), QStringLiteral("Cancel")}));
    EXPECT_TRUE(editManager().editors().isEmpty());
    // The same alert object now answers 0, Edit, and the unchanged selection opens ten editors.
    alerts.answer = 0;
    list().editSelectedItems();
    EXPECT_EQ(editManager().editors().size(), 10);
}

TEST_F(VLItemsEditingTest, EnterAndADoubleClickOpenTheSelectionsEditors)
{
    auto feed = feedWithItems({QStringLiteral("a"), QStringLiteral("b")});
    select(feed);
    list().setSelectionIndexes({1});
    // The key goes to the table itself, so the table's own key handling is tested and not just the
    // controller's method.
    QTest::keyClick(list().itemsTable(), Qt::Key_Return);
    ASSERT_EQ(editManager().editors().size(), 1);
    EXPECT_EQ(editManager().editors().first()->originalItem(), feed->objectInItemsAtIndex(1));
    closeEditors();
    // An invalid index stands for a double click beside the rows. It opens nothing, although row 1
    // is still selected.
    list().rowDoubleClicked(QModelIndex());
    EXPECT_TRUE(editManager().editors().isEmpty());
    list().rowDoubleClicked(list().model()->index(1, 0));
    EXPECT_EQ(editManager().editors().size(), 1);
}

TEST_F(VLItemsEditingTest, ANewItemEntersTheFeedWhenItsEditorSavesIt)
{
    auto feed = feedWithItems({QStringLiteral("a")});
    select(feed);
    list().add();
    ASSERT_EQ(editManager().editors().size(), 1);
    VLItemEditController *editor = editManager().editors().first();
    // The new item lives in its editor for now; the feed still holds just "a".
    EXPECT_EQ(feed->countOfItems(), 1);
    editor->item()->setTitle(QStringLiteral("new"));
    editor->saveDocument();
    settle();
    ASSERT_EQ(feed->countOfItems(), 2);
    EXPECT_TRUE(titlesOf(feed->items()).contains(QStringLiteral("new")));
    // The list must have taken up the saved item by itself, in the feed's order.
    EXPECT_EQ(list().arrangedObjects(), feed->items());
}

TEST_F(VLItemsEditingTest, TheSelectionSurvivesAnEditorsSaveWithTheSavedItemInPlace)
{
    auto feed = feedWithItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    select(feed);
    const auto first = feed->objectInItemsAtIndex(0);
    // Selected as b, a, against the feed's order, so the comparison at the end also covers the
    // order of the selection.
    list().setSelectedObjects({feed->objectInItemsAtIndex(1), first});
    VLItemEditController *editor = editManager().editorForItem(feed->objectInItemsAtIndex(1));
    editor->showWindow();
    editor->item()->setTitle(QStringLiteral("b saved"));
    editor->saveDocument();
    settle();
    // The item is fetched from the feed again, so the test holds whether saving changes the object
    // or puts another in its place.
    ASSERT_EQ(feed->objectInItemsAtIndex(1)->title(), QStringLiteral("b saved"));
    EXPECT_EQ(list().selectedObjects(),
              (QList<std::shared_ptr<VLFeedItem>>{feed->objectInItemsAtIndex(1), first}));
}

TEST_F(VLItemsEditingTest, TheCategoriesWindowOfTheFeedOpens)
{
    auto feed = feedWithItems({QStringLiteral("a")});
    select(feed);
    EXPECT_TRUE(list().canShowItemCategories());
    list().showItemCategories();
    ASSERT_EQ(editManager().categoryEditors().size(), 1);
    EXPECT_TRUE(editManager().categoryEditors().first()->isVisible());
}

TEST_F(VLItemsEditingTest, AnItemEditorInFrontDecidesTheEditorMenusFormat)
{
    auto feed = feedWithItems({QStringLiteral("a")});
    feed->feedAttributes()->setEditorTextFormat(0);
    select(feed);
    VLItemEditController *editor = editManager().editorForItem(feed->objectInItemsAtIndex(0));
    editor->showWindow();
    // The feed says 0 and the edited item 2, so the number the menu bar reports tells which of the
    // two it asked.
    editor->item()->itemAttributes()->setEditorTextFormat(2);
    QMenu *menu = window().mainMenuBar()->editorMenu();
    // Several actions share the object name, so the format in their data picks one. Gives nullptr
    // when there is no match.
    const auto formatAction = [menu](quint64 format) -> QAction * {
        for (QAction *action : menu->actions()) {
            if (action->objectName() == u"editorTextFormat" && action->data().toULongLong() == format)
                return action;
        }
        return nullptr;
    };
    // The editor is shown but not yet the active window, so the feed's 0 counts and not the item's
    // 2.
    EXPECT_EQ(window().mainMenuBar()->activeEditorTextFormat(), 0u);
    // The menu is never opened here; the signal lets it bring its actions up to date as it would
    // before showing.
    emit menu->aboutToShow();
    // Without an editor in front there is no text to convert.
    EXPECT_FALSE(formatAction(1)->isEnabled());

    QApplication::setActiveWindow(editor->window());
    EXPECT_EQ(window().mainMenuBar()->activeEditorTextFormat(), 2u);
    emit menu->aboutToShow();
    EXPECT_TRUE(formatAction(2)->isChecked());
    ASSERT_TRUE(formatAction(1)->isEnabled());
    // Converts the edited item from 2 to 1. The check marks must follow at once, as aboutToShow is
    // not sent again.
    formatAction(1)->trigger();
    EXPECT_EQ(editor->item()->itemAttributes()->effectiveEditorTextFormat(), 1u);
    EXPECT_TRUE(formatAction(1)->isChecked());
    EXPECT_FALSE(formatAction(2)->isChecked());
}

TEST_F(VLItemsEditingTest, AnEditorWindowCarriesTheProgramsMenusAndUndoesItsOwnChanges)
{
    auto feed = feedWithItems({QStringLiteral("a"), QStringLiteral("b")});
    select(feed);
    list().setSelectionIndexes({1});
    // Leaves a step on the library's undo stack: the order is now b, a, and the editor below opens
    // b at index 0.
    list().moveItemUp();
    settle();
    VLItemEditController *editor = editManager().editorForItem(feed->objectInItemsAtIndex(0));
    editor->showWindow();
    auto *editorWindow = qobject_cast<QMainWindow *>(editor->window());
    ASSERT_TRUE(editorWindow);
    VLMainMenuBar *shared = window().mainMenuBar();
    // The program's menus come first, then the editor's own; showing the window again adds nothing.
    const QList<QAction *> programMenus = shared->actions();
    // A second showWindow() on the same window would show menus being added twice.
    editorWindow->hide();
    editor->showWindow();
    const QList<QAction *> editorMenus = editorWindow->menuBar()->actions();
    ASSERT_GT(editorMenus.size(), programMenus.size());
    // The lists compare by pointer: the editor's menu bar holds the same actions as the program's,
    // not copies.
    EXPECT_EQ(editorMenus.mid(0, programMenus.size()), programMenus);
    EXPECT_EQ(editorMenus.count(shared->itemsMenu()->menuAction()), 1);

    // With the editor in front, Undo takes back the editor's change and leaves the library's move.
    QApplication::setActiveWindow(editorWindow);
    editor->item()->setTitle(QStringLiteral("b edited"));
    ASSERT_TRUE(editor->undoManager()->canUndo());
    // One shared action serves both windows; which undo stack it works on depends on the window
    // that is active when it is triggered.
    QAction *undo = shared->findChild<QAction *>(QStringLiteral("undo"));
    undo->trigger();
    EXPECT_EQ(editor->item()->title(), QStringLiteral("b"));
    EXPECT_EQ(titlesOf(feed->items()), (QStringList{"b", "a"}));
    // Back in the library window, Undo takes back the move.
    QApplication::setActiveWindow(&window());
    undo->trigger();
    EXPECT_EQ(titlesOf(feed->items()), (QStringList{"a", "b"}));
}
