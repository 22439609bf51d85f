/*
 * Builds stacks of collapsible sections and checks their layout, painting, toggling, stored state
 * and the search terms read from their contents. The fixture feeds sections to the stack through a
 * list data source, and a test that changes the list calls reloadItems before it looks at the
 * result. A toggle changes detailVisible at once while the geometry follows in an animation, so
 * tests wait for its end before they measure. Expected section heights come from one sum, a
 * 32-pixel header plus the height of the detail. Stored state lives in the shared user defaults,
 * which the fixture clears before each of its tests.
 */
#include "controls/VLDisclosureButton.h"
#include "controls/VLDisclosureItemView.h"
#include "controls/VLDisclosureItemViewExtensions.h"
#include "controls/VLDisclosureView.h"
#include "controls/VLDisclosureViewDataSource.h"
#include "controls/VLTextField.h"
#include "platform/VLColorExtensions.h"
#include "platform/VLUserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class VLListDataSource : public VLDisclosureViewDataSource
{
public:
    QList<VLDisclosureItemView *> visibleItemViewsForDisclosureView(VLDisclosureView *) override { return sections; }
    // Plain pointers that own nothing: a section belongs to its parent widget. A test may
    // therefore reorder this list, repeat a section or put null in it without deleting anything.
    QList<VLDisclosureItemView *> sections;
};

// The title doubles as the identifier, and the identifier is the key under which the section's
// expanded state is stored. Sections in one stack thus need different names. The finished section
// is 32 + detailHeight pixels high when expanded.
VLDisclosureItemView *makeSection(const QString &identifier, int detailHeight, QWidget *parent = nullptr)
{
    auto *section = new VLDisclosureItemView(parent);
    section->setTitle(identifier);
    section->setIdentifier(identifier);
    auto *detail = new QWidget;
    detail->resize(300, detailHeight);
    section->setDetailView(detail);
    return section;
}

// The search terms of a section with the title over the detail, which the section takes and deletes.
QStringList termsOfSection(const QString &title, QWidget *detail)
{
    VLDisclosureItemView section;
    section.setTitle(title);
    section.setDetailView(detail);
    return section.searchableTerms();
}

// A stack in a 300 × 400 scroll area, shown, with sections of the given detail heights named A, B, C...
class VLDisclosureViewTest : public testing::Test
{
protected:
    // The defaults outlive a single test, so a collapsed state stored by one test would otherwise
    // change the starting layout of the next. Tests that store state use the autosave name "Test",
    // which gives exactly this key.
    void SetUp() override { VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("VLDisclosureView Test")); }

    void makeStack(const QList<int> &detailHeights, const QString &autosaveName = QString())
    {
        scrollArea.resize(300, 400);
        scrollArea.setFrameShape(QFrame::NoFrame);
        scrollArea.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        stack = new VLDisclosureView;
        // Set before reloadItems below, because loading the sections is when their remembered
        // state is applied.
        stack->setAutosaveName(autosaveName);
        // The scroll area takes ownership of the stack, and the stack is the parent of the
        // sections, so all of them go when the fixture's scroll area is destroyed.
        scrollArea.setWidget(stack);
        char name = 'A';
        for (const int height : detailHeights)
            dataSource.sections.append(makeSection(QString(QLatin1Char(name++)), height, stack));
        stack->setDataSource(&dataSource);
        scrollArea.show();
        stack->reloadItems();
    }

    VLDisclosureItemView *section(int index) const { return dataSource.sections.at(index); }

    void waitForAnimation() const
    {
        // Keeps the event loop running so that the animation can advance, for two seconds at most.
        // A failed ASSERT leaves only this helper, so after a timeout the calling test is marked
        // failed but still runs on.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !stack->isAnimating(); }, 2000));
    }

    QScrollArea scrollArea;
    VLDisclosureView *stack = nullptr;
    VLListDataSource dataSource;
};

// Builds the key from the prefix and the autosave name. If nothing is stored, the null variant
// converts to an empty map, so a comparison with expected entries fails plainly.
QVariantMap storedState(const QString &autosaveName)
{
    return VLUserDefaults::standardUserDefaults().objectForKey(QStringLiteral("VLDisclosureView ") + autosaveName).toMap();
}

} // namespace

