/*
 * Drives the small buttons, the segmented control, the pop-up and the indicator with synthetic Qt
 * events, then checks their reported state, the actions they send and single pixels of what they
 * paint. Actions are wired through VLControlAction as a slot name plus a target, and a receiver
 * object collects the senders, so one list comparison covers both who sent and how often. Pixel
 * checks compare against the colours the segmented cell itself publishes, or against another point
 * of the same widget. The last test saves a picture of the controls, and its only checks are that
 * the window appears and the file can be written.
 */
#include "controls/VLControlAction.h"
#include "controls/VLImageButton.h"
#include "controls/VLInfoSegmentedControl.h"
#include "controls/VLItemIndicatorButton.h"
#include "controls/VLResizingPopUpButton.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The action is given as the text "choose", so the slot has to be reachable by name through the
// meta-object. That needs Q_OBJECT, and because the class lives in a .cpp file, the .moc include
// at the end of the file as well.
class ChoiceReceiver : public QObject
{
    Q_OBJECT

public:
    QList<QObject *> senders;

public slots:
    // Appending instead of overwriting makes an action sent twice show up as two entries.
    void choose(QObject *sender) { senders.append(sender); }
};

// A view that counts the presses that reach it.
class PressCountingRow : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    // The base handler is not called, because it would ignore the event; here the press is counted
    // and goes no further up.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

QRgb smallButtonPixelAt(QWidget &widget, const QPoint &point)
{
    // grab() renders the widget into a pixmap even when it was never shown. The point counts
    // pixels of that image, which match widget coordinates at a device pixel ratio of 1.
    return widget.grab().toImage().pixel(point);
}

} // namespace

TEST(VLImageButtonCell, ShowsThePictureOfItsStateAndNothingWhereThereIsNone)
{
    VLImageButtonCell cell;
    cell.setImageName(QStringLiteral("SmallEdit"));
    EXPECT_EQ(cell.cellSize(), QSize(16, 16));
    // The rows fix which state wins when several are set. Highlighted beats both others: {true,
    // false, true} gives SmallEditDown. Disabled beats selected: {false, false, true} gives
    // SmallEditDisabled. Selected shows only when the cell is enabled and not highlighted.
    const struct
    {
        bool highlighted, enabled, selected;
        const char *image;
    } cases[] = {
        {false, true, false, "SmallEdit"},      {true, true, false, "SmallEditDown"},
        {true, false, true, "SmallEditDown"},   {false, false, true, "SmallEditDisabled"},
        {false, true, true, "SmallEditSelected"},
    };
    for (const auto &state : cases) {
        cell.setHighlighted(state.highlighted);
        cell.setEnabled(state.enabled);
        cell.setIsSelected(state.selected);
        EXPECT_EQ(cell.image(), QString::fromLatin1(state.image)) << state.image;
    }
    // A copy keeps the pictures and the state.
    const VLImageButtonCell copy = cell;
    // The loop ended on its last row, enabled and selected but not highlighted, so the copy has to
    // answer with the selected picture.
    EXPECT_EQ(copy.image(), QStringLiteral("SmallEditSelected"));

    // The remove pictures have no selected one: a selected row shows none.
    cell.setImageName(QStringLiteral("SmallRemove"));
    // The cell is still selected from the last row of the table; in the unselected state this name
    // would give a picture.
    EXPECT_TRUE(cell.image().isEmpty());
}

