/*
 * Drives a VLItemsTableView with synthesized keys and a gesture, and the shared VLRemoveItemsPanel
 * with feeds from the fixture. Table events are followed to a delegate that only counts calls, so
 * the tests see what was forwarded without a library window. Panel tests open the panel, read its
 * texts or its weblog choice, and close it again through remove() or cancel(), because each of
 * them uses the same panel object. Column widths and the weblog choice are checked by reading back
 * what was stored.
 */
#include "VLItemsTestFixture.h"

#include "librarywindow/VLItemsArrayController.h"
#include "librarywindow/VLItemsTableView.h"
#include "librarywindow/VLRemoveItemsPanel.h"
#include "model/VLItemEditorRegistry.h"
#include "weblogs/VLWeblog.h"

#include <QClipboard>
#include <QHeaderView>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QStandardItemModel>
#include <QTest>

namespace {

// A delegate of the table that answers the copy calls only, and counts the key calls.
class VLCopyingTableDelegate : public QObject
{
    Q_OBJECT

public:
    int copies = 0;
    int enters = 0;
    int deletions = 0;
    // One entry per Space press holding its Shift flag, so the test can check the order as well as
    // the number.
    QList<bool> spaces;
    QList<QPointF> swipes;

    // Says yes whatever the clipboard holds. Paste and cut have no counterpart here, which is why
    // validateAction() is expected to refuse them.
    Q_INVOKABLE bool tableViewCanCopySelectedItemsToPasteboard(QClipboard *) const { return true; }
    Q_INVOKABLE void tableViewCopySelectedItemsToPasteboard(QClipboard *) { ++copies; }
    Q_INVOKABLE void tableViewEnterKeyPressed() { ++enters; }
    Q_INVOKABLE void tableViewDeleteSelection() { ++deletions; }
    Q_INVOKABLE void tableViewSpaceKeyPressed(bool shiftKeyDown) { spaces.append(shiftKeyDown); }
    Q_INVOKABLE void tableViewSwipeWithDelta(const QPointF &delta) { swipes.append(delta); }
};

// Editors open for the items with these GUIDs.
class VLListedEditors : public VLItemEditorRegistry
{
public:
    // Replaced before each case, so one registry object serves the whole table of cases.
    QStringList guids;
    VLItemEditor *existingEditorForItemWithGUID(const VLFeed *, const QString &guid) override
    {
        // The pointer is only a non-null marker: this object is no VLItemEditor, so a caller may
        // compare the result with null but must not use it.
        return guids.contains(guid) ? reinterpret_cast<VLItemEditor *>(this) : nullptr;
    }
    void closeAndRemoveEditorsForItems(const QList<std::shared_ptr<VLFeedItem>> &) override {}
};

} // namespace

