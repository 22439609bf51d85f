/*
 * Tests the item categories window and the channel categories table, from what they show to what a
 * removal leaves in the feed file. The fixture loads a small feed and opens the window through the
 * edit manager; helpers then read and select rows by the name on display. Questions and alerts are
 * caught by the fixture's recorders, so a test acts, checks the recorded text and answers with a
 * button index before it looks at the feed. A child process reads the stored sort order back, as
 * proof that it outlives this program. The table tests build on the same feed but make their own
 * table and controller.
 */
#include "VLItemEditorTestFixture.h"

#include "controls/VLAutoCompleteField.h"
#include "controls/VLErrorMessagePopupPanel.h"
#include "controls/VLErrorMessageWindow.h"
#include "controls/VLTableView.h"
#include "editors/VLCategoryArrayController.h"
#include "editors/VLCategoryTableModel.h"
#include "editors/VLItemCategoriesArrayController.h"
#include "model/VLCategory.h"
#include "model/VLLibraryManager.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"

#include "VLTestChild.h"
#include "VLTestSupport.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Prints the stored order as the next run of the program reads it: "<key> <ascending>".
int printItemCategoriesOrder(const QStringList &)
{
    const auto descriptor = VLItemCategoriesArrayController::sortDescriptorFromJSON(
        VLUserDefaults::standardUserDefaults().stringForKey(
            VLItemCategoriesArrayController::SortDescriptorsKey));
    // Written without a line break, because the parent compares the whole output byte for byte. A
    // descending order by name gives "name 0".
    std::printf("%s %d", qPrintable(descriptor.key), int(descriptor.ascending));
    return 0;
}
// Registers the function under the name that the sort order test passes after --child.
VL_TEST_CHILD(printItemCategoriesOrder, printItemCategoriesOrder);

// Counts the notifications of the name that the feed posts.
struct NotificationCount
{
    // A null sender counts the notification whoever posts it. The callback captures this object,
    // so a counter has to stay where it was constructed.
    NotificationCount(const QString &name, const void *sender)
        : token(VLNotificationCenter::defaultCenter().addObserver(
              name, sender, [this](const VLNotification &n) { objects << n.object; }))
    {
    }
    ~NotificationCount() { VLNotificationCenter::defaultCenter().removeObserver(token); }
    quint64 token;
    // Bare addresses, kept for comparison only; nothing here dereferences them.
    QList<const void *> objects;
};

