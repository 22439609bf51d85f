/*
 * Checks how the item editor chooses and places its rows: which rows the settings show, how a
 * titled row and a foldable section arrange their parts, how a window frame is fitted to the
 * screen, and how the configurable view stacks rows above a stretchy view. For the last of these
 * the fixture is itself the data source and hands out identifiers and the widgets for them. Row
 * sizes, visible identifiers and the stored fold state must be set before load, which lays out the
 * rows and fits the window. Folding is animated, so sizes are measured only after the animation
 * has ended.
 */
#include "controls/VLErrorButton.h"
#include "controls/VLWindowFrameFitting.h"
#include "editors/VLConfigurableView.h"
#include "editors/VLConfigurableViewDataSource.h"
#include "editors/VLEditorFieldView.h"
#include "editors/VLExpandableView.h"
#include "editors/VLExpandableViewDelegate.h"
#include "editors/VLItemEditorVisibleRows.h"
#include "model/VLTemplate.h"
#include "platform/VLColorExtensions.h"

#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using RowKind = VLItemEditorVisibleRows::RowKind;

// Plays the delegate that remembers whether a section is open, and notes in order what it is told.
// An empty detailVisible means that nothing is stored, which leaves the section open; only a
// stored false folds it on load.
class VLStoredStateDelegate : public VLExpandableViewDelegate
{
public:
    std::optional<bool> expandableViewIsDetailVisible(VLExpandableView *) override { return detailVisible; }
    void expandableViewDidExpand(VLExpandableView *) override { told.append(QStringLiteral("expand")); }
    void expandableViewDidCollapse(VLExpandableView *) override { told.append(QStringLiteral("collapse")); }

    std::optional<bool> detailVisible;
    QStringList told;
};

// Three 30-high rows and a section whose detail is 120 high, in a window that holds only the view.
class VLConfigurableViewTest : public testing::Test, public VLConfigurableViewDataSource
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new VLConfigurableView;
        layout->addWidget(view);
        for (const char *name : {"a", "b", "c"}) {
            // The rows are children of the view from the start but hidden, so a row shows only
            // when the data source names it.
            auto *row = new QWidget(view);
            row->resize(400, 30);
            row->hide();
            rows.insert(QString::fromLatin1(name), row);
        }
        section = new VLExpandableView(view);
        section->setTitle(QStringLiteral("Source"));
        auto *detail = new QWidget;
        // With the 30-high header the open section is 150 high.
        detail->resize(400, 120);
        section->setDetailView(detail);
        section->setDelegate(&delegate);
        section->hide();
        rows.insert(QStringLiteral("section"), section);
        stretchy = new QWidget;
        view->setStretchyView(stretchy);
        view->setStretchyViewMinHeight(100);
        window.move(50, 40);
        // Lower than the default rows need, 90 + 150 + 100 = 340, so loading has to enlarge the
        // window.
        window.resize(400, 200);
    }

    void load()
    {
        window.show();
        // A fatal assertion in a helper leaves only the helper; the calling test runs on after it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Read once the window is really on the screen and before the rows are loaded, because the
        // tests compare this top with the one after the window has grown.
        top = window.geometry().top();
        view->setDataSource(this);
    }

    // Returns the list as it is at the time of the call, so a changed list takes effect with the
    // next reload.
    QStringList configurableViewVisibleViewIdentifiers(VLConfigurableView *) override { return visible; }
    QWidget *configurableViewViewForIdentifier(VLConfigurableView *, const QString &identifier) override
    {
        // An unknown identifier gives a null pointer, which the view has to cope with.
        return rows.value(identifier);
    }

    void waitForAnimation() const
    {
        // qWaitFor keeps the event loop running, and the animation needs it to advance.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !view->isAnimating(); }, 2000));
    }

    QWidget window;
    VLConfigurableView *view = nullptr;
    VLExpandableView *section = nullptr;
    QWidget *stretchy = nullptr;
    VLStoredStateDelegate delegate;
    QHash<QString, QWidget *> rows;
    int top = 0;
    // The section stands between b and c, so whatever its height does shows in the position of c.
    QStringList visible{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("section"), QStringLiteral("c")};
};

} // namespace

