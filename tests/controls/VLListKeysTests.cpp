/*
 * Drives VLTableView and VLOutlineView with synthetic key presses, context clicks, mouse clicks
 * and focus changes, then checks the delegate calls, selection, keyboard focus and scroll position
 * that result. Two recording delegates append a word per callback to a list, which the key tests
 * compare with the expected words. The views run on a small one-column model that they own, so a
 * plain row number identifies an item. Tests that depend on focus show and activate their window
 * and wait before acting, because focus settles through the event loop.
 */
#include "controls/VLDisclosureItemView.h"
#include "controls/VLOutlineView.h"
#include "controls/VLOutlineViewDelegate.h"
#include "controls/VLTableView.h"
#include "controls/VLTableViewDelegate.h"

#include "VLTestSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records every call; answers whether it takes the key up.
struct TableDelegate : VLTableViewDelegate
{
    bool tableViewEnterKeyPressed(VLTableView *) override
    {
        calls << QStringLiteral("enter");
        return answers;
    }
    bool tableViewDeleteSelection(VLTableView *) override
    {
        calls << QStringLiteral("delete");
        return answers;
    }
    bool tableViewSpaceKeyPressed(VLTableView *, bool shiftKeyDown) override
    {
        calls << (shiftKeyDown ? QStringLiteral("shift-space") : QStringLiteral("space"));
        return answers;
    }
    // True means the delegate takes the key; false hands it back to the table. The callbacks
    // record their word before returning this, so a refused key still shows up in the calls.
    bool answers = true;
    QStringList calls;
};

// The outline's callbacks return nothing, so unlike the table's delegate this one has no way to
// refuse a key.
struct OutlineDelegate : VLOutlineViewDelegate
{
    void outlineViewEnterKeyPressed(VLOutlineView *) override { calls << QStringLiteral("enter"); }
    void outlineViewDeleteSelection(VLOutlineView *) override { calls << QStringLiteral("delete"); }
    QStringList calls;
};

// The parent owns the model and the model owns its items, so nothing here needs freeing by the
// caller. The rows are numbered 0 to 3.
QStandardItemModel *fourRows(QObject *parent)
{
    auto *model = new QStandardItemModel(parent);
    for (const char *name : {"one", "two", "three", "four"})
        model->appendRow(new QStandardItem(QString::fromLatin1(name)));
    return model;
}

// The selection model gives its rows in no promised order, so they are sorted to compare equal to
// a list written in ascending order.
QList<int> selectedRows(const QAbstractItemView &view)
{
    QList<int> rows;
    for (const QModelIndex &index : view.selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Replaces the selection but leaves the current index where it was; a test that needs a certain
// current row has to set it separately.
void selectRows(QAbstractItemView &view, const QList<int> &rows)
{
    view.selectionModel()->clearSelection();
    for (int row : rows)
        view.selectionModel()->select(view.model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Whether the key went on to the view's base class, which moves the current row for Down.
bool reachedBase(QAbstractItemView &view, const QModelIndex &before)
{
    // Compares positions only, so the key must have a row to move to: at the end of the list the
    // index would stay put even if the base class had handled it.
    return view.currentIndex() != before;
}

} // namespace

// One table of keys over both lists: who is called, and whether the key is consumed.
TEST(VLListKeysTests, keysReachTheDelegateOrTheBaseClass)
{
    // Where the two call lists differ, the outline takes the key silently: plain Backspace, Delete
    // and Space call the table's delegate but give an empty list for the outline. With Ctrl held,
    // Backspace reaches both.
    const struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList tableCalls;   // with a delegate that takes every key
        QStringList outlineCalls; // the outline consumes these keys in any case
    } cases[] = {
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, {"delete"}, {}},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, {"delete"}, {}},
        {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, {"delete"}, {"delete"}},
        {"Return", Qt::Key_Return, Qt::NoModifier, {"enter"}, {"enter"}},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, {"enter"}, {"enter"}},
        {"Space", Qt::Key_Space, Qt::NoModifier, {"space"}, {}},
        {"Shift+Space", Qt::Key_Space, Qt::ShiftModifier, {"shift-space"}, {}},
    };
    // Views and delegates are built anew for each key, so the recorded calls start empty and hold
    // just that key's result.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VLTableView table;
        table.setModel(fourRows(&table));
        TableDelegate tableDelegate;
        table.setDelegate(&tableDelegate);
        QKeyEvent tablePress(QEvent::KeyPress, c.key, c.modifiers);
        // A new event starts out accepted. Clearing the flag first means that isAccepted() below
        // is true only if something took the key.
        tablePress.ignore();
        QApplication::sendEvent(&table, &tablePress);
        EXPECT_EQ(tableDelegate.calls, c.tableCalls);
        EXPECT_TRUE(tablePress.isAccepted());

        VLOutlineView outline;
        outline.setModel(fourRows(&outline));
        OutlineDelegate outlineDelegate;
        outline.setDelegate(&outlineDelegate);
        QKeyEvent outlinePress(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(&outline, &outlinePress);
        EXPECT_EQ(outlineDelegate.calls, c.outlineCalls);
        // The delegate is declared after the outline and so is destroyed before it; detaching it
        // here keeps the outline from outliving a delegate it still refers to.
        outline.setDelegate(nullptr);
    }
}