TEST(VLItemsTableView, EditCommandsGoToTheDelegateOrBeepAndKeysAndSwipesFollow)
{
    VLItemsTableView table;
    VLCopyingTableDelegate delegate;
    table.setDelegate(&delegate);
    EXPECT_TRUE(table.validateAction("copy"));
    EXPECT_FALSE(table.validateAction("paste"));
    EXPECT_FALSE(table.validateAction("cut"));
    EXPECT_TRUE(table.validateAction("selectAll"));
    // The table has no model yet, so the copy rests on the delegate's answer and not on selected
    // rows.
    QTest::keyClick(&table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(delegate.copies, 1);
    // The delegate has no paste: the table beeps and nothing happens.
    table.paste();

    // Qt reports Return and the keypad's Enter as different keys; both have to end in the same
    // delegate call, which makes two.
    QTest::keyClick(&table, Qt::Key_Return);
    QTest::keyClick(&table, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&table, Qt::Key_Space);
    QTest::keyClick(&table, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(delegate.enters, 2);
    EXPECT_EQ(delegate.spaces, (QList<bool>{false, true}));

    // Delete asks only while rows are selected.
    QStandardItemModel rows(2, 1);
    table.setModel(&rows);
    // The model has two rows but none is selected, so the key must not reach the delegate.
    QTest::keyClick(&table, Qt::Key_Delete);
    EXPECT_EQ(delegate.deletions, 0);
    table.selectRow(1);
    QTest::keyClick(&table, Qt::Key_Delete);
    // The delegate counts without removing anything, so row 1 is still selected for the second key
    // and the count reaches 2.
    QTest::keyClick(&table, Qt::Key_Backspace);
    EXPECT_EQ(delegate.deletions, 2);

    // Built by hand with three fingers and sent straight to the table; the delta of (-1, 0) must
    // arrive unchanged.
    QNativeGestureEvent swipe(Qt::SwipeNativeGesture, QPointingDevice::primaryPointingDevice(), 3, QPointF(),
                              QPointF(), QPointF(), 0, QPointF(-1, 0));
    QCoreApplication::sendEvent(&table, &swipe);
    EXPECT_EQ(delegate.swipes, QList<QPointF>{QPointF(-1, 0)});
}

TEST(VLItemsTableView, ThePlaceholderStaysCentredOnWholePixels)
{
    VLItemsTableView table;
    // Made without a parent: the table adopts it as a child, so Qt deletes it together with the
    // table.
    auto *placeholder = new QWidget;
    placeholder->resize(101, 40);
    table.resize(300, 201);
    table.setPlaceholderView(placeholder);
    EXPECT_EQ(placeholder->parentWidget(), &table);
    // Halves are rounded down: (300 - 101) / 2 = 99.5 gives 99, and (201 - 40) / 2 = 80.5 gives
    // 80.
    EXPECT_EQ(placeholder->pos(), QPoint(99, 80));
    // Qt holds back the resize event of a hidden widget until it is shown, so the new place, (401
    // - 101) / 2 = 150 and (100 - 40) / 2 = 30, is checked after show().
    table.resize(401, 100);
    table.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(placeholder->pos(), QPoint(150, 30));
}

TEST(VLItemsTableView, PublicationDatesShowShortDateAndTimeAndTheColumnsAreKept)
{
    const QDateTime date(QDate(2024, 3, 5), QTime(14, 30), Qt::LocalTime);
    EXPECT_EQ(VLItemsTableView::datePublishedText(date), QLocale().toString(date, QLocale::ShortFormat));
    EXPECT_TRUE(VLItemsTableView::datePublishedText(QDateTime()).isEmpty());

    QStandardItemModel model(1, 2);
    model.setHeaderData(1, Qt::Horizontal, VLItemsTableView::DatePublishedColumnIdentifier, Qt::UserRole);
    model.setData(model.index(0, 1), date);
    const QString name = QStringLiteral("VLItemsTableViewTestColumns");
    // Widths left by an earlier run would otherwise be restored into the first table.
    VLUserDefaults::standardUserDefaults().removeObjectForKey(name);
    {
        // The first table is gone before the second is made, so a width of 123 can reach the
        // second only through the stored defaults.
        VLItemsTableView table;
        table.setModel(&model);
        table.setAutosaveName(name);
        EXPECT_TRUE(table.wordWrap());
        EXPECT_NE(table.itemDelegateForColumn(1), nullptr);
        table.horizontalHeader()->setStretchLastSection(false);
        table.horizontalHeader()->resizeSection(0, 123);
    }
    VLItemsTableView again;
    // A header has sections only once its model is set, so the model comes before the autosave
    // name that brings the widths back.
    again.setModel(&model);
    again.horizontalHeader()->setStretchLastSection(false);
    again.setAutosaveName(name);
    EXPECT_EQ(again.horizontalHeader()->sectionSize(0), 123);
    VLUserDefaults::standardUserDefaults().removeObjectForKey(name);
}

class VLRemoveItemsPanelTest : public VLItemsTestFixture
{
};

TEST_F(VLRemoveItemsPanelTest, TheTextsSayWhatWillBeLost)
{
    auto feed = feedWithItems({QStringLiteral("a"), QStringLiteral("b")});
    const auto a = feed->objectInItemsAtIndex(0);
    const auto b = feed->objectInItemsAtIndex(1);
    auto draft = a->copy();
    feed->addDraft(draft);
    VLListedEditors editors;
    // The registry is a local object, so the shared pointer has to be set back to null before this
    // test returns.
    VLItemEditorRegistry::setShared(&editors);
    VLRemoveItemsPanel &panel = VLRemoveItemsPanel::sharedPanel();
    // The title follows the number of items, and one open editor is enough for the warning: {a, b}
    // with only b being edited still loses unsaved changes. A draft among the items, as in {draft,
    // b}, turns the text to drafts.
    const struct
    {
        QList<std::shared_ptr<VLFeedItem>> items;
        QStringList editing;
        const char *title;
        const char *info;
    } cases[] = {
        {{a}, {}, "Are you sure you want to remove this item?", "The item will be removed from the feed. This can be undone."},
        {{a}, {"a"}, "Are you sure you want to remove this item?", "The item will be removed. Any unsaved changes will be lost."},
        {{draft}, {}, "Are you sure you want to remove this item?", "The draft will be removed. This can be undone."},
        {{a, b}, {"b"}, "Are you sure you want to remove these items?",
         "The items will be removed from the feed. Any unsaved changes will be lost."},
        {{draft, b}, {}, "Are you sure you want to remove these items?", "The drafts will be removed. This can be undone."},
        {{a, b}, {}, "Are you sure you want to remove these items?", "The items will be removed from the feed. This can be undone."},
    };
    for (const auto &c : cases) {
        editors.guids = c.editing;
        panel.showPanelToRemoveItems(c.items, feed, nullptr, {});
        EXPECT_EQ(panel.titleMessage(), QString::fromLatin1(c.title));
        EXPECT_EQ(panel.infoMessage(), QString::fromLatin1(c.info));
        panel.cancel();
    }
    VLItemEditorRegistry::setShared(nullptr);
}

TEST_F(VLRemoveItemsPanelTest, TheWeblogChoiceIsRememberedPerFeedOnlyByRemove)
{
    auto feed = feedWithItems({QStringLiteral("a")});
    VLRemoveItemsPanel &panel = VLRemoveItemsPanel::sharedPanel();
    // Neither 1 for Remove nor 0 for Cancel, so a completion that never ran would show.
    int answer = -1;
    // Without a weblog the choice starts off, and Remove stores off.
    panel.showPanelToRemoveItems(feed->items(), feed, nullptr, [&answer](int code) { answer = code; });
    EXPECT_FALSE(panel.removeOnWeblog());
    panel.remove();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(feed->feedAttributes()->otherViewSettings().value(QStringLiteral("VLAlsoRemovePostsFromWeblog")),
              QVariant(false));

    feed->feedAttributes()->setWeblog(VLLibraryObject::create<VLWeblog>());
    panel.showPanelToRemoveItems(feed->items(), feed, nullptr, [&answer](int code) { answer = code; });
    panel.setRemoveOnWeblog(true);
    panel.remove();
    // Opens with the choice stored by the Remove before it. Turning it off and cancelling answers
    // 0 and leaves the stored value true.
    panel.showPanelToRemoveItems(feed->items(), feed, nullptr, [&answer](int code) { answer = code; });
    EXPECT_TRUE(panel.removeOnWeblog());
    panel.setRemoveOnWeblog(false);
    panel.cancel();
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(feed->feedAttributes()->otherViewSettings().value(QStringLiteral("VLAlsoRemovePostsFromWeblog")),
              QVariant(true));
}

#include "VLItemsTableViewTests.moc"