TEST(VLImageButton, PressedShowsItsDownPictureAndDisabledItsDisabledOneOrNone)
{
    VLImageButton button;
    button.setImageName(QStringLiteral("SmallRemove"));
    EXPECT_EQ(button.sizeHint(), QSize(16, 16));
    EXPECT_EQ(button.currentImage(), QStringLiteral("SmallRemove"));
    // setDown changes only the look and state of the button; no click results, so the action plays
    // no part yet.
    button.setDown(true);
    EXPECT_EQ(button.currentImage(), QStringLiteral("SmallRemoveDown"));
    button.setDown(false);
    button.setEnabled(false);
    EXPECT_EQ(button.currentImage(), QStringLiteral("SmallRemoveDisabled"));

    // A base name without a disabled picture shows nothing while disabled.
    button.setImageName(QStringLiteral("Server"));
    EXPECT_TRUE(button.currentImage().isEmpty());
    button.resize(16, 16);
    // With no picture the centre has the same colour as the corner. The opposite check with
    // SmallRemove, still disabled, proves that the centre would differ if a picture were painted.
    EXPECT_EQ(smallButtonPixelAt(button, QPoint(8, 8)), smallButtonPixelAt(button, QPoint(0, 0)));
    button.setImageName(QStringLiteral("SmallRemove"));
    EXPECT_NE(smallButtonPixelAt(button, QPoint(8, 8)), smallButtonPixelAt(button, QPoint(0, 0)));
    button.setImageName(QStringLiteral("Server"));
    button.setEnabled(true);
    EXPECT_EQ(button.currentImage(), QStringLiteral("Server"));

    // A click sends the action.
    ChoiceReceiver receiver;
    VLControlAction::setAction(&button, "choose");
    VLControlAction::setTarget(&button, &receiver);
    // Without a position QTest clicks the centre of the widget, pressing and releasing there.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(receiver.senders, QList<QObject *>{&button});
}

TEST(VLInfoSegmentedControl, SharesItsWidthEvenlyAndDividesItAgainOnResize)
{
    // Each segment gets the whole quotient and the last one also takes the remainder: 301 / 3 is
    // 100 with 1 left over, giving 100, 100, 101. The sum therefore equals the full width and no
    // column is left uncovered.
    EXPECT_EQ(VLInfoSegmentedControl::segmentWidths(301, 3), (QList<int>{100, 100, 101}));
    EXPECT_EQ(VLInfoSegmentedControl::segmentWidths(300, 3), (QList<int>{100, 100, 100}));
    EXPECT_EQ(VLInfoSegmentedControl::segmentWidths(5, 1), (QList<int>{5}));
    // Fewer pixels than segments: 2 / 3 is 0, so the first two are empty and the last takes both
    // pixels.
    EXPECT_EQ(VLInfoSegmentedControl::segmentWidths(2, 3), (QList<int>{0, 0, 2}));
    // A count of zero gives an empty list instead of a division by zero.
    EXPECT_TRUE(VLInfoSegmentedControl::segmentWidths(300, 0).isEmpty());

    VLInfoSegmentedControl control;
    control.setSegmentCount(3);
    control.resize(301, 22);
    EXPECT_EQ(control.widthForSegment(2), 101);
    // The control is never shown here, and Qt holds back resize events for hidden widgets, so the
    // widths must be right without waiting for such an event.
    control.resize(90, 22);
    EXPECT_EQ(control.widthForSegment(0), 30);
    EXPECT_EQ(control.widthForSegment(2), 30);
}

