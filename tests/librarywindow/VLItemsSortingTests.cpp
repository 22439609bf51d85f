/*
 * Checks how the portrait and landscape item lists sort, lay out and remove their items, and what
 * they keep in the user defaults. The portrait tests share a controller and a header that
 * relaunch() builds anew, so they call it before touching either. The landscape tests create whole
 * view controllers instead and treat destroying one and creating the next as a relaunch. What
 * passes from one instance to the next goes through the defaults, which some tests also write
 * directly to feed in odd values.
 */
#include "VLItemsTestFixture.h"

#include "librarywindow/VLItemsListModel.h"
#include "librarywindow/VLItemsTableView.h"
#include "librarywindow/VLLandscapeItemsArrayController.h"
#include "librarywindow/VLLandscapeViewController.h"
#include "librarywindow/VLPortraitItemsArrayController.h"
#include "librarywindow/VLPortraitTableHeaderView.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {

using SortDescriptor = VLItemsArrangement::SortDescriptor;

// The key under which the portrait list looks up its order. It must match the controller's own,
// since a test stores values here and expects the controller to read them back.
const QString PortraitSortKey = QStringLiteral("PortraitItemsSortDescriptors");

class VLItemsSortingTest : public VLItemsTestFixture
{
protected:
    // Removes the stored order, so a sort chosen in one test can't become the starting order of
    // the next.
    void TearDown() override
    {
        VLUserDefaults::standardUserDefaults().removeObjectForKey(PortraitSortKey);
        VLItemsTestFixture::TearDown();
    }

    // A portrait list with its header, as a relaunch makes it from the stored defaults.
    void relaunch()
    {
        // The old header goes while the controller it was attached to still exists. The assignment
        // below then builds the new controller before it destroys the old one. On the first call
        // both pointers are null and this does nothing.
        m_header.reset();
        m_controller = std::make_unique<VLPortraitItemsArrayController>();
        m_header = std::make_unique<VLPortraitTableHeaderView>();
        // Only a raw pointer is passed; the fixture keeps owning the header.
        m_controller->setPortraitHeaderView(m_header.get());
    }

    // Flattens a menu to its texts, with "-" for a separator. With checkedOnly it keeps just the
    // ticked entries, for instance "Item Number" and "Ascending" for the default order.
    static QStringList menuTexts(const QMenu &menu, bool checkedOnly = false)
    {
        QStringList texts;
        for (const QAction *action : menu.actions()) {
            if (!checkedOnly || action->isChecked())
                texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return texts;
    }

    // Picks a menu entry without opening the menu, by handing the descriptor stored in the action
    // to the header. The menu is built afresh on each call because an entry's descriptor depends
    // on the current order: "Descending" carries the key in use at that moment. A title that
    // matches no entry changes nothing.
    static void choose(VLPortraitTableHeaderView &header, const QString &title)
    {
        // The caller owns the menu that sortMenu() returns, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(header.sortMenu());
        for (QAction *action : menu->actions()) {
            if (action->text() == title)
                header.setSortOrder(action->data().value<SortDescriptor>());
        }
    }

    // Members are destroyed in reverse order, so the header, declared second, goes before its
    // controller, as in relaunch().
    std::unique_ptr<VLPortraitItemsArrayController> m_controller;
    std::unique_ptr<VLPortraitTableHeaderView> m_header;
};

} // namespace