class VLItemCategoriesTests : public VLItemEditorTestFixture
{
protected:
    // Three items make five uses of three categories: News with a domain in one and three, Sport
    // in one and two, and a name full of escaped characters in two. Tests rely on this order and
    // on the count of 3.
    static inline const QByteArray CategorisedFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Tags &amp; more</title><link>https://example.com/</link>
<description>Episodes</description>
<item><title>One</title><guid>one</guid><category domain="https://tags.example/">News</category><category>Sport</category></item>
<item><title>Two</title><guid>two</guid><category>Sport</category><category>a &lt;b&gt; &amp; "c"</category></item>
<item><title>Three</title><guid>three</guid><category domain="https://tags.example/">News</category></item>
</channel></rss>
)";

    void SetUp() override
    {
        VLItemEditorTestFixture::SetUp();
        m_feed = placedFeed(*m_shows, QStringLiteral("tags.xml"), CategorisedFeed);
        // An order stored by an earlier test would sort the table; without one it keeps the feed's
        // order.
        VLUserDefaults::standardUserDefaults().removeObjectForKey(
            VLItemCategoriesArrayController::SortDescriptorsKey);
    }

    // Uses EXPECT_TRUE because ASSERT_TRUE can only stand in a function that returns void.
    VLItemCategoriesController *openWindow()
    {
        VLItemCategoriesController *window = editManager().categoryEditorForFeed(m_feed);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }

    // Reads the table's own model, so the names come in the order on screen, with sorting applied.
    static QStringList names(const VLItemCategoriesController &window)
    {
        QStringList shown;
        const QAbstractItemModel *model = window.categoriesTable()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->index(row, 0).data().toString();
        return shown;
    }

    std::shared_ptr<VLCategory> category(const QString &name) const
    {
        return m_feed->itemCategoryWithName(name);
    }

    // Replaces the selection. Rows are added from top to bottom whatever the order of the given
    // names, and a name that is not in the table is passed over silently.
    static void selectNames(VLItemCategoriesController &window, const QStringList &selected)
    {
        VLTableView *table = window.categoriesTable();
        table->selectionModel()->clearSelection();
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            if (selected.contains(table->model()->index(row, 0).data().toString()))
                table->selectionModel()->select(table->model()->index(row, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
};

} // namespace

TEST_F(VLItemCategoriesTests, showsTheListWithTheFirstRowSelectedAndNamesAsPlainText)
{
    VLItemCategoriesController *window = openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Item Categories - Tags & more"));
    // The order in which the categories first appear in the feed, each listed once, with the XML
    // escapes decoded to plain characters.
    EXPECT_EQ(names(*window), (QStringList{"News", "Sport", "a <b> & \"c\""}));
    EXPECT_EQ(window->categoriesArrayController()->selectedObject(), category(QStringLiteral("News")));
    EXPECT_EQ(window->nameField()->text(), QStringLiteral("News"));
    EXPECT_EQ(window->domainField()->text(), QStringLiteral("https://tags.example/"));
    EXPECT_EQ(window->nameField()->autoCompleteKey(), QStringLiteral("name"));
    EXPECT_EQ(window->domainField()->autoCompleteKey(), QStringLiteral("domain"));
    EXPECT_EQ(window->undoManager(), VLLibraryManager::undoManager());
}

TEST_F(VLItemCategoriesTests, completesDomainsWithTheFeedsLink)
{
    VLItemCategoriesController *window = openWindow();
    // News gives its domain once although two items use it, the categories without a domain add
    // nothing, and the feed's own link comes last.
    EXPECT_EQ(window->completionsForField(window->domainField()),
              (QStringList{"https://tags.example/", "https://example.com/"}));
    EXPECT_EQ(window->completionsForField(window->nameField()),
              (QStringList{"News", "Sport", "a <b> & \"c\""}));
    // Both values are asked of the same open window, so the setting has to be read at the time of
    // the call.
    for (bool on : {true, false}) {
        VLUserDefaults::standardUserDefaults().setObject(on, QStringLiteral("VLAutoCompleteFields"));
        EXPECT_EQ(window->fieldShouldAutoComplete(window->nameField()), on);
    }
}

TEST_F(VLItemCategoriesTests, anEmptyAddedRowGoesOnClose)
{
    VLItemCategoriesController *window = openWindow();
    QPointer<VLItemCategoriesController> watched(window);
    window->categoriesArrayController()->add();
    EXPECT_EQ(m_feed->countOfItemCategories(), 4);
    // The focus reaches the name field only once the event loop has run, hence the wait.
    EXPECT_TRUE(VLTest::waitUntil([&] { return window->nameField()->hasFocus(); }));
    EXPECT_TRUE(window->close());
    EXPECT_EQ(m_feed->countOfItemCategories(), 3);
    EXPECT_TRUE(editManager().categoryEditors().isEmpty());
}

TEST_F(VLItemCategoriesTests, aDomainWithoutANameKeepsTheWindowOpen)
{
    VLItemCategoriesController *window = openWindow();
    // The sender is matched as a void pointer, which no longer converts between base classes. The
    // cast picks the address of the QWidget part.
    NotificationCount cancels(VLWindowDidCancelCloseNotification, static_cast<QWidget *>(window));
    window->categoriesArrayController()->add();
    // A domain alone already makes the row more than an empty one, so closing may not drop it
    // silently as it does an untouched row.
    window->domainField()->setText(QStringLiteral("https://elsewhere.example/"));

    EXPECT_FALSE(window->close());
    ASSERT_EQ(sheets.asked.size(), 1);
    EXPECT_EQ(sheets.asked.first().messageText, QStringLiteral("Category has no name."));
    EXPECT_EQ(sheets.asked.first().informativeText,
              QStringLiteral("Enter a name for the category and try again."));
    EXPECT_EQ(cancels.objects.size(), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(editManager().categoryEditors(), QList{window});
    // The refused close leaves the unfinished category in the feed: three from the file and the
    // added one.
    EXPECT_EQ(m_feed->countOfItemCategories(), 4);
    sheets.answer(0);

    // With the question answered, a name is all that was lacking, and the second close goes
    // through.
    window->nameField()->setText(QStringLiteral("Elsewhere"));
    EXPECT_TRUE(window->close());
    EXPECT_EQ(category(QStringLiteral("Elsewhere"))->domain(), QStringLiteral("https://elsewhere.example/"));
}

TEST_F(VLItemCategoriesTests, removingAsksWithTheTextsForOneOrSeveral)
{
    VLItemCategoriesController *window = openWindow();
    // One selected row and several differ in both texts, so each wording has its own case.
    const struct
    {
        QStringList selected;
        const char *message;
        const char *information;
    } cases[] = {
        {{"Sport"},
         "Are you sure you want to remove this category?",
         "Any items that use this category will have it removed. This cannot be undone."},
        {{"Sport", "News"},
         "Are you sure you want to remove these categories?",
         "Any items that use these categories will have them removed. This cannot be undone."},
    };
    for (const auto &c : cases) {
        selectNames(*window, c.selected);
        QTest::keyClick(window->categoriesTable(), Qt::Key_Backspace);
        ASSERT_EQ(sheets.pending.size(), 1);
        EXPECT_EQ(sheets.pending.first().alert.messageText, QString::fromUtf8(c.message));
        EXPECT_EQ(sheets.pending.first().alert.informativeText, QString::fromUtf8(c.information));
        EXPECT_EQ(sheets.pending.first().alert.buttonTitles, (QStringList{"Remove", "Cancel"}));
        // Button 1 is Cancel. Nothing is removed, which also leaves all three categories in place
        // for the next case.
        sheets.answer(1);
        EXPECT_EQ(m_feed->countOfItemCategories(), 3);
    }
}

TEST_F(VLItemCategoriesTests, removeTakesTheCategoriesOffEveryItemAndSavesOnce)
{
    // The editor is open before the removal, so the item it holds has to lose its categories too,
    // not just the items in the feed.
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    // Holding both categories keeps them alive after the feed lets go of them, so they can still
    // be looked up and their addresses compared.
    const std::shared_ptr<VLCategory> news = category(QStringLiteral("News"));
    const std::shared_ptr<VLCategory> sport = category(QStringLiteral("Sport"));
    ASSERT_EQ(editor->item()->countOfCategories(), 2);
    VLItemCategoriesController *window = openWindow();
    // The items must lose the category by identity: it was loaded as News but is called Headlines
    // when it is removed.
    news->setName(QStringLiteral("Headlines"));
    VLLibraryManager::undoManager()->registerUndo([] {}); // something the removal makes impossible to undo
    ASSERT_TRUE(VLLibraryManager::undoManager()->canUndo());

    NotificationCount saves(VLFeedDidCheckValidationNotification, m_feed.get());
    NotificationCount removals(VLItemCategoryRemovedNotification, nullptr);
    selectNames(*window, {QStringLiteral("Headlines"), QStringLiteral("Sport")});
    window->categoriesArrayController()->remove();
    sheets.answer(0);

    // Item one goes from two categories to none, two keeps one of its two, and three loses its
    // only one, so none may hold more than one.
    for (const char *guid : {"one", "two", "three"})
        EXPECT_TRUE(feedItem(QString::fromLatin1(guid))->categories().size() <= 1) << guid;
    EXPECT_TRUE(m_feed->itemsWithCategory(news).isEmpty());
    EXPECT_TRUE(m_feed->itemsWithCategory(sport).isEmpty());
    EXPECT_EQ(feedItem(QStringLiteral("two"))->categories().value(0)->name(),
              QStringLiteral("a <b> & \"c\""));
    EXPECT_EQ(editor->item()->countOfCategories(), 0);
    EXPECT_EQ(names(*window), QStringList{QStringLiteral("a <b> & \"c\"")});
    // One notification for each removed category, with the category as its object, in the order of
    // the list.
    EXPECT_EQ(removals.objects, (QList<const void *>{news.get(), sport.get()}));
    // Two categories are removed from three items, yet the feed is checked and written a single
    // time.
    EXPECT_EQ(saves.objects.size(), 1);
    EXPECT_FALSE(VLLibraryManager::undoManager()->canUndo());

    // The file no longer names them.
    QFile file(m_feed->absoluteFilename());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_FALSE(written.contains("Sport"));
    EXPECT_FALSE(written.contains("News"));
}

TEST_F(VLItemCategoriesTests, aFailedSaveIsReportedOnceAndLeavesItemsAndListAgreeing)
{
    VLItemCategoriesController *window = openWindow();
    const std::shared_ptr<VLCategory> sport = category(QStringLiteral("Sport"));
    selectNames(*window, {QStringLiteral("Sport")});
    // The feed's folder gives way to a plain file: the feed file cannot be written.
    const QString folder = m_shows->absoluteFilename();
    // The folder is moved aside and a file takes its name, so the path to the feed file leads
    // through something that is not a folder.
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".away")));
    writeFile(folder, "not a folder");
    window->categoriesArrayController()->remove();
    sheets.answer(0);
    // Puts the real folder back before the assertions, so an early exit from the test does not
    // leave the fixture without it.
    QFile::remove(folder);
    ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".away"), folder));

    // Sport is used by two items, but the failure is reported once for the whole removal.
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.first().messageText, QStringLiteral("Couldn't save the feed \"Tags & more\""));
    // The failed save does not bring the category back: it stays off the items and out of the list
    // in memory.
    EXPECT_TRUE(m_feed->itemsWithCategory(sport).isEmpty());
    EXPECT_EQ(m_feed->itemCategoryWithName(QStringLiteral("Sport")), nullptr);
    // Whatever an item still holds must also be in the feed's list, otherwise the two would
    // disagree at the next save.
    for (const std::shared_ptr<VLFeedItem> &item : m_feed->items()) {
        for (const std::shared_ptr<VLCategory> &held : item->categories())
            EXPECT_TRUE(m_feed->itemCategories().contains(held)) << qPrintable(held->name());
    }
}

