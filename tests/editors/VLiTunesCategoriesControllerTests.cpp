/*
 * Exercises the controller that edits a feed's podcast categories, through its commands, menu,
 * outline and undo. Each test starts from the same parsed channel, Arts(Books,Design) then
 * History, and the indexes and expected strings count from that order. An editing test selects a
 * category, runs a command, ends the event and then compares the stored categories, written out as
 * flat text, along with the selection, button states or undo name. Ending the event closes the
 * undo group, so it comes before a check of the undo name and before an undo.
 */
#include "../model/VLLibraryTestFixture.h"

#include "controls/VLActionButton.h"
#include "editors/VLiTunesCategoriesController.h"
#include "editors/VLiTunesCategoriesModel.h"
#include "feedxml/VLiTunesCategory.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "platform/VLUndoManager.h"

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

// One category with subcategories and one without, so both kinds of menu item and both levels of
// the outline are covered. Arts is at index 0 and History at 1; reordering them breaks the
// expected rows and strings below.
const QByteArray PodcastChannel = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:itunes="http://www.itunes.com/dtds/podcast-1.0.dtd"><channel><title>Show</title>
<link>https://example.com/</link><description>Episodes</description>
<itunes:category text="Arts"><itunes:category text="Books"/><itunes:category text="Design"/></itunes:category>
<itunes:category text="History"/>
</channel></rss>
)";

} // namespace

class VLiTunesCategoriesControllerTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        m_library = installNewLibrary(true);
        m_feed = placedFeed(*makeFolder(*m_library, QStringLiteral("Shows")), QStringLiteral("show.xml"),
                            PodcastChannel);
        m_feed->setUseiTunesExtension(true);
        // Drops what the set-up itself registered, so undo() and undoActionName() in a test meet
        // only that test's changes.
        undoManager().removeAllActions();
        m_controller = std::make_unique<VLiTunesCategoriesController>();
        // Attached before the attributes are set, so the model's signals during that first load
        // are checked as well. In Fatal mode an inconsistent model ends the run at once instead of
        // logging a warning.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_controller->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        m_controller->setITunesAttributes(m_feed->iTunesAttributes());
    }

    void TearDown() override
    {
        // The tester watches the controller's model, so it goes first; the controller goes before
        // the base fixture cleans up.
        m_tester.reset();
        m_controller.reset();
        VLLibraryTestFixture::TearDown();
    }

    // Dereferences without a check, so it is usable only once SetUp() has placed the feed.
    VLiTunesChannelAttributes &attributes() const { return *m_feed->iTunesAttributes(); }

    // The chosen categories as "Arts(Books,Design) History".
    QString chosen() const
    {
        QStringList parts;
        for (const auto &category : attributes().categories()) {
            QStringList subcategories;
            for (const auto &subcategory : category->subcategories())
                subcategories.append(subcategory->text());
            parts.append(subcategories.isEmpty() ? category->text()
                                                 : category->text() + u'(' + subcategories.join(u',') + u')');
        }
        // A space also occurs inside names such as "Fashion & Beauty", so cutting the result at
        // spaces yields a whole category only where its names have none.
        return parts.join(u' ');
    }

    // Searches the list VLiTunesCategory offers, not the feed, so it also finds Technology, which
    // the feed lacks at first.
    static std::shared_ptr<VLiTunesCategory> listCategory(const QString &text)
    {
        return VLiTunesCategory::categoryWithText(text);
    }

    // Null when the category has no subcategory of that name. The category itself must be in the
    // list, as the lookup is dereferenced at once.
    static std::shared_ptr<VLiTunesCategory> listSubcategory(const QString &categoryText, const QString &text)
    {
        for (const auto &subcategory :
             VLiTunesCategory::subcategoriesForCategory(*listCategory(categoryText))) {
            if (subcategory->text() == text)
                return subcategory;
        }
        return {};
    }

    // Works on the feed's own objects, since the model finds an index by category pointer; the
    // names must therefore be chosen already. A failed ASSERT_TRUE returns from this helper only,
    // and the calling test goes on.
    void select(const QString &categoryText, const QString &subcategoryText = {})
    {
        auto category = attributes().categoryWithText(categoryText);
        if (!subcategoryText.isEmpty())
            category = category->subcategoryWithText(subcategoryText);
        const QModelIndex index = m_controller->model()->indexForCategory(category.get());
        ASSERT_TRUE(index.isValid());
        m_controller->outlineView()->selectionModel()->setCurrentIndex(index,
                                                                       QItemSelectionModel::ClearAndSelect);
    }

    // Ends the event, and with it the undo group of the changes made in it.
    static void endEvent() { QCoreApplication::processEvents(); }

    // Gives an empty string when nothing is selected, so a comparison fails instead of
    // dereferencing null.
    QString selectedText() const
    {
        const auto selected = m_controller->selectedCategory();
        return selected ? selected->text() : QString();
    }

    // Members are destroyed in reverse order, so this sequence also drops the tester before the
    // controller, and the controller before the feed and library.
    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFeed> m_feed;
    std::unique_ptr<VLiTunesCategoriesController> m_controller;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(VLiTunesCategoriesControllerTest, OutlineShowsTheChosenTreeExpanded)
{
    VLiTunesCategoriesModel *model = m_controller->model();
    ASSERT_EQ(model->rowCount(), 2);
    const QModelIndex arts = model->index(0, 0);
    EXPECT_EQ(model->rowCount(arts), 2);
    EXPECT_EQ(model->index(1, 0, arts).data().toString(), QStringLiteral("Design"));
    // The test expands nothing itself, so loading the attributes must have done it.
    EXPECT_TRUE(m_controller->outlineView()->isExpanded(arts));
    EXPECT_EQ(m_controller->categoryMenu()->title(), QStringLiteral("Podcast Categories"));
    EXPECT_EQ(m_controller->addCategoryButton()->menu(), m_controller->categoryMenu());
}