TEST_F(VLDisclosureViewTest, SectionHeaderGeometry)
{
    makeStack({100});
    VLDisclosureItemView *sectionA = section(0);
    // 32 pixels of header and 100 of detail.
    EXPECT_EQ(sectionA->height(), 132);
    EXPECT_EQ(sectionA->triangleRect(), QRect(5, 10, 13, 13));
    EXPECT_EQ(sectionA->disclosureButton()->geometry(), sectionA->triangleRect());
    EXPECT_EQ(sectionA->detailView()->mapTo(sectionA, QPoint(0, 0)), QPoint(0, 32));
    EXPECT_EQ(sectionA->detailView()->width(), 300);

    // A title far too long for the header forces the limit on its width: it starts at 21 and may
    // take 276 of the 300 pixels, which leaves 3 free at the right edge.
    sectionA->setTitle(QString(200, QLatin1Char('W')));
    const QRect title = sectionA->titleRect();
    EXPECT_EQ(title.x(), 21);
    EXPECT_EQ(title.width(), 300 - 24);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. The gap under the
    // title must equal half the free height, which means the title is centred in the 32-pixel
    // header.
    EXPECT_EQ(32 - title.bottom() - 1, (32 - title.height()) / 2);
    EXPECT_EQ(sectionA->accessibleName(), sectionA->title());
    EXPECT_EQ(sectionA->disclosureButton()->accessibleName(), sectionA->title());
}

TEST_F(VLDisclosureViewTest, NoSectionsLeaveTheStretchyViewAndTheCentredPlaceholder)
{
    makeStack({});
    EXPECT_TRUE(stack->itemViews().isEmpty());
    // With no frame and no scroll bars the viewport is the full 300 × 400, and an empty stack
    // still has to fill it.
    EXPECT_EQ(stack->size(), QSize(300, 400));
    EXPECT_EQ(stack->stretchyView()->geometry(), QRect(0, 0, 300, 400));

    const QImage image = stack->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    // Grows to the bounding box of the pixels that differ from the top left corner. Only its
    // centre is compared, so the check depends on neither the wording nor the font of the
    // placeholder. The few pixels of tolerance allow for glyph shapes that are not symmetrical.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.center().x(), 150, 3);
    EXPECT_NEAR(ink.center().y(), 200, 4);
}

TEST_F(VLDisclosureViewTest, SectionsAlternateTheirBackgroundsAndOnlyTheLastHasNoLine)
{
    makeStack({40, 40, 40});
    stack->setLighterColor(QColor(250, 250, 250));
    stack->setDarkerColor(QColor(200, 200, 200));
    stack->reloadItems();
    EXPECT_EQ(section(0)->backgroundColor(), stack->lighterColor());
    EXPECT_EQ(section(1)->backgroundColor(), stack->darkerColor());
    EXPECT_EQ(section(2)->backgroundColor(), stack->lighterColor());
    EXPECT_TRUE(section(0)->drawBottomBorder());
    EXPECT_TRUE(section(1)->drawBottomBorder());
    EXPECT_FALSE(section(2)->drawBottomBorder());
    QWidget *viewport = scrollArea.viewport();
    // The area around the stack takes the darker colour as well.
    EXPECT_EQ(viewport->palette().color(viewport->backgroundRole()), stack->darkerColor());

    const QImage image = section(0)->grab().toImage();
    // The section is 72 pixels high, so this reads row 71, where the separator is drawn. Row 2 in
    // the next check lies above the title text and shows the plain background.
    EXPECT_EQ(image.pixel(150, section(0)->height() - 1), VLColorExtensions::separatorColor(section(0)->palette()).rgb());
    EXPECT_EQ(QColor(image.pixel(150, 2)), stack->lighterColor());
    const QImage last = section(2)->grab().toImage();
    // The last section has no separator, so its bottom row keeps the background colour.
    EXPECT_EQ(QColor(last.pixel(150, section(2)->height() - 1)), stack->lighterColor());
}