TEST_F(VLItemCategoriesTests, theSortOrderIsKeptForTheNextRun)
{
    VLItemCategoriesController *window = openWindow();
    // Setting the indicator on the header stands in for clicks on the column title; descending
    // puts Sport before News.
    window->categoriesTable()->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    EXPECT_EQ(names(*window), (QStringList{"Sport", "News", "a <b> & \"c\""}));
    EXPECT_TRUE(window->close());

    QProcess child;
    // A separate process shares nothing with this one but the stored defaults, so it sees just
    // what a later run would.
    child.start(VLTest::testProgramPath(),
                {QStringLiteral("--child"), QStringLiteral("printItemCategoriesOrder")});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.readAllStandardOutput(), QByteArray("name 0"));

    // A newly opened window has to apply the stored order by itself, with no one touching the
    // header.
    window = openWindow();
    EXPECT_EQ(names(*window), (QStringList{"Sport", "News", "a <b> & \"c\""}));
    window->close();
}

TEST_F(VLItemCategoriesTests, anUnreadableStoredOrderFallsBackToTheFeedsOrder)
{
    // Among these are a broken text, an array without entries, an entry that is not an object, a
    // key that is not accepted, and a descriptor outside an array. An empty key in the result
    // means that no sorting applies.
    for (const char *stored : {"", "{", "[]", "[1]", "[{\"key\":\"pubDate\"}]", "{\"key\":\"name\"}"}) {
        SCOPED_TRACE(stored);
        EXPECT_TRUE(VLItemCategoriesArrayController::sortDescriptorFromJSON(QString::fromLatin1(stored))
                        .key.isEmpty());
    }
    const auto read = VLItemCategoriesArrayController::sortDescriptorFromJSON(
        VLItemCategoriesArrayController::JSONFromSortDescriptor({QStringLiteral("domain"), false}));
    EXPECT_EQ(read.key, QStringLiteral("domain"));
    EXPECT_FALSE(read.ascending);
    // The exact text can be compared because QJsonObject keeps its keys sorted, which puts
    // "ascending" first.
    EXPECT_EQ(VLItemCategoriesArrayController::JSONFromSortDescriptor({QStringLiteral("name"), true}),
              QStringLiteral(R"([{"ascending":true,"caseInsensitive":true,"key":"name"}])"));

    // A text cut off in the middle must not keep the window from opening; the list simply stays in
    // the feed's order.
    VLUserDefaults::standardUserDefaults().setObject(QStringLiteral("[{\"key\":"),
                                                     VLItemCategoriesArrayController::SortDescriptorsKey);
    VLItemCategoriesController *window = openWindow();
    EXPECT_EQ(names(*window), (QStringList{"News", "Sport", "a <b> & \"c\""}));
}

