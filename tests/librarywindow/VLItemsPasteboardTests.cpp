/*
 * Moves items through the clipboard, through drags within the list and through drops on the list
 * and the sidebar, and checks the feeds, the undo steps and the number of feed writes that result.
 * Data leaves the list as mime data in two flavours, the program's own item type and an RSS items
 * type, and comes back through validateDrop() and acceptDrop() or the paste calls. Drags in the
 * feed's own order move items; items brought in are added at the top as copies, or open in editors
 * first. The tests set m_feedWrites to zero before an action and call settle() before they read
 * it.
 */
#include "VLItemsTestFixture.h"

#include "VLItemEditorCleanup.h"

#include "../feedxml/VLTestMedia.h"

#include "editors/VLItemEditController.h"
#include "editors/VLItemEditManager.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesDuration.h"
#include "librarywindow/VLItemsListModel.h"
#include "librarywindow/VLItemsTableView.h"
#include "librarywindow/VLLibraryItemsController.h"
#include "librarywindow/VLSidebarController.h"
#include "librarywindow/VLSidebarOutlineView.h"
#include "model/VLItemEnclosure.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLLibrary.h"
#include "model/VLPasteboardTypes.h"
#include "model/VLTemplate.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDragMoveEvent>
#include <QMimeData>

namespace {

using namespace VLPasteboardTypes;

// The list of the library window with its real pane, editors and undo stack.
class VLItemsPasteboardTest : public VLItemsTestFixture
{
protected:
    void SetUp() override
    {
        VLItemsTestFixture::SetUp();
        VLUserDefaults::standardUserDefaults().setObject(true, VLItemEditController::SuppressWindowCascadeKey);
    }

    void TearDown() override
    {
        // Editors go before the fixture's teardown takes away what they edit.
        VLTest::closeAllItemEditors();
        VLUserDefaults::standardUserDefaults().removeObjectForKey(VLItemEditController::SuppressWindowCascadeKey);
        // One test sets this default. Left in place it would make dropped links open editors in
        // the tests after it.
        VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("VLOpenAddedLinksInEditor"));
        VLItemsTestFixture::TearDown();
    }

    VLLibraryItemsController &pane() { return *window().libraryItemsController(); }
    VLItemsArrayController &list() { return *pane().itemsArrayController(); }
    QStringList listedTitles() { return titlesOf(list().arrangedObjects()); }

    // Drags the rows of the list and drops the drag at the row, as the table would.
    bool dragRowsTo(const QList<int> &rows, int row)
    {
        // Building the mime data also tells the pane which items are being dragged, so the rows
        // must be those of the list as it stands now.
        const std::unique_ptr<QMimeData> data = list().mimeDataForRows(rows);
        const VLItemsArrayController::DropProposal proposal = list().validateDrop(*data, row);
        // Copy or ignore counts as a refusal here: a reorder is a move.
        if (proposal.operation != Qt::MoveAction)
            return false;
        // The proposal's row is passed on, not the one asked for, since validateDrop() may answer
        // with another row, as it does with -1 for data from elsewhere.
        return list().acceptDrop(*data, proposal.row);
    }

    static std::unique_ptr<QMimeData> mimeData(const QString &format, const QByteArray &bytes)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(format, bytes);
        return data;
    }

    // Goes from the manager's items back to their editors. editorForItem() can also be asked for
    // an item that has no window yet, so it gets just the items that have one.
    QList<VLItemEditController *> openEditors() const
    {
        QList<VLItemEditController *> editors;
        VLItemEditManager &manager = VLItemEditManager::sharedManager();
        for (const std::shared_ptr<VLFeedItem> &item : manager.itemsForOpenEditingWindows())
            editors.append(manager.editorForItem(item));
        return editors;
    }
};

// Property-list bytes as another program offers them: Python's plistlib, in the given format.
QByteArray pythonRSSItems(const QString &expression, const QString &format = QStringLiteral("FMT_BINARY"))
{
    // The expression becomes part of the script, so it must be valid Python. Both places are
    // filled by one arg() call, which leaves a %1 or %2 inside the expression alone. The bytes go
    // out through stdout.buffer because a binary property list is not text.
    return VLTest::runPython(QStringLiteral("import plistlib, sys\n"
                                            "sys.stdout.buffer.write(plistlib.dumps(%1, fmt=plistlib.%2))\n")
                                 .arg(expression, format));
}

} // namespace