TEST_F(VLDisclosureViewTest, ShortStacksFillTheVisibleHeightAndTallOnesGrow)
{
    makeStack({40, 60});
    // The sections need 72 + 92 = 164 pixels, less than the visible 400. The stretchy view takes
    // the other 236, so the stack has no bare strip below its last section.
    EXPECT_EQ(stack->height(), 400);
    EXPECT_EQ(section(0)->geometry(), QRect(0, 0, 300, 72));
    EXPECT_EQ(section(1)->geometry(), QRect(0, 72, 300, 92));
    EXPECT_EQ(stack->stretchyView()->geometry(), QRect(0, 164, 300, 400 - 164));

    dataSource.sections.append(makeSection(QStringLiteral("C"), 300, stack));
    stack->reloadItems();
    // The third section brings the total to 496, above the visible 400. The stack now takes its
    // full height, nothing is left for the stretchy view, and the scroll range is 496 - 400 = 96.
    EXPECT_EQ(stack->height(), 164 + 332);
    EXPECT_EQ(section(2)->geometry(), QRect(0, 164, 300, 332));
    EXPECT_EQ(stack->stretchyView()->height(), 0);
    EXPECT_TRUE(VLDisclosureItemViewExtensions::canScrollDown(stack));
    EXPECT_FALSE(VLDisclosureItemViewExtensions::canScrollUp(stack));
    VLDisclosureItemViewExtensions::scrollDown(stack);
    // One page would pass the end: the scroll stops at the last page.
    EXPECT_EQ(scrollArea.verticalScrollBar()->value(), 96);
    EXPECT_FALSE(VLDisclosureItemViewExtensions::canScrollDown(stack));
    VLDisclosureItemViewExtensions::scrollUp(stack);
    EXPECT_EQ(scrollArea.verticalScrollBar()->value(), 0);
}

TEST_F(VLDisclosureViewTest, ADataSourceRepeatingOrDroppingSectionsIsTakenAsItCan)
{
    makeStack({40, 40});
    VLDisclosureItemView *sectionA = section(0);
    VLDisclosureItemView *sectionB = section(1);
    // Null is skipped and a repeated section keeps its first place, so the list comes down to B,
    // A. Their positions follow the new order: B at 0 and A below it at 72.
    dataSource.sections = {sectionB, nullptr, sectionA, sectionB};
    stack->reloadItems();
    EXPECT_EQ(stack->itemViews(), (QList<VLDisclosureItemView *>{sectionB, sectionA}));
    EXPECT_EQ(sectionB->y(), 0);
    EXPECT_EQ(sectionA->y(), 72);

    // A section missing from the new list is hidden, not deleted, and no longer counts in
    // bestHeight, which drops to the 72 pixels of A.
    dataSource.sections = {sectionA};
    stack->reloadItems();
    EXPECT_EQ(stack->itemViews(), QList<VLDisclosureItemView *>{sectionA});
    EXPECT_TRUE(sectionB->isHidden());
    EXPECT_EQ(stack->bestHeight(), 72);
}

TEST_F(VLDisclosureViewTest, ARememberedCollapsedSectionLoadsCollapsedAndAToggleIsStoredAtOnce)
{
    // The stored map goes from identifier to expanded, so false means collapsed. It has to be in
    // place before makeStack, which loads the sections.
    VLUserDefaults::standardUserDefaults().setObject(QVariantMap{{QStringLiteral("A"), false}},
                                                     QStringLiteral("VLDisclosureView Test"));
    makeStack({100, 50}, QStringLiteral("Test"));
    EXPECT_FALSE(stack->isAnimating());
    EXPECT_FALSE(section(0)->detailVisible());
    EXPECT_FALSE(section(0)->disclosureButton()->isChecked());
    EXPECT_EQ(section(0)->height(), 32);
    EXPECT_TRUE(section(0)->detailView()->isHidden());
    EXPECT_EQ(section(1)->y(), 32);
    // The best height counts A at its expanded 132 although it is now 32 high: 132 + 82 = 214.
    EXPECT_EQ(stack->bestHeight(), 132 + 82);

    section(0)->disclosureButton()->click();
    EXPECT_TRUE(stack->isAnimating());
    // Read while the animation is still running, so the state must be written when the toggle
    // starts. B has not been toggled and has no entry yet.
    EXPECT_EQ(storedState(QStringLiteral("Test")), (QVariantMap{{QStringLiteral("A"), true}}));
    waitForAnimation();
    EXPECT_EQ(section(0)->geometry(), QRect(0, 0, 300, 132));
    EXPECT_EQ(section(1)->geometry(), QRect(0, 132, 300, 82));
    EXPECT_EQ(stack->stretchyView()->geometry(), QRect(0, 214, 300, 400 - 214));
    EXPECT_FALSE(section(0)->detailView()->isHidden());

    section(1)->toggleDetailView();
    waitForAnimation();
    EXPECT_EQ(section(1)->height(), 32);
    EXPECT_TRUE(section(1)->detailView()->isHidden());
    EXPECT_EQ(storedState(QStringLiteral("Test")),
              (QVariantMap{{QStringLiteral("A"), true}, {QStringLiteral("B"), false}}));
}