// The Standard pane's channel categories table.
class VLCategoryArrayControllerTests : public VLItemCategoriesTests
{
protected:
    // The controller needs both the feed from the base fixture and the table, so it comes after
    // them. The table is made the active window because the tests depend on keyboard focus.
    void SetUp() override
    {
        VLItemCategoriesTests::SetUp();
        table.resize(300, 200);
        controller = std::make_unique<VLCategoryArrayController>(m_feed, &table);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
        QApplication::setActiveWindow(&table);
    }
    // The controller goes first, while the feed and the table it was given still exist.
    void TearDown() override
    {
        controller.reset();
        VLItemCategoriesTests::TearDown();
    }

    // Null while no editor is open in the current cell, which is how the tests tell that editing
    // has begun.
    QLineEdit *nameEditor() const
    {
        return qobject_cast<QLineEdit *>(table.indexWidget(table.currentIndex()));
    }

    VLTableView table;
    std::unique_ptr<VLCategoryArrayController> controller;
};

TEST_F(VLCategoryArrayControllerTests, addEditsTheNewNameAfterAMomentAndAnEmptyNameGoes)
{
    controller->add();
    EXPECT_EQ(m_feed->countOfCategories(), 1);
    // The row is there at once but its editor is not: it opens a little later, so the test has to
    // wait before typing.
    EXPECT_EQ(nameEditor(), nullptr);
    ASSERT_TRUE(VLTest::waitUntil([&] { return nameEditor() != nullptr; }));
    EXPECT_EQ(table.currentIndex().column(), 0);
    EXPECT_EQ(VLLibraryManager::undoManager()->undoActionName(), QStringLiteral("Add Category"));

    // Committing with nothing typed takes the new row out again.
    EXPECT_TRUE(controller->commitEditing());
    EXPECT_EQ(m_feed->countOfCategories(), 0);

    // A typed name stays; Enter edits it again with its text selected, Delete removes it.
    controller->add();
    ASSERT_TRUE(VLTest::waitUntil([&] { return nameEditor() != nullptr; }));
    nameEditor()->setText(QStringLiteral("Technology"));
    EXPECT_TRUE(controller->commitEditing());
    ASSERT_EQ(m_feed->countOfCategories(), 1);
    EXPECT_EQ(m_feed->categories().first()->name(), QStringLiteral("Technology"));
    QTest::keyClick(&table, Qt::Key_Return);
    ASSERT_TRUE(VLTest::waitUntil([&] { return nameEditor() != nullptr; }));
    EXPECT_EQ(nameEditor()->selectedText(), QStringLiteral("Technology"));
    // Closes the editor first, so that the Delete key reaches the table and removes the row
    // instead of text in the name.
    table.commitEditingCell();
    QTest::keyClick(&table, Qt::Key_Delete);
    // This table removes at once, without the question that the item categories window asks, and
    // the removal can be undone.
    EXPECT_EQ(m_feed->countOfCategories(), 0);
    EXPECT_EQ(VLLibraryManager::undoManager()->undoActionName(), QStringLiteral("Remove Category"));
}