TEST(VLListKeysTests, aKeyTheTableDelegateDoesNotTakeGoesToTheTable)
{
    VLTableView table;
    table.setModel(fourRows(&table));
    table.setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    table.resize(300, 200);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    // Starting on row 1 leaves rows 2 and 3 below for the two Down presses in this test.
    table.setCurrentIndex(table.model()->index(1, 0));

    TableDelegate refusing;
    refusing.answers = false;
    table.setDelegate(&refusing);
    // Return asks the delegate, then the table: a key that edits opens the editor.
    QTest::keyClick(&table, Qt::Key_Return);
    QTest::keyClick(&table, Qt::Key_Down);
    // A single entry shows that Return was offered once and that Down caused none of the recorded
    // callbacks, although this delegate refuses what it is asked.
    EXPECT_EQ(refusing.calls, QStringList{QStringLiteral("enter")});
    EXPECT_EQ(table.currentIndex().row(), 2);

    // Without a delegate the table moves as usual.
    table.setDelegate(nullptr);
    // The current row is 2 by now, so Down can still go to row 3 and the index is able to change.
    const QModelIndex before = table.currentIndex();
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_TRUE(reachedBase(table, before));
}

TEST(VLListKeysTests, aContextClickSelectsAnUnselectedRowAlone)
{
    // The starting point is rows 0, 1 and 2 selected with row 2 current. A click on row 3 selects
    // it alone in both views; a click on row 0 leaves the table at 0, 1, 2 but reduces the outline
    // to 0; a click on row 2 changes neither.
    const struct
    {
        const char *name;
        int clicked;
        QList<int> tableSelection;
        QList<int> outlineSelection;
    } cases[] = {
        {"unselected row", 3, {3}, {3}},
        // Inside a multiple selection the table keeps it; the outline keeps only the selected (current) row.
        {"row of the selection", 0, {0, 1, 2}, {0}},
        {"current row", 2, {0, 1, 2}, {0, 1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VLTableView table;
        VLOutlineView outline;
        QMenu menu;
        table.setMenu(&menu);
        outline.setMenu(&menu);
        QAbstractItemView *views[] = {&table, &outline};
        for (QAbstractItemView *view : views) {
            view->setModel(fourRows(view));
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
            view->resize(300, 300);
            selectRows(*view, {0, 1, 2});
            // NoUpdate makes row 2 current without touching the three selected rows; a selecting
            // flag here would disturb the starting selection.
            view->selectionModel()->setCurrentIndex(view->model()->index(2, 0),
                                                    QItemSelectionModel::NoUpdate);
        }
        // The menu is asked for directly at the middle of the clicked row, so no popup opens and
        // blocks the test. The selection changes as a side effect of this call, which is why it is
        // read afterwards.
        EXPECT_EQ(table.menuForEvent(table.visualRect(table.model()->index(c.clicked, 0)).center()), &menu);
        EXPECT_EQ(selectedRows(table), c.tableSelection);
        EXPECT_EQ(outline.menuForEvent(outline.visualRect(outline.model()->index(c.clicked, 0)).center()),
                  &menu);
        EXPECT_EQ(selectedRows(outline), c.outlineSelection);
    }
}

TEST(VLListKeysTests, aLineEditInAnOutlineCellEditsOnlyInASelectedRow)
{
    VLOutlineView outline;
    outline.setModel(fourRows(&outline));
    outline.resize(300, 300);
    auto *cell = new QWidget;
    auto *field = new QLineEdit(cell);
    new QHBoxLayout(cell);
    cell->layout()->setContentsMargins(0, 0, 0, 0);
    cell->layout()->addWidget(field);
    // The view takes ownership of the cell, and the field goes with it as the cell's child.
    outline.setIndexWidget(outline.model()->index(1, 0), cell);
    outline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline));
    QApplication::setActiveWindow(&outline);
    // Row 3 is selected so that the field's row, 1, is not: the first click then meets an
    // unselected row.
    outline.selectionModel()->setCurrentIndex(outline.model()->index(3, 0),
                                              QItemSelectionModel::ClearAndSelect);
    // The field gets the keyboard beforehand, so finding the focus on the outline after the first
    // click proves that it was moved there.
    field->setFocus();
    ASSERT_TRUE(VLTest::waitUntil([&] { return field->hasFocus(); }));

    // The first click selects the row and takes the keyboard to the list, not the field; the second edits.
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_EQ(selectedRows(outline), QList<int>{1});
    EXPECT_TRUE(VLTest::waitUntil([&] { return outline.hasFocus(); }));
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_TRUE(VLTest::waitUntil([&] { return field->hasFocus(); }));
}