// The header's title and menu follow the order, the menu's choices sort the list, and the order is kept for
// the next launch; a stored order of several descriptors, or of an unknown key, gives only its first or the
// default.
TEST_F(VLItemsSortingTest, ThePortraitHeaderSortsAndTheOrderIsKept)
{
    relaunch();
    EXPECT_EQ(m_header->titleString(), QStringLiteral("Item Number"));
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ(m_header->allSortDescriptors(),
              (QList<SortDescriptor>{
                  {"itemNumber", true, false}, {"title", true, false}, {"pubDate", true, false}}));
    {
        std::unique_ptr<QMenu> menu(m_header->sortMenu());
        EXPECT_EQ(menu->title(), QStringLiteral("Sort"));
        EXPECT_EQ(menuTexts(*menu),
                  (QStringList{"Item Number", "Title", "Date", "-", "Ascending", "Descending"}));
        EXPECT_EQ(menuTexts(*menu, true), (QStringList{"Item Number", "Ascending"}));
    }

    // Titles, numbers and dates are chosen so that each key and direction gives a different order.
    // By number it is b, c, a; by title a, b, c; by date c, a, b; and descending reverses each. A
    // wrong key or direction therefore can't pass by chance.
    auto feed = feedWithItems({QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")});
    feed->items().at(0)->setPubDate(QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
    feed->items().at(1)->setPubDate(QDateTime(QDate(2024, 1, 1), QTime(9, 0)));
    feed->items().at(2)->setPubDate(QDateTime(QDate(2024, 2, 1), QTime(9, 0)));
    m_controller->setSelectedFeed(feed);
    // The key stays the item number, so b, c, a turns into a, c, b.
    choose(*m_header, QStringLiteral("Descending"));
    EXPECT_EQ(titlesOf(m_controller->arrangedObjects()), (QStringList{"a", "c", "b"}));
    // A key picked while descending sorts ascending by it.
    choose(*m_header, QStringLiteral("Date"));
    EXPECT_EQ(m_header->titleString(), QStringLiteral("Date"));
    // January, February, March: c, a, b. Had the earlier descending direction stuck, this would be
    // b, a, c.
    EXPECT_EQ(titlesOf(m_controller->arrangedObjects()), (QStringList{"c", "a", "b"}));
    {
        std::unique_ptr<QMenu> menu(m_header->sortMenu());
        EXPECT_EQ(menuTexts(*menu, true), (QStringList{"Date", "Ascending"}));
    }

    // Nothing is handed over to the new controller and header, so the date order can only come
    // from the defaults.
    relaunch();
    EXPECT_EQ(m_controller->sortDescriptors(), (QList<SortDescriptor>{{"pubDate", true, false}}));
    EXPECT_EQ(m_header->titleString(), QStringLiteral("Date"));

    struct Case
    {
        QList<SortDescriptor> stored;
        QList<SortDescriptor> expected;
    };
    // A descriptor is a key, whether it ascends, and whether it ignores case. In the first case
    // the date descriptor is cut off while the title keeps both its flags; in the second no usable
    // key is left.
    const Case cases[] = {
        {{{"title", false, true}, {"pubDate", true, false}}, {{"title", false, true}}},
        {{{"rating", true, false}}, VLItemsArrangement::defaultSortDescriptors()},
    };
    for (const Case &c : cases) {
        VLUserDefaults::standardUserDefaults().setObject(
            VLItemsArrangement::JSONFromSortDescriptors(c.stored), PortraitSortKey);
        // The lookup is static, so each case is read straight from the defaults without another
        // relaunch.
        EXPECT_EQ(VLPortraitItemsArrayController::storedSortDescriptors(), c.expected);
    }
}

// Only a press on the title or its arrows opens the menu.
TEST_F(VLItemsSortingTest, OnlyThePortraitHeadersTitleOpensTheMenu)
{
    relaunch();
    m_header->resize(300, 24);
    m_header->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_header.get()));
    // The union also covers the gap between title and arrows.
    const QRect target = m_header->titleFrame().united(m_header->arrowsImageFrame());
    EXPECT_EQ(m_header->titleFrame().left(), 15);
    // right() is the title's last pixel, so + 1 steps just past it and 5 is the gap. A title 60
    // pixels wide starting at 15 ends at 74, and the arrows start at 80.
    EXPECT_EQ(m_header->arrowsImageFrame().left(), m_header->titleFrame().right() + 1 + 5);

    // The miss is tested first, since a menu left over from a hit would be found by the search
    // below. The point has the same height as the target, so only its horizontal distance can make
    // it miss.
    QTest::mouseClick(m_header.get(), Qt::LeftButton, {}, QPoint(target.right() + 40, target.center().y()));
    EXPECT_EQ(m_header->findChild<QMenu *>(), nullptr);
    QTest::mouseClick(m_header.get(), Qt::LeftButton, {}, target.center());
    // The menu is looked up as a child of the header. The click has to return while the menu is
    // open, as the test closes it itself.
    QMenu *menu = m_header->findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    menu->close();
}

// The rows follow the selected feed's preview setting, changed anywhere; another feed's change does nothing.
TEST_F(VLItemsSortingTest, PortraitRowsFollowTheFeedsPreviewSetting)
{
    relaunch();
    VLItemsTableView table;
    table.setModel(m_controller->model());
    m_controller->setItemsTable(&table);
    auto feed = feedWithItems({QStringLiteral("a")});
    auto other = feedWithItems({QStringLiteral("b")}, QStringLiteral("other.xml"));
    // Set before the feed is selected, so the first height comes from selecting it and not from a
    // change notice.
    feed->feedAttributes()->setShowItemPreviewInList(true);
    m_controller->setSelectedFeed(feed);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    EXPECT_EQ(table.rowHeight(0), VLPortraitItemsArrayController::PreviewRowHeight);

    // The other feed gets the opposite value, so a controller that listened to the wrong feed
    // would shrink the rows to the plain height.
    other->feedAttributes()->setShowItemPreviewInList(false);
    EXPECT_EQ(table.rowHeight(0), VLPortraitItemsArrayController::PreviewRowHeight);
    // The feed isn't selected again and no events are run, so the row height must have changed by
    // the time the setter returns.
    feed->feedAttributes()->setShowItemPreviewInList(false);
    EXPECT_EQ(table.rowHeight(0), VLPortraitItemsArrayController::PlainRowHeight);
}

// Without a stored order the landscape list sorts by number, title ignoring case and date; a stored unknown
// key is dropped.
TEST_F(VLItemsSortingTest, TheLandscapeListsOrderComesFromItsDefault)
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    const QList<SortDescriptor> expected{
        {"itemNumber", true, false}, {"title", true, true}, {"pubDate", true, false}};
    // Each temporary view controller lives only for its statement, so every check reads the
    // defaults from scratch.
    EXPECT_EQ(VLLandscapeViewController(nullptr).itemsArrayController()->sortDescriptors(), expected);
    defaults.setObject(
        VLItemsArrangement::JSONFromSortDescriptors({{"rating", true, false}, {"title", false, false}}),
        QStringLiteral("ItemTableSortDescriptors"));
    // Only the unknown key goes. The rest is used as stored, a single descending title, and isn't
    // filled up with the default keys.
    EXPECT_EQ(VLLandscapeViewController(nullptr).itemsArrayController()->sortDescriptors(),
              (QList<SortDescriptor>{{"title", false, false}}));
    defaults.setObject(VLItemsArrangement::JSONFromSortDescriptors({{"rating", true, false}}),
                       QStringLiteral("ItemTableSortDescriptors"));
    // Once "rating" is dropped nothing remains, and an empty order falls back to the full default.
    EXPECT_EQ(VLLandscapeViewController(nullptr).itemsArrayController()->sortDescriptors(), expected);
}