TEST_F(VLItemsPasteboardTest, CutInOneFeedAndPasteInAnotherAreSeparateUndoSteps)
{
    auto feedA = feedWithItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")},
                               QStringLiteral("a.xml"));
    auto feedB = feedWithItems({QStringLiteral("Old")}, QStringLiteral("b.xml"));
    select(feedA);
    // With nothing selected there is nothing to cut.
    list().setSelectedObjects({});
    EXPECT_FALSE(list().tableViewCanCutSelectedItemsToPasteboard(nullptr));
    list().setSelectionIndexes({0, 1});
    EXPECT_TRUE(list().tableViewCanCopySelectedItemsToPasteboard(nullptr));
    EXPECT_TRUE(list().tableViewCanCutSelectedItemsToPasteboard(nullptr));

    m_feedWrites = 0;
    list().tableViewCutSelectedItemsToPasteboard(QApplication::clipboard());
    settle();
    EXPECT_EQ(titlesOf(feedA->items()), QStringList{QStringLiteral("Three")});
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Cut"));
    // Two items leave the feed in one write, not one write each.
    EXPECT_EQ(m_feedWrites, 1);
    const QMimeData *clipboard = QApplication::clipboard()->mimeData();
    ASSERT_NE(clipboard, nullptr);
    // The program's own type stands before the RSS one, so a reader that takes the first format it
    // knows finds the fuller one.
    EXPECT_EQ(clipboard->formats().mid(0, 2), (QStringList{ItemMimeType, RSSItemsMimeType}));
    // The cut is its own undo step (the history ends with the selection of another feed).
    undoManager().undo();
    EXPECT_EQ(titlesOf(feedA->items()), (QStringList{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}));
    // Redone so that One and Two are in no feed when they are pasted: the clipboard must hold them
    // by itself.
    undoManager().redo();
    EXPECT_EQ(titlesOf(feedA->items()), QStringList{QStringLiteral("Three")});
    settle();

    select(feedB);
    EXPECT_TRUE(list().tableViewCanPasteDataFromPasteboard(QApplication::clipboard()));
    m_feedWrites = 0;
    // Each item is put at the top in turn, One and then Two, which gives Two, One, Old. The second
    // paste does the same above that.
    list().tableViewPasteDataFromPasteboard(QApplication::clipboard());
    settle();
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Paste"));
    // Pasting does not use the clipboard up; the same contents go in a second time.
    list().tableViewPasteDataFromPasteboard(QApplication::clipboard());
    settle();
    // Each paste adds fresh copies at the top, in reverse order; no GUID twice in the feed.
    EXPECT_EQ(titlesOf(feedB->items()), (QStringList{QStringLiteral("Two"), QStringLiteral("One"), QStringLiteral("Two"),
                                                     QStringLiteral("One"), QStringLiteral("Old")}));
    EXPECT_EQ(m_feedWrites, 2);
    // A set drops duplicates, so five entries for five items prove that no GUID and no library
    // record is shared.
    QSet<QString> guids;
    QSet<QString> records;
    for (const std::shared_ptr<VLFeedItem> &item : feedB->items()) {
        guids.insert(item->guid());
        records.insert(item->itemAttributes()->libraryObjectIdentifier());
        EXPECT_EQ(item->feed(), feedB);
    }
    EXPECT_EQ(guids.size(), 5);
    EXPECT_EQ(records.size(), 5);
    // A pasted copy must have a GUID of its own and not bring "One" along.
    EXPECT_FALSE(guids.contains(QStringLiteral("One")));

    // Each undo takes back one whole paste: five items, then three, then one.
    undoManager().undo();
    EXPECT_EQ(feedB->countOfItems(), 3);
    undoManager().undo();
    EXPECT_EQ(titlesOf(feedB->items()), QStringList{QStringLiteral("Old")});
}