TEST_F(VLDisclosureViewTest, AToggleDuringAnAnimationIsRefused)
{
    makeStack({100, 50}, QStringLiteral("Test"));
    section(0)->disclosureButton()->click();
    ASSERT_TRUE(stack->isAnimating());
    // This click comes while the first section is still moving. The section has to stay expanded
    // and its button checked, or the triangle would disagree with the detail.
    section(1)->disclosureButton()->click();
    EXPECT_TRUE(section(1)->detailVisible());
    EXPECT_TRUE(section(1)->disclosureButton()->isChecked());
    waitForAnimation();
    EXPECT_FALSE(section(0)->detailVisible());
    EXPECT_EQ(section(0)->height(), 32);
    EXPECT_EQ(section(1)->geometry(), QRect(0, 32, 300, 82));
    // The refused toggle leaves no trace in the stored state: B is absent, not stored as true.
    EXPECT_EQ(storedState(QStringLiteral("Test")), (QVariantMap{{QStringLiteral("A"), false}}));
}

TEST_F(VLDisclosureViewTest, StacksSharingAnAutosaveNameKeepEachOthersSections)
{
    makeStack({40}, QStringLiteral("Test"));
    VLDisclosureView other;
    other.setAutosaveName(QStringLiteral("Test"));
    VLListDataSource otherSource;
    otherSource.sections = {makeSection(QStringLiteral("Other"), 40, &other)};
    other.setDataSource(&otherSource);
    other.reloadItems();

    // Both stacks were loaded before either one stored anything. The second write must therefore
    // add its entry to the map as it is stored now; writing back what the stack read at loading
    // would lose "Other".
    otherSource.sections.first()->toggleDetailView();
    section(0)->toggleDetailView();
    EXPECT_EQ(storedState(QStringLiteral("Test")),
              (QVariantMap{{QStringLiteral("Other"), false}, {QStringLiteral("A"), false}}));
}

TEST_F(VLDisclosureViewTest, StoredStateOfTheWrongTypeReadsAsExpanded)
{
    // Two kinds of unusable data: a string where the map belongs, and a map whose value is a
    // string instead of a bool. Either way the section counts as expanded.
    for (const QVariant &stored : {QVariant(QStringLiteral("A")), QVariant(QVariantMap{{QStringLiteral("A"), QStringLiteral("no")}})}) {
        VLUserDefaults::standardUserDefaults().setObject(stored, QStringLiteral("VLDisclosureView Test"));
        VLDisclosureView disclosureView;
        disclosureView.setAutosaveName(QStringLiteral("Test"));
        VLDisclosureItemView *sectionA = makeSection(QStringLiteral("A"), 40, &disclosureView);
        EXPECT_TRUE(disclosureView.itemPrefsIsExpanded(sectionA));
    }
}

TEST_F(VLDisclosureViewTest, WithoutAnAutosaveNameEverythingStartsExpandedAndNothingIsStored)
{
    makeStack({40});
    EXPECT_TRUE(section(0)->detailVisible());
    section(0)->toggleDetailView();
    waitForAnimation();
    EXPECT_FALSE(section(0)->detailVisible());
    // The bare prefix is the key that an empty autosave name would produce, so nothing may appear
    // there after the toggle.
    EXPECT_FALSE(VLUserDefaults::standardUserDefaults().objectForKey(QStringLiteral("VLDisclosureView ")).isValid());
}