// The Columns menu lists the hideable columns, writes their defaults as shown, and a toggle flips column,
// default and check mark; the visibility, order and widths hold across a relaunch, and an unreadable layout
// is ignored.
TEST_F(VLItemsSortingTest, LandscapeColumnsAreShownAndHiddenFromTheColumnsMenu)
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    // Renders each menu entry with its check mark, so one comparison covers the texts, their order
    // and their state.
    const auto menuState = [](const VLLandscapeViewController &layout) {
        QStringList state;
        for (const QAction *action : layout.landscapeItemsArrayController()->columnsMenu()->actions())
            state.append(action->text() + (action->isChecked() ? " [x]" : " [ ]"));
        return state;
    };
    {
        // The block ends this layout's life, so the next one has to rebuild its columns from what
        // was saved.
        VLLandscapeViewController layout(nullptr);
        QHeaderView *header = layout.itemsTable()->horizontalHeader();
        EXPECT_FALSE(header->isHidden());
        ASSERT_EQ(header->count(), 4);
        EXPECT_EQ(menuState(layout), (QStringList{"Date Published [x]", "Author [x]"}));
        EXPECT_EQ(defaults.objectForKey("ShowDatePublishedColumn"), QVariant(true));
        EXPECT_EQ(defaults.objectForKey("ShowAuthorColumn"), QVariant(true));
        // The title and status columns can't be hidden, so they are missing from the menu and get
        // no default of their own.
        EXPECT_FALSE(defaults.objectForKey("ShowTitleColumn").isValid());
        EXPECT_FALSE(defaults.objectForKey("ShowItemStatusColumn").isValid());
        // The status column shows an icon in its header; its identifier is found under the user
        // role.
        EXPECT_EQ(header->model()->headerData(0, Qt::Horizontal, Qt::UserRole), QVariant("ItemStatus"));
        EXPECT_FALSE(
            header->model()->headerData(0, Qt::Horizontal, Qt::DecorationRole).value<QPixmap>().isNull());

        // Entry 1 of the menu is Author, which is column 3 of the table.
        layout.landscapeItemsArrayController()->columnsMenu()->actions().at(1)->trigger();
        EXPECT_TRUE(header->isSectionHidden(3));
        EXPECT_EQ(defaults.objectForKey("ShowAuthorColumn"), QVariant(false));
        EXPECT_EQ(menuState(layout), (QStringList{"Date Published [x]", "Author [ ]"}));

        // With Author hidden, the move below makes column 1 the last visible one. Stretching would
        // then widen it to fill the table and lose the 222 pixels.
        header->setStretchLastSection(false);
        header->resizeSection(1, 222);
        // Takes visual positions, not column numbers: the visible order becomes 0, 2, 1, 3.
        header->moveSection(2, 1);
    }
    {
        VLLandscapeViewController layout(nullptr);
        QHeaderView *header = layout.itemsTable()->horizontalHeader();
        EXPECT_TRUE(header->isSectionHidden(3));
        EXPECT_FALSE(header->isSectionHidden(2));
        EXPECT_EQ(menuState(layout), (QStringList{"Date Published [x]", "Author [ ]"}));
        EXPECT_EQ(header->sectionSize(1), 222);
        EXPECT_EQ(header->visualIndex(2), 1);
        // Toggling a column that can't be hidden must leave it showing.
        layout.landscapeItemsArrayController()->toggleColumnVisibility(QStringLiteral("Title"));
        EXPECT_FALSE(header->isSectionHidden(1));
    }
    // The second layout is already gone, so it can't write its own state over these bytes.
    defaults.setObject(QByteArray("not a header state"), QStringLiteral("LandscapeItemsTable"));
    VLLandscapeViewController layout(nullptr);
    QHeaderView *header = layout.itemsTable()->horizontalHeader();
    EXPECT_EQ(header->count(), 4);
    // Column 2 is back in its natural place, since the saved move was in the bytes just replaced.
    // Author stays hidden all the same, because visibility has its own default and doesn't depend
    // on the header state.
    EXPECT_EQ(header->visualIndex(2), 2);
    EXPECT_TRUE(header->isSectionHidden(3));
}