TEST_F(VLiTunesCategoriesControllerTest, AddingCategoriesAndSubcategories)
{
    select(QStringLiteral("Arts"));
    // Arts is selected at index 0, so Technology goes in at 1, ahead of History.
    m_controller->addCategory(listCategory(QStringLiteral("Technology")));
    endEvent();
    EXPECT_EQ(chosen(), QStringLiteral("Arts(Books,Design) Technology History"));
    EXPECT_EQ(selectedText(), QStringLiteral("Technology"));
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Add Category"));

    // A category the feed has already is only selected.
    m_controller->addCategory(listCategory(QStringLiteral("History")));
    endEvent();
    EXPECT_EQ(chosen(), QStringLiteral("Arts(Books,Design) Technology History"));
    EXPECT_EQ(selectedText(), QStringLiteral("History"));

    // A subcategory of a missing category adds both, right after the selection, the subcategory selected.
    m_controller->addSubcategory(listSubcategory(QStringLiteral("Comedy"), QStringLiteral("Improv")));
    endEvent();
    // History, at index 2, was still selected from the previous call, so Comedy goes in at 3.
    EXPECT_EQ(chosen(), QStringLiteral("Arts(Books,Design) Technology History Comedy(Improv)"));
    EXPECT_EQ(selectedText(), QStringLiteral("Improv"));

    // Under a selected subcategory of that category the new one goes right after it.
    select(QStringLiteral("Arts"), QStringLiteral("Books"));
    // Books is at index 0 among its siblings, which puts Food at 1 and moves Design to 2.
    m_controller->addSubcategory(listSubcategory(QStringLiteral("Arts"), QStringLiteral("Food")));
    endEvent();
    // Takes the text up to the first space, which is the Arts group alone.
    EXPECT_EQ(chosen().section(u' ', 0, 0), QStringLiteral("Arts(Books,Food,Design)"));
    // With the category itself selected, at the end of its subcategories.
    select(QStringLiteral("Arts"));
    m_controller->addSubcategory(listSubcategory(QStringLiteral("Arts"), QStringLiteral("Fashion & Beauty")));
    endEvent();
    // Compares a prefix because the new name contains spaces, which would cut a section() short.
    EXPECT_TRUE(chosen().startsWith(QStringLiteral("Arts(Books,Food,Design,Fashion & Beauty) ")))
        << chosen().toStdString();

    // Undo reloads the outline.
    undoManager().undo();
    // Arts had four subcategories; undoing the last event leaves three. The count is read from the
    // model, so it proves that the outline followed the feed.
    EXPECT_EQ(m_controller->model()->rowCount(m_controller->model()->index(0, 0)), 3);
}