TEST_F(VLItemsPasteboardTest, PasteNeedsAFeedAndTheItemTypeOrTheRSSFlavour)
{
    auto feed = feedWithItems({QStringLiteral("One")});
    select(feed);
    // The item type from an earlier run: the copies are gone, nothing is added, the name is still set.
    const auto earlierRun = mimeData(ItemMimeType, {});
    // The answer rests on the format being there, not on its bytes, which are empty here.
    EXPECT_TRUE(list().canPasteData(*earlierRun));
    list().pasteData(*earlierRun);
    EXPECT_EQ(feed->countOfItems(), 1);
    EXPECT_FALSE(list().canPasteData(*mimeData(QStringLiteral("text/plain"), "One")));
    // A folder selected: no feed, no paste.
    window().sidebarController()->setSelectedFeed(nullptr);
    EXPECT_FALSE(list().canPasteData(*earlierRun));
    // The sidebar gives the same answer as the list when no feed is selected.
    EXPECT_FALSE(window().sidebarController()->outlineViewCanPaste(nullptr, *earlierRun));
}

TEST_F(VLItemsPasteboardTest, RSSItemsFromAnotherProgramComeInAtTheTop)
{
    auto feed = feedWithItems({QStringLiteral("Old")});
    select(feed);
    // Binary or XML; an entry that is no dictionary is skipped, a value that is no text is none.
    const QString items = QStringLiteral(
        "[{'rssItemTitle': 'First', 'rssItemLink': 'https://example.com/1', 'rssItemDescription': '<p>One</p>',"
        " 'sourceName': 'Elsewhere', 'sourceHomeURL': 'https://example.com/'},"
        " 'not a dictionary', {'rssItemTitle': 7, 'rssItemLink': 'https://example.com/2'}]");
    // The second round adds to the first: the feed grows from one item to three and then to five.
    for (const QString &format : {QStringLiteral("FMT_BINARY"), QStringLiteral("FMT_XML")}) {
        SCOPED_TRACE(format.toStdString());
        const auto data = mimeData(RSSItemsMimeType, pythonRSSItems(items, format));
        const qsizetype before = feed->countOfItems();
        EXPECT_EQ(list().validateDrop(*data, 0).operation, Qt::CopyAction);
        // Row 0 was asked for and -1 comes back: foreign items have no place between rows, the
        // drop counts for the whole list.
        EXPECT_EQ(list().validateDrop(*data, 0).row, -1);
        m_feedWrites = 0;
        ASSERT_TRUE(list().acceptDrop(*data, -1));
        settle();
        EXPECT_EQ(m_feedWrites, 1);
        // Three entries, but the plain string is skipped, so two items are added.
        ASSERT_EQ(feed->countOfItems(), before + 2);
        EXPECT_EQ(feed->items().at(1)->title(), QStringLiteral("First"));
        EXPECT_EQ(feed->items().at(1)->source(), QStringLiteral("Elsewhere"));
        // Added last, the entry with the number 7 for a title stands on top, with an empty title,
        // and First comes second.
        EXPECT_TRUE(feed->items().at(0)->title().isEmpty());
        EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Drop"));
    }
    // Takes back the XML round alone: five items become three.
    undoManager().undo();
    EXPECT_EQ(feed->countOfItems(), 3);
    // Pasted, the same bytes are named "Paste"; data that is no list adds nothing.
    list().pasteData(*mimeData(RSSItemsMimeType, pythonRSSItems(items)));
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Paste"));
    const qsizetype count = feed->countOfItems();
    // A dictionary at the top level where a list belongs; it is passed over without adding an
    // item.
    list().pasteData(*mimeData(RSSItemsMimeType, pythonRSSItems(QStringLiteral("{'rssItemTitle': 'x'}"))));
    EXPECT_EQ(feed->countOfItems(), count);
}