TEST_F(VLCategoryArrayControllerTests, theErrorCellShowsForACategoryWithErrorsAndExplainsOnClick)
{
    // A domain without a name gives the first category its error; the second, with a name and no
    // domain, is valid.
    m_feed->addCategory(VLCategory::categoryWithName(QString(), QStringLiteral("https://only.example/")));
    m_feed->addCategory(VLCategory::categoryWithName(QStringLiteral("Fine"), QString()));
    // The errors for the rows come from the feed's validation, so it runs after the categories are
    // added.
    m_feed->validate();
    ASSERT_FALSE(controller->errorsForRow(0).isEmpty());
    EXPECT_TRUE(controller->errorsForRow(1).isEmpty());

    const int errorColumn = controller->categoriesModel()->columnForKey(QStringLiteral("error"));
    // The row without errors is clicked first. The panel is shared, so after the other click it
    // would already be visible and prove nothing.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                      table.visualRect(table.model()->index(1, errorColumn)).center());
    EXPECT_FALSE(VLErrorMessagePopupPanel::sharedPanel().window()->isVisible());
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                      table.visualRect(table.model()->index(0, errorColumn)).center());
    EXPECT_TRUE(
        VLTest::waitUntil([] { return VLErrorMessagePopupPanel::sharedPanel().window()->isVisible(); }));
    // Errors are nested by key: the channel's errors hold those for "categories", which hold a
    // list under each category's identifier. The panel has to show the first one of the clicked
    // row.
    EXPECT_EQ(VLErrorMessagePopupPanel::sharedPanel().error().localizedDescription(),
              VLValidation::errorsForKey(
                  VLValidation::errorsForKey(m_feed->channelErrors(), QStringLiteral("categories")),
                  m_feed->categories().first()->identifier())
                  .first()
                  .value<VLError>()
                  .localizedDescription());
}