TEST_F(VLiTunesCategoriesControllerTest, InsertionPointAndMenuValidation)
{
    VLiTunesChannelAttributes &channel = attributes();
    // With no selection a new category goes to the front.
    EXPECT_EQ(VLiTunesCategoriesController::insertionIndex(channel, nullptr), 0);
    EXPECT_EQ(VLiTunesCategoriesController::insertionIndex(channel, channel.categories().at(1).get()), 2);
    // The result is a top-level index even for a subcategory: Design sits in Arts at 0, so the
    // answer is 1, right after Arts, and not 2, the place after Design in its own list.
    EXPECT_EQ(VLiTunesCategoriesController::insertionIndex(
                  channel, channel.categories().at(0)->subcategories().at(1).get()),
              1);

    // Without subcategories: disabled once chosen. With them: enabled until all are chosen.
    EXPECT_FALSE(
        VLiTunesCategoriesController::canAddCategory(channel, *listCategory(QStringLiteral("History"))));
    EXPECT_TRUE(
        VLiTunesCategoriesController::canAddCategory(channel, *listCategory(QStringLiteral("Technology"))));
    EXPECT_TRUE(VLiTunesCategoriesController::canAddCategory(channel, *listCategory(QStringLiteral("Arts"))));
    EXPECT_FALSE(VLiTunesCategoriesController::canAddSubcategory(
        channel, *listSubcategory(QStringLiteral("Arts"), QStringLiteral("Books"))));
    EXPECT_TRUE(VLiTunesCategoriesController::canAddSubcategory(
        channel, *listSubcategory(QStringLiteral("Arts"), QStringLiteral("Food"))));

    const auto comedy = listCategory(QStringLiteral("Comedy"));
    // The check comes before the add, so Comedy must stay available down to its last missing
    // subcategory. The first pass also adds Comedy itself.
    for (const auto &subcategory : VLiTunesCategory::subcategoriesForCategory(*comedy)) {
        EXPECT_TRUE(VLiTunesCategoriesController::canAddCategory(channel, *comedy));
        m_controller->addSubcategory(subcategory);
        endEvent();
    }
    EXPECT_FALSE(VLiTunesCategoriesController::canAddCategory(channel, *comedy));

    // The menu shows the same: its items are plain text, "&" no mnemonic.
    m_controller->validateMenuItems();
    QAction *comedyItem = nullptr;
    QAction *historyItem = nullptr;
    QAction *healthItem = nullptr;
    // Items are found by their displayed text, in which a literal ampersand is written "&&".
    for (QAction *action : m_controller->categoryMenu()->actions()) {
        if (action->text() == QStringLiteral("Comedy"))
            comedyItem = action;
        else if (action->text() == QStringLiteral("History"))
            historyItem = action;
        else if (action->text() == QStringLiteral("Health && Fitness"))
            healthItem = action;
    }
    // Stops here if an item was not found, as the pointers are dereferenced below.
    ASSERT_TRUE(comedyItem && historyItem && healthItem);
    EXPECT_FALSE(comedyItem->isEnabled());
    // A used-up category keeps its submenu; it is disabled, not turned into a plain item.
    EXPECT_NE(comedyItem->menu(), nullptr);
    EXPECT_FALSE(historyItem->isEnabled());
    EXPECT_TRUE(healthItem->isEnabled());
}