TEST_F(VLItemsPasteboardTest, DraggedRowsReorderTheFeed)
{
    QStringList titles;
    for (int number = 1; number <= 8; ++number)
        titles.append(QString::number(number));
    // The drop row is counted before anything moves. The place in the new order is that row less
    // the dragged rows above it: for rows 0 and 7 at row 5 one lies above, so 5 - 1 = 4, and 1 and
    // 8 follow 2 3 4 5. For rows 0 and 2 at row 8, one past the last, it is 8 - 2 = 6.
    const struct
    {
        QList<int> dragged;
        int dropRow;
        QString order;
    } cases[] = {
        // Items 1 and 2 dropped below item 5 stand at 4 and 5.
        {{0, 1}, 5, QStringLiteral("3 4 5 1 2 6 7 8")},
        // Items 1 and 8 dropped below item 5: only item 1 lay above the row.
        {{0, 7}, 5, QStringLiteral("2 3 4 5 1 8 6 7")},
        // Upwards, and to the end.
        {{5, 6}, 1, QStringLiteral("1 6 7 2 3 4 5 8")},
        {{0, 2}, 8, QStringLiteral("2 4 5 6 7 8 1 3")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.order.toStdString());
        // The first two numbers of the expected order name the file, "3 4 5 ..." giving
        // reorder-34.xml. They differ from case to case, so each feed has a file of its own.
        auto feed = feedWithItems(titles, QStringLiteral("reorder-%1.xml").arg(c.order.left(3).remove(u' ')));
        select(feed);
        list().setSelectionIndexes({c.dragged.begin(), c.dragged.end()});
        m_feedWrites = 0;
        ASSERT_TRUE(dragRowsTo(c.dragged, c.dropRow));
        settle();
        EXPECT_EQ(titlesOf(feed->items()).join(u' '), c.order);
        // However many rows move, the feed is written once.
        EXPECT_EQ(m_feedWrites, 1);
        EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Reorder Item"));
        // The selection follows the dragged items.
        EXPECT_EQ(titlesOf(list().selectedObjects()).size(), c.dragged.size());
        // Looks the dragged title up in the expected order to find its new index. In the first
        // case row 0 is "1", the fourth word, so the item at index 3 must be selected.
        for (const int row : c.dragged)
            EXPECT_TRUE(list().selectedObjects().contains(feed->items().at(c.order.split(u' ').indexOf(titles.at(row)))));
        // A single undo puts all the dragged rows back.
        undoManager().undo();
        EXPECT_EQ(titlesOf(feed->items()), titles);
    }
}

TEST_F(VLItemsPasteboardTest, AReorderIsRefusedWhenTheListIsNotTheFeedsOrder)
{
    auto feed = feedWithItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    select(feed);
    list().setSelectionIndexes({0, 1, 2});
    // When all rows are dragged no other row is left to move them past, so the drop is ignored.
    EXPECT_EQ(list().validateDrop(*list().mimeDataForRows({0, 1, 2}), 1).operation, Qt::IgnoreAction);
    list().setSelectionIndexes({0, 1});
    EXPECT_EQ(list().validateDrop(*list().mimeDataForRows({0, 1}), 3).operation, Qt::MoveAction);

    // Four ways in which the rows stop standing for the feed's order: a search, a filter, a sort
    // and the list of drafts. A drop row then says nothing certain about a place in the feed.
    const std::function<void()> arrangements[] = {
        [this] { list().setSearchString(QStringLiteral("1")); },
        [this] { list().setShowErrorsOnly(true); },
        [this] { list().setSortDescriptors({{QStringLiteral("title"), true}}); },
        [this] { list().bindArrayControllerToDrafts(); },
    };
    for (size_t index = 0; index < std::size(arrangements); ++index) {
        SCOPED_TRACE(index);
        select(feed);
        list().setSelectionIndexes({0});
        // The drag starts while the list is still in the feed's order, and the arrangement changes
        // under it. The refusal must therefore come from the list's state at the drop and not from
        // the start of the drag.
        const std::unique_ptr<QMimeData> data = list().mimeDataForRows({0});
        arrangements[index]();
        list().setSelectionIndexes({0});
        // The RSS flavour is on the drag too, but the item type keeps it from counting.
        EXPECT_EQ(list().validateDrop(*data, 2).operation, Qt::IgnoreAction);
        // acceptDrop() has to refuse by itself too, without relying on the caller having heeded
        // validateDrop().
        EXPECT_FALSE(list().acceptDrop(*data, 2));
        // All four are put back in each round, whichever was changed, so that the next one starts
        // from the feed's order.
        list().setSearchString({});
        list().setShowErrorsOnly(false);
        list().setSortDescriptors({{QStringLiteral("itemNumber"), true}});
        list().bindArrayControllerToFeedItems();
    }
    EXPECT_EQ(titlesOf(feed->items()).join(u' '), QStringLiteral("1 2 3"));
}