TEST(VLItemEditorVisibleRowsTests, RowsFollowTheSettingsPlainRowsFirst)
{
    const QList<VLItemEditorVisibleRows::Row> candidates = {
        {QStringLiteral("title"), RowKind::FieldRow},
        {QStringLiteral("source"), RowKind::Section},
        {QStringLiteral("link"), RowKind::FieldRow},
        {QStringLiteral("DCCreator"), RowKind::Plain},
    };
    // An empty bordered name means that no row is expected to draw the border.
    struct Case
    {
        QVariantMap settings;
        bool iTunes;
        QStringList identifiers;
        QString bordered;
    };
    // The other two candidates are not mentioned here at all, and a row without a setting counts
    // as hidden.
    const QVariantMap allHidden{{QStringLiteral("title"), false}, {QStringLiteral("source"), false}};
    const QVariantMap all{{QStringLiteral("title"), true},
                          {QStringLiteral("source"), true},
                          {QStringLiteral("link"), true},
                          {QStringLiteral("DCCreator"), true}};
    // With no rows and no iTunes part there are not even spacers. Otherwise a spacer leads, plain
    // and field rows keep their given order, and sections follow them: source is second among the
    // candidates but comes after link and DCCreator. The last row gets the border, unless the
    // iTunes switcher and the bottom spacer come after it.
    const Case cases[] = {
        {allHidden, false, {}, {}},
        {{}, true, {QStringLiteral("TopSpacer"), QStringLiteral("iTunesTextSwitcher"), QStringLiteral("BottomSpacer")}, {}},
        {all, false,
         {QStringLiteral("TopSpacer"), QStringLiteral("title"), QStringLiteral("link"), QStringLiteral("DCCreator"),
          QStringLiteral("source")},
         QStringLiteral("source")},
        {all, true,
         {QStringLiteral("TopSpacer"), QStringLiteral("title"), QStringLiteral("link"), QStringLiteral("DCCreator"),
          QStringLiteral("source"), QStringLiteral("iTunesTextSwitcher"), QStringLiteral("BottomSpacer")},
         {}},
        {{{QStringLiteral("title"), true}, {QStringLiteral("link"), false}}, false,
         {QStringLiteral("TopSpacer"), QStringLiteral("title")}, QStringLiteral("title")},
    };
    for (const Case &c : cases) {
        const VLItemEditorVisibleRows::Result result = VLItemEditorVisibleRows::visibleRows(candidates, c.settings, c.iTunes);
        EXPECT_EQ(result.identifiers, c.identifiers);
        EXPECT_EQ(result.borderedRow, c.bordered);
    }
}

TEST(VLItemEditorVisibleRowsTests, LaterExtensionSettingsWin)
{
    const std::shared_ptr<VLTemplate> itemTemplate = VLTemplate::globalCustomTemplate();
    // The title changes from false to true to false over the three maps, so each step below shows
    // which map had the last word.
    itemTemplate->setItemViewSettings({{QStringLiteral("title"), false}, {QStringLiteral("link"), true}});
    itemTemplate->setITunesViewSettings({{QStringLiteral("title"), true}});
    itemTemplate->setSparkleViewSettings({{QStringLiteral("title"), false}, {QStringLiteral("SparkleVersion"), true}});

    VLItemEditorVisibleRows::Extensions extensions;
    // With neither extension only the item's settings count, so a key found only in the Sparkle
    // map is missing altogether.
    QVariantMap merged = VLItemEditorVisibleRows::mergedViewSettings(*itemTemplate, extensions);
    EXPECT_FALSE(merged.value(QStringLiteral("title")).toBool());
    EXPECT_FALSE(merged.contains(QStringLiteral("SparkleVersion")));
    extensions.iTunes = true;
    merged = VLItemEditorVisibleRows::mergedViewSettings(*itemTemplate, extensions);
    EXPECT_TRUE(merged.value(QStringLiteral("title")).toBool());
    extensions.sparkle = true;
    merged = VLItemEditorVisibleRows::mergedViewSettings(*itemTemplate, extensions);
    EXPECT_FALSE(merged.value(QStringLiteral("title")).toBool());
    EXPECT_TRUE(merged.value(QStringLiteral("SparkleVersion")).toBool());
    // No later map mentions link, so the item's own value survives the merging.
    EXPECT_TRUE(merged.value(QStringLiteral("link")).toBool());
}