TEST_F(VLiTunesCategoriesControllerTest, RemovingAndMoving)
{
    select(QStringLiteral("Arts"));
    // Arts is the first of two categories, so it can only move down; after the move it is the last
    // and can only move up.
    EXPECT_FALSE(m_controller->canMoveCategoryUp());
    EXPECT_FALSE(m_controller->moveUpButton()->isEnabled());
    EXPECT_TRUE(m_controller->canMoveCategoryDown());
    m_controller->moveCategoryDown();
    endEvent();
    EXPECT_EQ(chosen(), QStringLiteral("History Arts(Books,Design)"));
    EXPECT_EQ(selectedText(), QStringLiteral("Arts"));
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Move Category Down"));
    EXPECT_FALSE(m_controller->canMoveCategoryDown());

    // A subcategory moves among its siblings: Design goes from 1 to 0 inside Arts, and the top
    // level stays as it was.
    select(QStringLiteral("Arts"), QStringLiteral("Design"));
    m_controller->moveCategoryUp();
    endEvent();
    EXPECT_EQ(chosen(), QStringLiteral("History Arts(Design,Books)"));
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Move Category Up"));

    // The last subcategory takes its category with it.
    m_controller->removeCategory();
    endEvent();
    // Design was still selected after its move, so it is the one removed. Nothing is left to
    // remove until select() picks another category.
    EXPECT_EQ(chosen(), QStringLiteral("History Arts(Books)"));
    EXPECT_FALSE(m_controller->canRemoveCategory());
    EXPECT_FALSE(m_controller->removeButton()->isEnabled());
    // The Delete key removes the selection too.
    select(QStringLiteral("Arts"), QStringLiteral("Books"));
    QTest::keyClick(m_controller->outlineView(), Qt::Key_Delete);
    endEvent();
    EXPECT_EQ(chosen(), QStringLiteral("History"));
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Remove Category"));
    undoManager().undo();
    // Books and Arts went in one event, so a single undo brings both back.
    EXPECT_EQ(chosen(), QStringLiteral("History Arts(Books)"));
    EXPECT_EQ(m_controller->model()->rowCount(), 2);
}

TEST_F(VLiTunesCategoriesControllerTest, DragsStayInTheirOwnList)
{
    VLiTunesCategoriesModel *model = m_controller->model();
    const QModelIndex arts = model->index(0, 0);
    const QModelIndex history = model->index(1, 0);
    const QModelIndex books = model->index(0, 0, arts);

    // mimeData() hands over a new object, which the caller must delete.
    std::unique_ptr<QMimeData> dragged(model->mimeData({books}));
    ASSERT_TRUE(dragged);
    EXPECT_TRUE(dragged->hasFormat(QStringLiteral("VLiTunesCategoryPboardType")));
    EXPECT_EQ(dragged->text(), QStringLiteral("Books"));
    // Onto another category, or to the top level: refused.
    EXPECT_FALSE(model->canDropMimeData(dragged.get(), Qt::MoveAction, 0, 0, history));
    EXPECT_FALSE(model->canDropMimeData(dragged.get(), Qt::MoveAction, 0, 0, {}));
    // Text from elsewhere: refused.
    QMimeData plainText;
    plainText.setText(QStringLiteral("Books"));
    // The text names a real subcategory of the target, so the refusal rests on where the data
    // comes from, not on what it says.
    EXPECT_FALSE(model->canDropMimeData(&plainText, Qt::MoveAction, 0, 0, arts));
    // Within its list, to the end.
    ASSERT_TRUE(model->dropMimeData(dragged.get(), Qt::MoveAction, 2, 0, arts));
    // The drop row counts the list before the move: 2 is the gap after Design, and once Books has
    // left row 0 it ends up at 1.
    EXPECT_EQ(chosen(), QStringLiteral("Arts(Design,Books) History"));
    // The model remembers the dragged category between mimeData() and the drop, which must clear
    // it.
    EXPECT_EQ(model->draggedCategory(), nullptr);

    // A category into a category: refused; to the end of the top level: accepted.
    std::unique_ptr<QMimeData> draggedArts(model->mimeData({model->index(0, 0)}));
    // The indexes are fetched from the model again, as those taken before the drop need not hold
    // after the rows moved.
    EXPECT_FALSE(model->canDropMimeData(draggedArts.get(), Qt::MoveAction, 0, 0, model->index(1, 0)));
    ASSERT_TRUE(model->dropMimeData(draggedArts.get(), Qt::MoveAction, 2, 0, {}));
    EXPECT_EQ(chosen(), QStringLiteral("History Arts(Design,Books)"));
}

TEST_F(VLiTunesCategoriesControllerTest, UnknownStoredCategoryShowsItsText)
{
    // Built by hand, so its text need not match an entry of the category list.
    auto unknown = std::make_shared<VLiTunesCategory>();
    unknown->setText(QStringLiteral("Retired & Gone"));
    attributes().insertObjectInCategoriesAtIndex(unknown, 0);
    // The insertion went straight to the attributes, past the controller, so the outline is
    // reloaded explicitly.
    m_controller->reloadData();
    // The outline shows the stored text with a single "&", unlike the menu, where it is doubled.
    EXPECT_EQ(m_controller->model()->index(0, 0).data().toString(), QStringLiteral("Retired & Gone"));
    EXPECT_FALSE(unknown->canHaveSubcategories());
}