// A list that takes the keyboard brings its section into view rather than only itself; outside a section,
// its whole frame.
TEST(VLListKeysTests, focusScrollsTheSectionElseTheListIntoView)
{
    // In the section case the table lies 250 below a section that starts at 900, thus at 1150 in
    // the content. Scrolled to 900, a pane 200 high ends near 1100, above the table. In the plain
    // case the table spans 1200 to 1349 and fits the pane whole.
    for (bool inSection : {true, false}) {
        SCOPED_TRACE(inSection ? "in a section" : "in a plain pane");
        QScrollArea pane;
        pane.resize(300, 200);
        auto *content = new QWidget;
        content->resize(280, 1400);
        QWidget *holder = content;
        if (inSection) {
            holder = new VLDisclosureItemView(content);
            holder->setGeometry(0, 900, 280, 400);
        }
        auto *table = new VLTableView(holder);
        table->setModel(fourRows(table));
        table->setGeometry(0, inSection ? 250 : 1200, 280, 150);
        pane.setWidget(content);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        // A widget gets the keyboard focus only in an active window, so activation has to be
        // complete before setFocus() can be waited for.
        QApplication::setActiveWindow(&pane);
        ASSERT_TRUE(VLTest::waitUntil([&] { return pane.isActiveWindow(); }));

        table->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(VLTest::waitUntil([&] { return table->hasFocus(); }));
        // The scroll value is the content coordinate at the top of the viewport. In the plain case
        // the table is a direct child of the content, so its geometry can be compared with this
        // value as it stands.
        const int top = pane.verticalScrollBar()->value();
        if (inSection)
            EXPECT_EQ(top, 900); // the section's top, though the table lies below the visible part
        else
            EXPECT_TRUE(QRect(0, top, 300, pane.viewport()->height()).contains(table->geometry())) << top;
    }
}