TEST(VLInfoSegmentedControl, ChoosesOnlyWhenReleasedOverThePressedSegment)
{
    VLInfoSegmentedControl control;
    control.setSegmentCount(3);
    const QStringList labels{QStringLiteral("Info"), QStringLiteral("Podcast"), QStringLiteral("Links")};
    for (qsizetype segment = 0; segment < labels.size(); ++segment)
        control.setLabel(labels.at(segment), segment);
    EXPECT_EQ(control.labelForSegment(1), QStringLiteral("Podcast"));
    control.resize(301, 22);
    control.show();
    ChoiceReceiver receiver;
    VLControlAction::setAction(&control, "choose");
    VLControlAction::setTarget(&control, &receiver);
    // At a width of 301 the segments start at x 0, 100 and 200, so x 50 lies in segment 0 and x
    // 150 in segment 1.
    const QPoint first(50, 10), second(150, 10);

    // Dragged off, the segment shows unpressed; released there, nothing is chosen.
    QTest::mousePress(&control, Qt::LeftButton, {}, first);
    EXPECT_EQ(control.cell().mouseDownSegment(), 0);
    // Row 18 of 22 lies in the lower half, where the lowerHalf colour of the state is expected.
    EXPECT_EQ(smallButtonPixelAt(control, QPoint(50, 18)), VLInfoSegmentedCell::colorsForState(VLInfoSegmentedCell::SegmentState::Pressed).lowerHalf.rgb());
    // Built by hand so that the move carries the left button as held: a move has no button of its
    // own, but its set of held buttons must contain the left one to count as a drag.
    QMouseEvent away(QEvent::MouseMove, QPointF(second), control.mapToGlobal(QPointF(second)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&control, &away);
    // Here -1 means that no segment is shown as pressed; for selectedSegment below it means that
    // none is chosen.
    EXPECT_EQ(control.cell().mouseDownSegment(), -1);
    EXPECT_EQ(smallButtonPixelAt(control, QPoint(50, 18)), VLInfoSegmentedCell::colorsForState(VLInfoSegmentedCell::SegmentState::Normal).lowerHalf.rgb());
    QTest::mouseRelease(&control, Qt::LeftButton, {}, second);
    EXPECT_EQ(control.selectedSegment(), -1);
    EXPECT_TRUE(receiver.senders.isEmpty());

    // Dragged back and released over it, it is chosen and the action goes out once.
    QTest::mousePress(&control, Qt::LeftButton, {}, first);
    // sendEvent delivers at once and does not take ownership, so the same event on the stack can
    // be sent a second time.
    QApplication::sendEvent(&control, &away);
    QMouseEvent back(QEvent::MouseMove, QPointF(first), control.mapToGlobal(QPointF(first)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&control, &back);
    EXPECT_EQ(control.cell().mouseDownSegment(), 0);
    QTest::mouseRelease(&control, Qt::LeftButton, {}, first);
    EXPECT_EQ(control.selectedSegment(), 0);
    EXPECT_EQ(control.cell().mouseDownSegment(), -1);
    EXPECT_EQ(receiver.senders, QList<QObject *>{&control});
    EXPECT_EQ(smallButtonPixelAt(control, QPoint(50, 18)), VLInfoSegmentedCell::colorsForState(VLInfoSegmentedCell::SegmentState::Selected).lowerHalf.rgb());
    // The separator before every segment but the first, and the line along the bottom.
    EXPECT_EQ(smallButtonPixelAt(control, QPoint(100, 5)), VLInfoSegmentedCell::lineColor().rgb());
    EXPECT_EQ(smallButtonPixelAt(control, QPoint(150, 21)), VLInfoSegmentedCell::lineColor().rgb());
    // Segment 0 covers columns 0 to 99, so its last column carries no line, while column 100, the
    // first of segment 1, does.
    EXPECT_NE(smallButtonPixelAt(control, QPoint(99, 5)), VLInfoSegmentedCell::lineColor().rgb());
}

TEST(VLInfoSegmentedControl, OpensAMenuOnlyOnTheSelectedSegment)
{
    VLInfoSegmentedControl control;
    control.setSegmentCount(2);
    control.resize(200, 22);
    control.show();
    QMenu firstMenu, secondMenu;
    firstMenu.addAction(QStringLiteral("Sort"));
    secondMenu.addAction(QStringLiteral("Filter"));
    control.setMenu(&firstMenu, 0);
    control.setMenu(&secondMenu, 1);
    control.setSelectedSegment(0);
    EXPECT_EQ(control.menuForSegment(0), &firstMenu);
    // A menu was set for segment 1, but the query answers only for the selected segment. An index
    // past the end, such as 5, gives null too.
    EXPECT_EQ(control.menuForSegment(1), nullptr);
    EXPECT_EQ(control.menuForSegment(5), nullptr);

    // Two segments of 100 pixels each: x 150 is over the unselected one and x 50 over the selected
    // one.
    QContextMenuEvent onSecond(QContextMenuEvent::Mouse, QPoint(150, 10), control.mapToGlobal(QPoint(150, 10)));
    QApplication::sendEvent(&control, &onSecond);
    EXPECT_FALSE(secondMenu.isVisible());
    QContextMenuEvent onFirst(QContextMenuEvent::Mouse, QPoint(50, 10), control.mapToGlobal(QPoint(50, 10)));
    QApplication::sendEvent(&control, &onFirst);
    // sendEvent has returned while the menu is open, so the control must open it without blocking;
    // a menu run in its own event loop would hang the test here.
    EXPECT_TRUE(firstMenu.isVisible());
    firstMenu.close();
}

TEST(VLResizingPopUpButton, IsAsWideAsItsSelectedTitleAndItsArrows)
{
    VLResizingPopUpButton popUp;
    popUp.addItems({QStringLiteral("Every Episode"), QStringLiteral("New")});
    const QFontMetrics metrics(popUp.font());
    popUp.sizeToFit();
    // The 24 pixels are the fixed share added to the advance of the title for the arrows and the
    // space around it.
    EXPECT_EQ(popUp.width(), metrics.horizontalAdvance(QStringLiteral("Every Episode")) + 24);
    popUp.setCurrentIndex(1);
    // Choosing another item adjusts the width by itself; sizeToFit is not called again.
    EXPECT_EQ(popUp.width(), metrics.horizontalAdvance(QStringLiteral("New")) + 24);

    // A layout keeps that width, whatever room it has.
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *inLayout = new VLResizingPopUpButton;
    layout->addWidget(inLayout);
    // The first item added to the empty pop-up becomes its selected title, and here that happens
    // after the pop-up joined the layout.
    inLayout->addItem(QStringLiteral("Absolute Middle"));
    window.resize(400, 40);
    window.show();
    EXPECT_EQ(inLayout->width(), metrics.horizontalAdvance(QStringLiteral("Absolute Middle")) + 24);
}

TEST(VLItemIndicatorButton, LetsClicksThroughWhileItHasNoAction)
{
    PressCountingRow row;
    row.resize(200, 40);
    auto *indicator = new VLItemIndicatorButton(&row);
    indicator->setGeometry(10, 10, 20, 20);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));

    // The click goes to the native window, not to the indicator, so that Qt itself looks up the
    // widget under the point. A click sent straight to the indicator would skip that lookup. The
    // point (20, 20) lies inside the indicator, which covers 10 to 29 both ways. The window handle
    // exists only once the row has been shown.
    QTest::mouseClick(row.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(row.presses, 1);

    ChoiceReceiver receiver;
    VLControlAction::setAction(indicator, "choose");
    VLControlAction::setTarget(indicator, &receiver);
    QTest::mouseClick(row.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    // Still 1: with an action set the indicator keeps the click and the row beneath does not see
    // it.
    EXPECT_EQ(row.presses, 1);
    EXPECT_EQ(receiver.senders, QList<QObject *>{indicator});

    // The target stays set, so the empty action alone is enough to let clicks through again.
    VLControlAction::setAction(indicator, QByteArray());
    QTest::mouseClick(row.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(row.presses, 2);
}

TEST(VLSmallButtonsScreenshot, SegmentsInEachState)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *control = new VLInfoSegmentedControl;
    control->setSegmentCount(3);
    control->setLabel(QStringLiteral("Info"), 0);
    control->setLabel(QStringLiteral("A rather long segment title"), 1);
    control->setLabel(QStringLiteral("Links"), 2);
    control->setSelectedSegment(1);
    layout->addWidget(control);
    auto *buttons = new QHBoxLayout;
    for (const char *name : {"SmallEdit", "SmallRemove"}) {
        auto *button = new VLImageButton;
        button->setImageName(QString::fromLatin1(name));
        buttons->addWidget(button);
    }
    auto *disabled = new VLImageButton;
    disabled->setImageName(QStringLiteral("SmallEdit"));
    disabled->setEnabled(false);
    buttons->addWidget(disabled);
    auto *popUp = new VLResizingPopUpButton;
    popUp->addItems({QStringLiteral("Absolute Middle"), QStringLiteral("Top")});
    buttons->addWidget(popUp);
    buttons->addStretch();
    layout->addLayout(buttons);
    window.resize(301, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Holding the last segment down while segment 1 is selected puts the normal, selected and
    // pressed looks into one picture.
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(control->width() - 20, 10));

    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    // mkpath also succeeds when the folder already exists, so repeated runs pass.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/small-buttons.png");
    ASSERT_TRUE(window.grab().save(path)) << path.toStdString();
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(control->width() - 20, 10));
}

#include "VLSmallButtonsTests.moc"
