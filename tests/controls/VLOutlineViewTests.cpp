/*
 * Tests the outline view on a small tree: which keys it passes to its delegate, what a context
 * click does to the selection, which items can be selected from code, when an edit may start and
 * how it scrolls on gaining focus. The fixture holds one model and one shown view, and its helpers
 * find and select items by their display text. Most state is shared within a test, so the loops
 * restore the selection or attach a fresh delegate before each case. The editing and scrolling
 * tests build their own outline over the same model.
 */
#include "controls/VLOutlineView.h"
#include "controls/VLOutlineViewDelegate.h"
#include "controls/VLOutlineViewExtensions.h"

#include "VLTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts callbacks instead of listing them; a new instance per case starts both counters at zero.
struct RecordingDelegate : VLOutlineViewDelegate
{
    void outlineViewEnterKeyPressed(VLOutlineView *) override { ++enterCount; }
    void outlineViewDeleteSelection(VLOutlineView *) override { ++deleteCount; }
    int enterCount = 0;
    int deleteCount = 0;
};

// Folder A (expanded) with a1 and a2, folder B (collapsed) with b1, and a feed C at the top.
class VLOutlineViewTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *a = new QStandardItem(QStringLiteral("A"));
        a->appendRow(new QStandardItem(QStringLiteral("a1")));
        a->appendRow(new QStandardItem(QStringLiteral("a2")));
        auto *b = new QStandardItem(QStringLiteral("B"));
        b->appendRow(new QStandardItem(QStringLiteral("b1")));
        model.appendRow(a);
        model.appendRow(b);
        model.appendRow(new QStandardItem(QStringLiteral("C")));
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Expanding needs an index of the model the view already shows, so it follows setModel().
        // B stays collapsed, which leaves b1 in the model but without a row on screen.
        view.expand(index("A"));
        view.resize(300, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // Searches the whole tree for the exact text, so the names in the model must stay distinct:
    // the first match is returned. A name that is not found gives an invalid index.
    QModelIndex index(const QString &name) const
    {
        return model.match(model.index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive)
            .value(0);
    }

    // Sorted by name, so expected lists have to be written in alphabetical order.
    QStringList selectedNames() const
    {
        QStringList names;
        for (const QModelIndex &row : view.selectionModel()->selectedRows())
            names << row.data().toString();
        names.sort();
        return names;
    }

    // The current item is set with NoUpdate, apart from the selection, so a test can have several
    // rows selected and choose which of them is current.
    void select(const QStringList &names, const QString &current)
    {
        view.selectionModel()->clearSelection();
        for (const QString &name : names)
            view.selectionModel()->select(index(name),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view.selectionModel()->setCurrentIndex(index(current), QItemSelectionModel::NoUpdate);
    }

    // Declared before the view, so it is destroyed after it and the view never outlives its model.
    QStandardItemModel model;
    VLOutlineView view;
};

} // namespace

TEST_F(VLOutlineViewTests, handsEnterAndCommandDeleteToTheDelegateAndConsumesThem)
{
    // Backspace and Delete without Ctrl expect zero calls and yet an accepted event: the outline
    // swallows them. With Ctrl, either key asks for one deletion.
    const struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int deletes;
        int enters;
    } cases[] = {
        {"Backspace alone", Qt::Key_Backspace, Qt::NoModifier, 0, 0},
        {"Delete alone", Qt::Key_Delete, Qt::NoModifier, 0, 0},
        {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, 1, 0},
        {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier, 1, 0},
        {"Return", Qt::Key_Return, Qt::NoModifier, 0, 1},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDelegate delegate;
        view.setDelegate(&delegate);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        // Events are created accepted; without this the check for consumption would pass even if
        // the view ignored the key.
        press.ignore();
        QApplication::sendEvent(&view, &press);
        EXPECT_TRUE(press.isAccepted());
        EXPECT_EQ(delegate.deleteCount, c.deletes);
        EXPECT_EQ(delegate.enterCount, c.enters);
        // The view belongs to the fixture and outlives this loop's delegate, so it is detached
        // before it goes out of scope.
        view.setDelegate(nullptr);
    }

    // Without a delegate the keys are still consumed; other keys move through the list as usual.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // A is expanded, so the next visible row below it is its first child a1, not its sibling B.
    view.setCurrentIndex(index("A"));
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.currentIndex(), index("a1"));
}