TEST_F(VLItemsPasteboardTest, AReorderedItemKeepsItsDraftAndRecord)
{
    auto feed = feedWithItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    const std::shared_ptr<VLFeedItem> item = feed->items().at(0);
    // The draft is a separate copy with its own title, tied to the item when it is added to the
    // feed.
    auto draft = item->copy();
    draft->setTitle(QStringLiteral("1 draft"));
    feed->addDraft(draft);
    const std::shared_ptr<VLFeedItemAttributes> record = item->itemAttributes();
    undoManager().removeAllActions();
    select(feed);
    list().setSelectionIndexes({0});
    // Row 3 is below the last of three rows. One dragged row lies above it, so the item lands at 3
    // - 1 = 2.
    ASSERT_TRUE(dragRowsTo({0}, 3));
    // Compares pointers: the reorder moves the object itself. A copy in its place would have the
    // same title but could lose the draft and the record checked next.
    ASSERT_EQ(feed->items().at(2), item);
    EXPECT_EQ(feed->existingDraftForItem(item), draft);
    EXPECT_EQ(item->itemAttributes(), record);
}

TEST_F(VLItemsPasteboardTest, TheTableTakesDropsAsTheListProposes)
{
    auto feed = feedWithItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    select(feed);
    // The rows need a real geometry, since the position of the drag is taken from the first row's
    // rectangle.
    window().show();
    VLItemsTableView *table = list().itemsTable();
    ASSERT_NE(table, nullptr);
    // Links from a browser may be dropped anywhere on the list, as a copy: the whole list lights up.
    QMimeData links;
    // The address on one line and its title on the next. This is UTF-8; the test of dropped links
    // sends the same type as UTF-16.
    links.setData(MozURLMimeType, QStringLiteral("https://example.com/a\nA").toUtf8());
    const QPoint inside = table->visualRect(table->model()->index(0, 0)).center();
    QDragEnterEvent enter(inside, Qt::CopyAction | Qt::MoveAction, &links, Qt::LeftButton, Qt::NoModifier);
    // Drag events of a scrolling view arrive at its viewport, and a drag starts with an enter
    // event before any move.
    QApplication::sendEvent(table->viewport(), &enter);
    QDragMoveEvent move(inside, Qt::CopyAction | Qt::MoveAction, &links, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::CopyAction);
    EXPECT_TRUE(table->highlightsWholeTable());
    // A drag that allows no copy is refused.
    QDragMoveEvent moveOnly(inside, Qt::MoveAction, &links, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &moveOnly);
    EXPECT_FALSE(moveOnly.isAccepted());
    EXPECT_FALSE(table->highlightsWholeTable());
    // The drop offers a copy again, so it is judged by its own actions and not by the refused move
    // before it.
    QDropEvent drop(QPointF(inside), Qt::CopyAction | Qt::MoveAction, &links, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &drop);
    settle();
    EXPECT_EQ(feed->items().at(0)->title(), QStringLiteral("A"));
}