// A click on a column header puts its key first, ascending; a second click reverses it; the others stay
// behind. Columns without a key leave the order.
TEST_F(VLItemsSortingTest, LandscapeHeaderClicksSort)
{
    // The capital C matters: ignoring case the titles sort a, b, C, but by character code C would
    // come first. By date the order is C, a, b.
    auto feed = feedWithItems({"b", "C", "a"});
    const QDateTime base(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);
    feed->items().at(0)->setPubDate(base.addDays(2));
    feed->items().at(1)->setPubDate(base);
    feed->items().at(2)->setPubDate(base.addDays(1));
    VLLandscapeViewController layout(nullptr);
    VLItemsArrayController *controller = layout.itemsArrayController();
    controller->setSelectedFeed(feed);
    QHeaderView *header = layout.itemsTable()->horizontalHeader();
    layout.resize(600, 400);
    layout.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&layout));
    // Clicks the middle of a section, away from its edges, where a press could start a resize. The
    // positions are only meaningful once the layout is shown.
    const auto clickColumn = [header](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
    };
    const auto arranged = [controller] { return titlesOf(controller->arrangedObjects()); };

    clickColumn(1);
    // The title moves to the front and the other two keep their relative order behind it.
    EXPECT_EQ(controller->sortDescriptors(),
              (QList<SortDescriptor>{
                  {"title", true, true}, {"itemNumber", true, false}, {"pubDate", true, false}}));
    EXPECT_EQ(arranged(), (QStringList{"a", "b", "C"}));
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    clickColumn(1);
    EXPECT_EQ(arranged(), (QStringList{"C", "b", "a"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    clickColumn(2);
    // The title keeps the descending direction from the second click while it moves to second
    // place, so it still breaks ties between equal dates that way.
    EXPECT_EQ(controller->sortDescriptors(),
              (QList<SortDescriptor>{
                  {"pubDate", true, false}, {"title", false, true}, {"itemNumber", true, false}}));
    EXPECT_EQ(arranged(), (QStringList{"C", "a", "b"}));
    clickColumn(0);
    // The status column has no sort key, so neither the descriptors nor the arrow may move: the
    // indicator stays on column 2.
    EXPECT_EQ(controller->sortDescriptors().first().key, QStringLiteral("pubDate"));
    EXPECT_EQ(header->sortIndicatorSection(), 2);
    EXPECT_EQ(arranged(), (QStringList{"C", "a", "b"}));

    // The controller's selection takes whole rows, every column.
    controller->setSelectionIndexes({1});
    EXPECT_TRUE(controller->selectionModel()->isRowSelected(1));
}

// A portrait swipe removes the swiped item at once, selected or not, never asking and keeping weblog posts.
TEST_F(VLItemsSortingTest, APortraitSwipeRemovesAtOnce)
{
    relaunch();
    auto feed = feedWithItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    m_controller->setSelectedFeed(feed);
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    // Nothing here answers a question, so the removal must finish without one even with this
    // setting on.
    defaults.setObject(true, QStringLiteral("VLAskBeforeRemovingItems"));
    defaults.setObject(true, QStringLiteral("VLAlsoRemoveFromWeblog"));
    m_controller->setSelectionIndexes({0});
    // Calls the controller directly with a row number, so no table or pan is involved.
    ASSERT_TRUE(m_controller->rowOffersRemoveAction(1));
    m_controller->removeRowItemBySwipe(1);
    settle();
    EXPECT_EQ(titlesOf(feed->items()), (QStringList{"a", "c"}));
    EXPECT_EQ(titlesOf(m_controller->selectedObjects()), QStringList{"a"});
    // Two rows are left, 0 and 1, so row 2 is now past the end and must be refused, not looked up.
    EXPECT_FALSE(m_controller->rowOffersRemoveAction(2));
    undoManager().undo();
    settle();
    EXPECT_EQ(titlesOf(feed->items()), (QStringList{"a", "b", "c"}));
}