TEST(VLEditorFieldViewTests, TitleWidthMovesTheControlAndStretchingControlsEndTwentyBeforeTheEdge)
{
    VLEditorFieldView row;
    row.resize(400, 30);
    auto *label = new QLabel(QStringLiteral("Title:"), &row);
    label->setGeometry(20, 4, 50, 22);
    auto *control = new QLineEdit(&row);
    control->setGeometry(80, 4, 100, 22);
    row.setTitleField(label);
    row.setView(control, false);

    // The text's width is rounded up to whole pixels, and 6 are added.
    EXPECT_EQ(row.bestWidthForTitle(),
              int(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(QStringLiteral("Title:")))) + 6);
    // The control starts 5 after the title: 20 + 60 + 5 = 85. It does not stretch, so it keeps its
    // width of 100.
    row.setTitleWidth(60);
    EXPECT_EQ(label->geometry(), QRect(20, 4, 60, 22));
    EXPECT_EQ(control->geometry(), QRect(85, 4, 100, 22));
    // A control that stands at the left edge is not moved by a new title width.
    control->move(0, 4);
    row.setTitleWidth(60);
    EXPECT_EQ(control->x(), 0);

    // Qt holds back the resize events of a hidden widget, so the row must be visible for the
    // resize further down to reach it at once.
    row.show();
    row.setViewOffset(-3);
    row.setView(control, true);
    row.setTitleWidth(70);
    // The offset of -3 shifts the start to 92, and the width becomes 400 - 20 - 92 = 288. After
    // the row grows to 500 it is 388.
    EXPECT_EQ(control->geometry(), QRect(20 + 70 + 5 - 3, 4, 400 - 20 - 92, 22));
    row.resize(500, 30);
    EXPECT_EQ(control->width(), 500 - 20 - 92);
}

TEST(VLEditorFieldViewTests, TheBottomLineStartsAtTwentyUnlessFullWidth)
{
    VLEditorFieldView row;
    row.resize(200, 30);
    const QRgb separator = VLColorExtensions::separatorColor(row.palette()).rgb();
    QImage image = row.grab().toImage();
    // Row 29 is the lowest pixel line of the 30-high view. The coordinates hold when one image
    // pixel equals one logical pixel.
    EXPECT_NE(image.pixel(19, 29), separator);
    EXPECT_EQ(image.pixel(20, 29), separator);
    EXPECT_EQ(image.pixel(199, 29), separator);
    row.setDrawFullWidthBorder(true);
    image = row.grab().toImage();
    EXPECT_EQ(image.pixel(0, 29), separator);
}