TEST_F(VLDisclosureViewTest, OnlyAPressAndAReleaseInsideTheTitleToggle)
{
    makeStack({40});
    VLDisclosureItemView *sectionA = section(0);
    const QPoint inTitle = sectionA->titleRect().center();
    QTest::mousePress(sectionA, Qt::LeftButton, {}, inTitle);
    // The press is in the title but the release is in the detail, below the 32-pixel header, so
    // the title was not clicked.
    QTest::mouseRelease(sectionA, Qt::LeftButton, {}, QPoint(250, 60));
    EXPECT_TRUE(sectionA->detailVisible());
    // Inside the header but well to the right of the one-letter title, whose rectangle is only as
    // wide as it needs. A release over the title does not make up for a press outside it.
    QTest::mousePress(sectionA, Qt::LeftButton, {}, QPoint(250, 16));
    QTest::mouseRelease(sectionA, Qt::LeftButton, {}, inTitle);
    EXPECT_TRUE(sectionA->detailVisible());
    QTest::mouseClick(sectionA, Qt::LeftButton, {}, inTitle);
    EXPECT_FALSE(sectionA->detailVisible());
    EXPECT_TRUE(stack->isAnimating());
}

TEST(VLDisclosureItemViewTests, BestHeightCountsCollapsedSectionsAsExpanded)
{
    VLDisclosureView stack;
    VLListDataSource dataSource;
    dataSource.sections = {makeSection(QStringLiteral("A"), 200, &stack)};
    stack.setDataSource(&dataSource);
    stack.reloadItems();
    dataSource.sections.first()->toggleDetailView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stack.isAnimating(); }, 2000));
    EXPECT_EQ(dataSource.sections.first()->height(), 32);
    // 32 + 200, the height with the detail open, although the section itself has shrunk to 32.
    EXPECT_EQ(stack.bestHeight(), 232);
}

TEST(VLDisclosureItemViewTests, SubviewOfClassSearchesDepthFirstInChildOrder)
{
    QWidget root;
    auto *first = new QWidget(&root);
    auto *second = new QLineEdit(&root);
    // Lies deeper than "second" but under the first child. A search level by level would return
    // "second"; depth first finds this one.
    auto *grandchild = new QLineEdit(new QWidget(first));
    EXPECT_EQ(VLDisclosureItemViewExtensions::subviewOfClass<QLineEdit>(&root), grandchild);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(VLDisclosureItemViewExtensions::subviewOfClass<QComboBox>(&root), nullptr);
    // No ancestor of this field is a section, so the walk up the parents ends with null.
    EXPECT_EQ(VLDisclosureItemViewExtensions::enclosingDisclosureItemView(grandchild), nullptr);
}

TEST(VLDisclosureItemViewTests, SearchableTermsCollectEachTextOnceInOrder)
{
    auto *detail = new QWidget;
    new QLabel(QStringLiteral("Title"), detail);
    new QLineEdit(QStringLiteral("My Feed"), detail);
    auto *combo = new QComboBox(detail);
    combo->addItems({QStringLiteral("English"), QStringLiteral("German")});
    auto *inner = new QWidget(detail);
    new QPlainTextEdit(QStringLiteral("Notes"), inner);
    // An empty text yields no term, and the repeated "Title" on the next line is dropped because
    // the label already supplied it.
    new QLineEdit(QString(), inner);
    new QLineEdit(QStringLiteral("Title"), inner);
    auto *button = new QPushButton(QStringLiteral("Choose"), detail);
    auto *menu = new QMenu(button);
    // The ampersand marks the shortcut letter and must not reach the term, so "Upload" is
    // expected. The button's own text comes before its menu entries.
    menu->addAction(QStringLiteral("&Upload"));
    button->setMenu(menu);

    VLDisclosureItemView section;
    section.setTitle(QStringLiteral("Overview"));
    section.setDetailView(detail);
    EXPECT_EQ(section.searchableTerms(),
              (QStringList{QStringLiteral("Overview"), QStringLiteral("Title"), QStringLiteral("My Feed"),
                           QStringLiteral("English"), QStringLiteral("German"), QStringLiteral("Notes"),
                           QStringLiteral("Choose"), QStringLiteral("Upload")}));
}