TEST_F(VLItemsPasteboardTest, DroppedLinksBecomeItemsOrEditors)
{
    auto feed = feedWithItems({QStringLiteral("Old")});
    select(feed);
    // Three links, one title short; a script link and a local file are no web links.
    QMimeData data;
    // The bytes ff fe mark little-endian UTF-16, the way a little-endian machine stores a u""
    // literal. sizeof counts the closing zero as well, two bytes, hence the - 2. Read in pairs the
    // lines give a with A, the script with JS, b with B, and c with no title.
    data.setData(MozURLMimeType, QByteArray("\xff\xfe", 2) +
                                     QByteArray(reinterpret_cast<const char *>(
                                                    u"https://example.com/a\nA\njavascript:alert(1)\nJS\n"
                                                    u"https://example.com/b\nB\nhttps://example.com/c"),
                                                sizeof(u"https://example.com/a\nA\njavascript:alert(1)\nJS\n"
                                                       u"https://example.com/b\nB\nhttps://example.com/c") -
                                                    2));
    EXPECT_EQ(list().validateDrop(data, 0).operation, Qt::CopyAction);
    // A second is taken off so that a date kept in whole seconds does not seem to lie before the
    // drop.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ASSERT_TRUE(list().acceptDrop(data, -1));
    // The script link is left out and the rest stand in reverse, each added on top. The link
    // without a title takes its address as one.
    EXPECT_EQ(titlesOf(feed->items()),
              (QStringList{QStringLiteral("https://example.com/c"), QStringLiteral("B"), QStringLiteral("A"),
                           QStringLiteral("Old")}));
    for (qsizetype index = 0; index < 3; ++index)
        EXPECT_GE(feed->items().at(index)->pubDate(), before);
    EXPECT_EQ(feed->items().at(2)->link(), QUrl(QStringLiteral("https://example.com/a")));
    EXPECT_TRUE(openEditors().isEmpty());

    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("VLOpenAddedLinksInEditor"));
    ASSERT_TRUE(list().acceptDrop(data, -1));
    // With the default set the same three links go to editors, and the feed keeps its four items
    // until those are saved.
    EXPECT_EQ(feed->countOfItems(), 4);
    EXPECT_EQ(openEditors().size(), 3);
}

TEST_F(VLItemsPasteboardTest, DroppedMediaFilesOpenEditorsAndShowTheEnclosure)
{
    const QString folder = VLTest::makeTemporaryFolder();
    // The title written into the file's metadata is how the test tells this file's editor from the
    // other one later.
    const QString tone = VLTestMedia::makeTone(folder, QStringLiteral("x.mp3"),
                                               {QStringLiteral("-metadata"), QStringLiteral("title=T")});
    // A package is a folder on disk, yet it must be taken as one file and get one editor.
    const QString package = folder + QStringLiteral("/Bundle.app");
    ASSERT_TRUE(QDir().mkpath(package));

    auto feed = feedWithItems({QStringLiteral("Old")});
    feed->setUseiTunesExtension(true);
    // The feed uses a library template that hides the enclosure: the feed gets a copy of its own.
    const std::shared_ptr<VLTemplate> libraryTemplate = VLTemplate::globalCustomTemplate();
    // A copy of the settings: changing it does nothing to the template until it is set back.
    QVariantMap settings = libraryTemplate->itemViewSettings();
    settings.insert(QStringLiteral("enclosure"), false);
    libraryTemplate->setItemViewSettings(settings);
    feed->feedAttributes()->setItemTemplate(libraryTemplate);
    // Clears what the preparation left behind, so that canUndo() below speaks for the drop alone.
    undoManager().removeAllActions();
    select(feed);

    int templateChanges = 0;
    const VLNotificationCenter::Token observer = VLNotificationCenter::defaultCenter().addObserver(
        VLItemTemplateDidChangeNotification, nullptr, [&](const VLNotification &notification) {
            ++templateChanges;
            // The notification names the list as the one that made the change, so an observer can
            // recognise its own.
            EXPECT_EQ(notification.userInfo.value(VLEditor).value<void *>(), static_cast<void *>(&list()));
        });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(tone), QUrl::fromLocalFile(package)});
    EXPECT_EQ(list().validateDrop(data, 0).operation, Qt::CopyAction);
    ASSERT_TRUE(list().acceptDrop(data, -1));
    // The observer refers to a local counter and must be gone before this test returns.
    VLNotificationCenter::defaultCenter().removeObserver(observer);

    // Two files arrive but the template changes once, as the enclosure is already shown when the
    // second is handled.
    EXPECT_EQ(templateChanges, 1);
    const std::shared_ptr<VLTemplate> &used = feed->feedAttributes()->itemTemplate();
    ASSERT_NE(used, libraryTemplate);
    EXPECT_EQ(used->templateType(), VLTemplate::FeedTemplateType);
    EXPECT_TRUE(used->itemViewSettings().value(QStringLiteral("enclosure")).toBool());
    // The change must stay in the feed's own copy; other feeds may use the library template.
    EXPECT_FALSE(libraryTemplate->itemViewSettings().value(QStringLiteral("enclosure")).toBool());
    // One editor per file; the items enter the feed only when saved.
    EXPECT_EQ(feed->countOfItems(), 1);
    // Opening editors changes no item list, and the template change leaves no undo step either.
    EXPECT_FALSE(undoManager().canUndo());
    const QList<VLItemEditController *> editors = openEditors();
    ASSERT_EQ(editors.size(), 2);
    VLItemEditController *toneEditor = nullptr;
    // Nothing here relies on the order of the editors, so the one for the tone is found by its
    // title.
    for (VLItemEditController *editor : editors) {
        if (editor->item()->title() == u"T")
            toneEditor = editor;
    }
    ASSERT_NE(toneEditor, nullptr);
    const std::shared_ptr<VLiTunesDuration> duration = toneEditor->item()->iTunesAttributes()->duration();
    ASSERT_NE(duration, nullptr);
    EXPECT_EQ(duration->seconds(), 3u);
    // The enclosure's length is the size of the file in bytes, not its playing time.
    EXPECT_EQ(toneEditor->item()->enclosure()->length(), quint64(QFileInfo(tone).size()));
}