TEST(VLExpandableViewTests, HeaderGeometryAndLines)
{
    VLExpandableView section;
    auto *detail = new QWidget;
    detail->resize(300, 120);
    section.setDetailView(detail);
    // Setting the detail view also sizes the section: the detail's width, and its height of 120
    // plus the 30 of the header.
    EXPECT_EQ(section.size(), QSize(300, 150));
    EXPECT_EQ(section.disclosureButtonRect(), QRect(20, 9, 13, 13));
    EXPECT_EQ(section.errorButtonRect(), QRect(300 - 36, 7, 16, 16));
    EXPECT_TRUE(section.errorButton()->isHidden());
    // The title is far wider than the section, so it fills all the room it may have: from 36, 3
    // after the triangle, to 3 before the edge while the error button is hidden.
    section.setTitle(QString(100, QLatin1Char('W')));
    EXPECT_EQ(section.textRect().x(), 36);
    // QRect::right() is the last column inside the rectangle, hence the 1.
    EXPECT_EQ(section.textRect().right() + 1, 300 - 3);
    EXPECT_EQ(detail->geometry(), QRect(0, 30, 300, 120));

    const QRgb separator = VLColorExtensions::separatorColor(section.palette()).rgb();
    // Grabs the section anew at each call and looks at its present bottom line, since folding
    // changes the height.
    const auto lineAt = [&](int x) { return section.grab().toImage().pixel(x, section.height() - 1) == separator; };
    // An open section draws no line of its own; a folded one draws it from 20, and the border
    // setting extends it to the left edge.
    EXPECT_FALSE(lineAt(150));
    section.setDetailVisible(false);
    EXPECT_FALSE(lineAt(19));
    EXPECT_TRUE(lineAt(20));
    section.setDrawBottomBorder(true);
    EXPECT_TRUE(lineAt(0));
}

TEST(VLExpandableViewTests, OnlyAClickInsideTheTitleOrTriangleToggles)
{
    VLExpandableView section;
    section.resize(300, 30);
    section.setTitle(QStringLiteral("Source"));
    VLStoredStateDelegate delegate;
    section.setDelegate(&delegate);
    EXPECT_FALSE(section.shouldCollapseDetailOnLoad());
    delegate.detailVisible = true;
    EXPECT_FALSE(section.shouldCollapseDetailOnLoad());
    delegate.detailVisible = false;
    EXPECT_TRUE(section.shouldCollapseDetailOnLoad());

    const QPoint inTitle = section.textRect().center();
    QTest::mousePress(&section, Qt::LeftButton, {}, inTitle);
    // The press began in the title but the release is outside it, so nothing toggles and the
    // delegate hears nothing.
    QTest::mouseRelease(&section, Qt::LeftButton, {}, QPoint(250, 25));
    EXPECT_TRUE(section.detailVisible());
    QTest::mouseClick(&section, Qt::LeftButton, {}, inTitle);
    EXPECT_FALSE(section.detailVisible());
    QTest::mouseClick(&section, Qt::LeftButton, {}, section.disclosureButtonRect().center());
    EXPECT_TRUE(section.detailVisible());
    // Only the two complete clicks were reported, in their order.
    EXPECT_EQ(delegate.told, (QStringList{QStringLiteral("collapse"), QStringLiteral("expand")}));
}