TEST(VLDisclosureItemViewTests, SearchableTermsReadEveryKindOfChildAndNestedSections)
{
    auto *detail = new QWidget;
    // A layout is a child object of the widget but not a widget itself, so the walk over the
    // children has to pass over it.
    new QHBoxLayout(detail);
    (new VLTextField(detail))->setText(QStringLiteral("Feed name"));
    new QTextEdit(QStringLiteral("Long notes"), detail);
    new QCheckBox(QStringLiteral("Explicit"), detail);
    auto *actions = new QToolButton(detail);
    actions->setText(QStringLiteral("Actions"));
    auto *menu = new QMenu(actions);
    menu->addAction(QStringLiteral("&Copy"));
    QMenu *more = menu->addMenu(QStringLiteral("More"));
    more->addAction(QStringLiteral("Paste"));
    // Equal to "&Copy" once the shortcut mark is removed, so it adds nothing. Duplicates are thus
    // judged by the cleaned text and across submenus.
    more->addAction(QStringLiteral("Copy"));
    actions->setMenu(menu);
    auto *nestedDetail = new QWidget;
    new QLineEdit(QStringLiteral("Feed name"), nestedDetail);
    new QLabel(QStringLiteral("Owner"), nestedDetail);
    // A nested section gives its title and then its detail. "Feed name" inside it is already known
    // from the outer detail, so only "Advanced" and "Owner" are new.
    auto *nested = new VLDisclosureItemView(detail);
    nested->setTitle(QStringLiteral("Advanced"));
    nested->setDetailView(nestedDetail);
    new QLabel(QStringLiteral("Explicit"), detail);

    EXPECT_EQ(termsOfSection(QStringLiteral("Overview"), detail),
              (QStringList{QStringLiteral("Overview"), QStringLiteral("Feed name"), QStringLiteral("Long notes"),
                           QStringLiteral("Explicit"), QStringLiteral("Actions"), QStringLiteral("Copy"),
                           QStringLiteral("More"), QStringLiteral("Paste"), QStringLiteral("Advanced"),
                           QStringLiteral("Owner")}));
}

TEST(VLDisclosureItemViewTests, SearchableTermsStayUniqueAndInOrderOverManyFields)
{
    auto *detail = new QWidget;
    // Created before the line edits, so it is the first child and its labels are read first. They
    // supply Term 0 to Term 149 in order, and the 150 line edits after them must add nothing.
    auto *repeats = new QWidget(detail);
    QStringList expected{QStringLiteral("Many")};
    for (int field = 0; field < 150; ++field) {
        const QString text = QStringLiteral("Term %1").arg(field);
        new QLineEdit(text, detail);
        new QLabel(text, repeats);
        expected.append(text);
    }
    auto *combo = new QComboBox(detail);
    // Only "Extra" is new. The other two match the last and the first of the numbered terms, so
    // the check for duplicates has to cover the entire list.
    combo->addItems({QStringLiteral("Term 149"), QStringLiteral("Extra"), QStringLiteral("Term 0")});
    expected.append(QStringLiteral("Extra"));

    EXPECT_EQ(termsOfSection(QStringLiteral("Many"), detail), expected);
}

TEST(VLDisclosureItemViewTests, FocusCountsForTheWidgetAndItsInnerEditor)
{
    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *combo = new QComboBox(&window);
    combo->setEditable(true);
    window.show();
    QApplication::setActiveWindow(&window);
    // A widget has the keyboard focus only while its window is active, so the checks below need
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    EXPECT_TRUE(VLDisclosureItemViewExtensions::isFirstResponder(field));
    // Both widgets share a window, so focus in a sibling must not count for the combo box, even
    // though its own editor is a line edit too.
    EXPECT_FALSE(VLDisclosureItemViewExtensions::isFirstResponder(combo));
    combo->setFocus();
    EXPECT_TRUE(VLDisclosureItemViewExtensions::isFirstResponder(combo));
    EXPECT_FALSE(VLDisclosureItemViewExtensions::isFirstResponder(field));
}