TEST_F(VLOutlineViewTests, aContextClickSelectsTheClickedRowUnlessItIsTheSelectedRow)
{
    QMenu menu;
    view.setMenu(&menu);
    // A and C are selected and C is current. Clicking C keeps both, while clicking A, though
    // selected too, narrows the selection to A. Being current is what decides, not merely being
    // selected.
    const struct
    {
        const char *name;
        QString clicked;
        QStringList expected;
    } cases[] = {
        {"unselected row", QStringLiteral("a1"), {QStringLiteral("a1")}},
        {"the selected row", QStringLiteral("C"), {QStringLiteral("A"), QStringLiteral("C")}},
        {"another row of the selection", QStringLiteral("A"), {QStringLiteral("A")}},
        {"empty space", QString(), {QStringLiteral("A"), QStringLiteral("C")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        select({QStringLiteral("A"), QStringLiteral("C")}, QStringLiteral("C"));
        // An empty name stands for a click on no row: y = 290 is near the bottom of the 300-high
        // view, under its five visible rows.
        const QPoint position =
            c.clicked.isEmpty() ? QPoint(10, 290) : view.visualRect(index(c.clicked)).center();
        EXPECT_EQ(view.menuForEvent(position), &menu);
        EXPECT_EQ(selectedNames(), c.expected);
    }
}

TEST_F(VLOutlineViewTests, selectsOnlyItemsThatHaveARow)
{
    QStandardItemModel otherModel;
    otherModel.appendRow(new QStandardItem(QStringLiteral("elsewhere")));
    // Row 1 under A is hidden in the view only; a2 remains in the model, so its index is valid but
    // has no visible row.
    view.setRowHidden(1, index("A"), true); // a2

    // Nothing has been selected since SetUp(), and the answer for that is an invalid index.
    EXPECT_FALSE(VLOutlineViewExtensions::selectedItem(view).isValid());
    const struct
    {
        const char *name;
        QModelIndex item;
        bool selectable;
    } cases[] = {
        {"top-level feed", index("C"), true},
        {"inside an expanded folder", index("a1"), true},
        {"inside a collapsed folder", index("b1"), false},
        {"hidden row", index("a2"), false},
        {"of another model", otherModel.index(0, 0), false},
        {"nothing", QModelIndex(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A is the known starting selection. For b1, selectItem() must return false and leave A
        // selected; for C it must return true and replace A.
        select({QStringLiteral("A")}, QStringLiteral("A"));
        EXPECT_EQ(VLOutlineViewExtensions::selectItem(view, c.item), c.selectable);
        EXPECT_EQ(VLOutlineViewExtensions::selectedItem(view), c.selectable ? c.item : index("A"));
        // One row in both outcomes: an accepted item takes A's place rather than joining it.
        EXPECT_EQ(selectedNames().size(), 1);
    }
}

TEST_F(VLOutlineViewTests, aMouseStartsRenamingOnlyASelectedRow)
{
    // edit() and state() are protected in the view classes; the subclass opens them to the test so
    // that an edit can be tried without a real click.
    struct EditingOutline : VLOutlineView
    {
        using VLOutlineView::edit;
        bool isEditing() const { return state() == EditingState; }
    } outline;
    outline.setModel(&model);
    // With all triggers enabled, a refusal cannot come from the trigger settings, which leaves the
    // missing selection as the cause.
    outline.setEditTriggers(QAbstractItemView::AllEditTriggers);
    const QModelIndex c = index("C");
    // Passed straight to edit(). A real double-click would begin with a press, which normally
    // selects the row and would spoil the unselected case.
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);

    EXPECT_FALSE(outline.edit(c, QAbstractItemView::DoubleClicked, &click));
    EXPECT_FALSE(outline.isEditing());

    outline.selectionModel()->select(c, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(outline.edit(c, QAbstractItemView::DoubleClicked, &click));
    EXPECT_TRUE(outline.isEditing());
}

TEST_F(VLOutlineViewTests, scrollsIntoSightWhenItTakesTheKeyboard)
{
    QScrollArea pane;
    pane.resize(300, 200);
    auto *content = new QWidget;
    content->resize(280, 1200);
    auto *outline = new VLOutlineView(content);
    outline->setModel(&model);
    // At 1000 in a pane 200 high the outline starts far out of sight, and its height of 150 lets
    // it fit whole once scrolled to.
    outline->setGeometry(0, 1000, 280, 150);
    pane.setWidget(content);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    QApplication::setActiveWindow(&pane);
    ASSERT_TRUE(VLTest::waitUntil([&] { return pane.isActiveWindow(); }));

    outline->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(VLTest::waitUntil([&] { return outline->hasFocus(); }));
    // The visible region is clipped by the viewport, so its bounds equal the full rectangle only
    // when no edge is cut off.
    EXPECT_EQ(outline->visibleRegion().boundingRect(), outline->rect());
}