TEST(VLWindowFrameFittingTests, FramesKeepTheirTopAndStayOnTheScreen)
{
    const QRect screen(0, 20, 1000, 700);
    struct Case
    {
        QRect current;
        QSize size;
        QRect expected;
    };
    // The screen reaches from 20 to 720. The first frame ends at 520 and keeps its top. The second
    // would end at 820, so it moves up by 100 to 300. The third is taller than the screen, so it
    // starts at 20 and is cut to 700.
    const Case cases[] = {
        {QRect(100, 100, 400, 300), QSize(400, 420), QRect(100, 100, 400, 420)},
        {QRect(100, 400, 400, 300), QSize(400, 420), QRect(100, 300, 400, 420)},
        {QRect(100, 100, 400, 300), QSize(400, 900), QRect(100, 20, 400, 700)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VLWindowFrameFitting::frameKeepingTopEdge(c.current, c.size, screen), c.expected);
    // An empty screen rectangle sets no limits, so only the size changes.
    EXPECT_EQ(VLWindowFrameFitting::frameKeepingTopEdge(QRect(5, 5, 10, 10), QSize(20, 20), QRect()), QRect(5, 5, 20, 20));
}

TEST_F(VLConfigurableViewTest, AtItsLeastSizeTheStretchyViewKeepsOneHundred)
{
    load();
    // Three rows, the open section and the stretchy view's least height make 340; there is no
    // least width.
    EXPECT_EQ(view->contentMinSize(), QSize(0, 90 + 150 + 100));
    EXPECT_EQ(window.minimumHeight(), 340);
    EXPECT_EQ(window.height(), 340);
    EXPECT_EQ(window.geometry().top(), top);
    EXPECT_EQ(view->visibleViews(), (QList<QWidget *>{rows["a"], rows["b"], section, rows["c"]}));
    EXPECT_EQ(section->geometry(), QRect(0, 60, 400, 150));
    EXPECT_EQ(rows["c"]->y(), 210);
    EXPECT_EQ(stretchy->geometry(), QRect(0, 240, 400, 100));

    window.resize(400, 500);
    // The rows end at 240, and the stretchy view takes the rest of the 500.
    EXPECT_EQ(stretchy->height(), 260);
}

TEST_F(VLConfigurableViewTest, OpeningGrowsTheWindowWithItsTopKeptAndClosingGivesTheRoomToTheStretchyView)
{
    // Must be set before load, because the section asks its delegate for the stored state while
    // loading.
    delegate.detailVisible = false;
    load();
    EXPECT_FALSE(section->detailVisible());
    EXPECT_EQ(section->height(), 30);
    EXPECT_EQ(view->contentMinSize().height(), 90 + 30 + 100);
    EXPECT_EQ(window.height(), 220);

    section->toggleDetailView();
    ASSERT_TRUE(view->isAnimating());
    EXPECT_EQ(view->animatingView(), section);
    // Another click meanwhile is refused, and the delegate hears the state as it stays.
    section->toggleDetailView();
    EXPECT_TRUE(section->detailVisible());
    // The second entry is "expand" again although the click asked for folding: a refused click
    // reports the state that remains.
    EXPECT_EQ(delegate.told, (QStringList{QStringLiteral("expand"), QStringLiteral("expand")}));
    waitForAnimation();
    EXPECT_EQ(window.height(), 220 + 120);
    EXPECT_EQ(window.geometry().top(), top);
    EXPECT_EQ(window.minimumHeight(), 340);
    EXPECT_EQ(section->height(), 150);
    EXPECT_EQ(stretchy->height(), 100);

    section->toggleDetailView();
    waitForAnimation();
    EXPECT_EQ(window.minimumHeight(), 220);
    // Folding lowers the least height to 220 but leaves the window at 340, so the freed 120 go to
    // the stretchy view: 100 + 120 = 220.
    EXPECT_EQ(window.height(), 340);
    EXPECT_EQ(stretchy->height(), 220);
    EXPECT_TRUE(section->detailView()->isHidden());
}

TEST_F(VLConfigurableViewTest, ReloadsTakeUnknownOrRepeatedIdentifiersQuietly)
{
    // The unknown name is skipped and the repeated c keeps its first place. Rows that are not
    // named, such as the section, stay hidden.
    visible = {QStringLiteral("c"), QStringLiteral("nothing"), QStringLiteral("c"), QStringLiteral("a")};
    load();
    EXPECT_EQ(view->visibleViews(), (QList<QWidget *>{rows["c"], rows["a"]}));
    EXPECT_TRUE(section->isHidden());
    visible.clear();
    view->reloadViews();
    EXPECT_TRUE(view->visibleViews().isEmpty());
    // Without rows the stretchy view fills the whole window.
    EXPECT_EQ(stretchy->geometry(), QRect(0, 0, 400, window.height()));
}

TEST_F(VLConfigurableViewTest, AWindowTallerThanTheScreenIsCutToIt)
{
    for (const char *name : {"a", "b", "c"})
        rows[QString::fromLatin1(name)]->resize(400, 2000);
    load();
    const QRect available = window.screen()->availableGeometry();
    // The frame includes the title bar, and the available area leaves out the space of panels and
    // docks, so the whole window must fit between them.
    EXPECT_LE(window.frameGeometry().bottom(), available.bottom());
    EXPECT_GE(window.frameGeometry().top(), available.top());
    // The first row stays at the top; what does not fit is cut at the bottom.
    EXPECT_EQ(rows["a"]->y(), 0);
}