// --- Drops on the sidebar of the window

TEST_F(VLItemsPasteboardTest, ItemsDroppedOnAnotherFeedAreCopiedAsOneUndoStep)
{
    auto source = feedWithItems({QStringLiteral("One"), QStringLiteral("Two")}, QStringLiteral("source.xml"));
    auto target = feedWithItems({QStringLiteral("Old")}, QStringLiteral("target.xml"));
    select(source);
    // The rows are given as 1, 0, but the dragged items come out in the order of the list, which
    // decides the order of the copies.
    const std::unique_ptr<QMimeData> data = list().mimeDataForRows({1, 0});
    EXPECT_EQ(titlesOf(pane().draggedItems()), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    VLSidebarController &sidebar = *window().sidebarController();
    // Dropped on the feed they come from, the items would merely be doubled, so the drop is
    // ignored.
    EXPECT_EQ(sidebar.validateDrop(*data, Qt::CopyAction, source, -1).operation, Qt::IgnoreAction);
    m_feedWrites = 0;
    ASSERT_TRUE(sidebar.acceptDrop(*data, Qt::CopyAction, target, -1));
    settle();
    // As with a paste, each copy goes on top: One first, then Two above it.
    EXPECT_EQ(titlesOf(target->items()), (QStringList{QStringLiteral("Two"), QStringLiteral("One"), QStringLiteral("Old")}));
    EXPECT_EQ(m_feedWrites, 1);
    // The copy gets another GUID, so the two feeds do not both claim the same one.
    EXPECT_NE(target->items().at(0)->guid(), QStringLiteral("Two"));
    EXPECT_EQ(titlesOf(source->items()), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Add Items To Feed"));
    // One undo removes both copies.
    undoManager().undo();
    EXPECT_EQ(titlesOf(target->items()), QStringList{QStringLiteral("Old")});

    // Pasted in the sidebar: copies of the copied items, "Paste".
    select(source);
    list().setSelectionIndexes({0});
    // The clipboard takes ownership of the mime data, so the unique pointer has to let go of it.
    QApplication::clipboard()->setMimeData(list().copySelectedItems(false).release());
    select(target);
    ASSERT_TRUE(sidebar.outlineViewCanPaste(sidebar.sidebarOutline(), *QApplication::clipboard()->mimeData()));
    // The sidebar pastes into the feed that is selected now, the target, although the items were
    // copied while the source was.
    sidebar.outlineViewPaste(sidebar.sidebarOutline(), *QApplication::clipboard()->mimeData());
    EXPECT_EQ(titlesOf(target->items()), (QStringList{QStringLiteral("One"), QStringLiteral("Old")}));
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Paste"));
}

TEST_F(VLItemsPasteboardTest, DroppedFeedFilesJoinTheFolderAsCopiesOrLinks)
{
    const QString files = VLTest::makeTemporaryFolder();
    // Returns the full path. The file closes when the lambda ends, so its bytes are written out
    // before anyone reads that path.
    const auto write = [&files](const QString &name, const QByteArray &bytes) {
        QFile file(files + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString one = write(QStringLiteral("one.xml"), MinimalChannelFile);
    const QString two = write(QStringLiteral("two.rss"), MinimalChannelFile);
    // A dropped link whose file is gone cannot be read.
    const QString broken = files + QStringLiteral("/broken.xml");
    // link() takes the target first and the name of the link second: broken.xml points to a file
    // that was never made.
    ASSERT_TRUE(QFile::link(files + QStringLiteral("/gone.xml"), broken));
    VLSidebarController &sidebar = *window().sidebarController();
    auto archive = makeFolder(*m_library, QStringLiteral("Archive"));
    // The folder was added to the library directly, so the sidebar has to load it before it can
    // take a drop.
    sidebar.reloadData();

    QMimeData data;
    // The unreadable file comes first on purpose: its failure must not keep the next one from
    // joining.
    data.setUrls({QUrl::fromLocalFile(broken), QUrl::fromLocalFile(one)});
    // Still reports success, because one of the two files could be added.
    ASSERT_TRUE(sidebar.acceptDrop(data, Qt::CopyAction, archive, -1));
    // The failing file is told, the other joins as a copy and is selected.
    EXPECT_EQ(m_alerts.size(), 1);
    ASSERT_EQ(archive->countOfItems(), 1);
    // A folder's items are not all feeds, so the cast also checks that a feed was added.
    const auto copied = std::dynamic_pointer_cast<VLFeed>(archive->items().first());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(sidebar.selectedObject(), copied);
    EXPECT_FALSE(QFileInfo(copied->velmorAbsoluteFilename()).isSymLink());

    data.setUrls({QUrl::fromLocalFile(two)});
    // Without a target the drop goes to the root folder, and the new feed comes last there.
    ASSERT_TRUE(sidebar.acceptDrop(data, Qt::LinkAction, nullptr, -1));
    const auto linked = std::dynamic_pointer_cast<VLFeed>(m_library->rootFolder()->items().last());
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(sidebar.selectedObject(), linked);
    // The link action leaves the file where it is and puts a symbolic link in the library, where
    // the copy above was a real file.
    EXPECT_TRUE(QFileInfo(linked->velmorAbsoluteFilename()).isSymLink());
}

// In the seasons list a drop on a season's header lands above that season's first episode.
TEST_F(VLItemsPasteboardTest, AReorderInTheSeasonsListCountsTheHeaderRows)
{
    auto feed = feedWithItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    feed->setUseiTunesExtension(true);
    feed->iTunesAttributes()->setPodcastType(VLiTunesChannelAttributes::SerialPodcastType);
    // Season and episode of each item: A and B are the first two episodes of season 1, and C opens
    // season 2.
    const qint64 seasons[][2] = {{1, 1}, {1, 2}, {2, 1}};
    for (qsizetype index = 0; index < 3; ++index) {
        feed->items().at(index)->iTunesAttributes()->setSeason(seasons[index][0]);
        feed->items().at(index)->iTunesAttributes()->setEpisode(seasons[index][1]);
    }
    undoManager().removeAllActions();
    select(feed);
    pane().showSeasonsView();
    settle();
    list().rearrangeObjects();
    // Three items and two season headers make the rows header, A, B, header, C. A header is a null
    // entry, so whatever walks this list has to expect null.
    ASSERT_EQ(list().arrangedObjects().size(), 5);
    ASSERT_EQ(list().arrangedObjects().at(3), nullptr);
    list().setSelectionIndexes({1});
    ASSERT_TRUE(list().canReorderItems());
    // Row 3 is the header of season 2. Above it lie A and B, two items once the first header is
    // left out, and A itself is being dragged, so A lands at 2 - 1 = 1. Counting the header as an
    // item would put A behind C.
    ASSERT_TRUE(dragRowsTo({1}, 3));
    EXPECT_EQ(titlesOf(feed->items()).join(u' '), QStringLiteral("B A C"));
}
