/*
 * Checks what the small views paint and report by grabbing them into images and comparing pixels
 * with palette colours, computed greys or an expected rectangle. Most views are grabbed without
 * being shown; the tests about partial repainting, scrolling and pane layout first wait for a real
 * window. The scroll view is checked through the shared notification centre, where an observer
 * counts what is posted.
 */
#include "controls/VLBlankView.h"
#include "controls/VLBorderView.h"
#include "controls/VLHorizontalResizeView.h"
#include "controls/VLScrollView.h"
#include "controls/VLStatusBarView.h"
#include "controls/VLZeroPixelSplitView.h"
#include "platform/VLColorExtensions.h"
#include "platform/VLNotificationCenter.h"

#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One fixed opaque format makes pixel values comparable with qRgb() and lets whole images be
// compared with ==.
QImage grabbedImage(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle holding every pixel that differs from the background.
QRect inkRect(const QImage &image, QRgb background)
{
    // Starts as a null rectangle, and uniting with a null one gives the other operand, so the
    // first differing pixel sets it. An image of pure background returns it unchanged, and
    // isValid() is then false.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

int greyOf(QRgb pixel)
{
    return qGray(pixel);
}

} // namespace

TEST(VLSmallViewsTests, StatusBarAndBorderDrawTheSeparatorAlongTheirEdge)
{
    VLStatusBarView statusBar;
    statusBar.resize(120, 22);
    VLBorderView border;
    border.resize(120, 10);
    const QRgb separator = VLColorExtensions::separatorColor(statusBar.palette()).rgb();

    const QImage bar = grabbedImage(statusBar);
    const QImage line = grabbedImage(border);
    // The first, a middle and the last column of 120 show that the line runs the full width; the
    // row next to it shows that it is one pixel thick.
    for (const int x : {0, 60, 119}) {
        EXPECT_EQ(bar.pixel(x, 0), separator) << x;
        EXPECT_NE(bar.pixel(x, 1), separator) << x;
        EXPECT_EQ(line.pixel(x, 9), separator) << x;
        EXPECT_NE(line.pixel(x, 8), separator) << x;
    }
}

TEST(VLSmallViewsTests, BlankViewCentresItsMessageOnItsBackground)
{
    VLBlankView blank;
    blank.resize(301, 120);
    EXPECT_EQ(blank.backgroundColor(), blank.palette().color(QPalette::Base));
    EXPECT_EQ(blank.textColor(), blank.palette().color(QPalette::Disabled, QPalette::Text));
    blank.setBackgroundColor(Qt::white);
    blank.setTextColor(Qt::black);
    EXPECT_FALSE(inkRect(grabbedImage(blank), qRgb(255, 255, 255)).isValid()) << "no message, only the background";

    blank.setMessageString(QStringLiteral("No Items"));
    const QSize text = blank.fontMetrics().size(0, blank.messageString());
    // Integer division rounds the offset down: a text 60 pixels wide would start at (301 - 60) / 2
    // = 120.
    const QRect expected(QPoint((301 - text.width()) / 2, (120 - text.height()) / 2), text);
    EXPECT_EQ(blank.messageRect(), expected);

    const QImage whole = grabbedImage(blank);
    const QRect ink = inkRect(whole, qRgb(255, 255, 255));
    ASSERT_TRUE(ink.isValid());
    EXPECT_TRUE(expected.contains(ink)) << "the message stays in its own box";
    // Left plus right is twice the centre, so a difference of 2 allows the ink to sit one pixel
    // off, as glyphs do not fill their box evenly.
    EXPECT_LE(std::abs((ink.left() + ink.right()) - (expected.left() + expected.right())), 2);

    // Repainting only the right half leaves the window as painting all of it did: the message stays whole.
    blank.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&blank));
    // Reads the pixels from the screen, because grab() would render the whole view afresh and hide
    // a faulty partial repaint. Pending events are processed first so that outstanding painting
    // arrives.
    const auto onScreen = [&blank] {
        QCoreApplication::processEvents();
        return blank.screen()->grabWindow(blank.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = onScreen();
    ASSERT_EQ(inkRect(before, qRgb(255, 255, 255)), ink);
    // Columns 150 to 300 cut through the centred message. A view that centred its text in the
    // exposed area instead of its full rectangle would shift it here.
    blank.repaint(QRect(150, 0, 151, 120));
    EXPECT_EQ(onScreen(), before);
}

TEST(VLSmallViewsTests, BlankViewWithoutBackgroundLetsItsParentShow)
{
    QWidget parent;
    parent.resize(200, 100);
    parent.setAutoFillBackground(true);
    QPalette red = parent.palette();
    red.setColor(QPalette::Window, Qt::red);
    parent.setPalette(red);
    auto *blank = new VLBlankView(&parent);
    blank->setGeometry(0, 0, 200, 100);

    EXPECT_EQ(grabbedImage(parent).pixel(5, 5), blank->palette().color(QPalette::Base).rgb());
    // An invalid colour stands for no background, so the red of the parent shows through.
    blank->setBackgroundColor(QColor());
    EXPECT_EQ(grabbedImage(parent).pixel(5, 5), qRgb(255, 0, 0));
}

TEST(VLSmallViewsTests, ScrollViewPostsOneNotificationPerScrollStep)
{
    VLScrollView scrollView;
    auto *content = new QWidget;
    content->setFixedSize(100, 2000);
    scrollView.setWidget(content);
    scrollView.resize(150, 200);
    scrollView.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scrollView));

    int posted = 0;
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    // The lambda holds references to locals of this test, so the observer has to be removed before
    // they go out of scope.
    const auto token = center.addObserver(VLScrollViewDidReflectClipViewNotification, nullptr,
                                          [&](const VLNotification &notification) {
                                              EXPECT_EQ(notification.object, &scrollView);
                                              ++posted;
                                          });
    QScrollBar *bar = scrollView.verticalScrollBar();
    for (int step = 1; step <= 3; ++step) {
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // The count is right straight after each step, so the notification is posted during the
        // scroll and not from a later event.
        EXPECT_EQ(posted, step);
    }
    // Setting the value the bar already has changes nothing, so nothing may be posted.
    bar->setValue(bar->value());
    EXPECT_EQ(posted, 3) << "no scroll, no notification";
    QTest::keyClick(&scrollView, Qt::Key_PageDown);
    EXPECT_EQ(posted, 4);
    center.removeObserver(token);
}

TEST(VLSmallViewsTests, HorizontalResizeViewDrawsItsGradientLinesAndGrip)
{
    VLHorizontalResizeView grip;
    grip.resize(200, 20);
    // A grip 7 wide centred in 200 would start at 96.5 and is expected at the whole pixel 97;
    // vertically (20 - 10) / 2 gives 5.
    EXPECT_EQ(grip.gripRect(), QRectF(97, 5, 7, 10));

    const QImage image = grabbedImage(grip);
    // Column 150 is clear of the grip, which ends at 104. The greys are fractions of 255: 0.95 is
    // about 242, 0.9 about 230 and 0.6 is 153, with a small tolerance for rounding.
    EXPECT_NEAR(greyOf(image.pixel(150, 0)), 255, 1);
    EXPECT_NEAR(greyOf(image.pixel(150, 9)), 243, 2) << "the gradient nears 0.95 at the middle";
    EXPECT_NEAR(greyOf(image.pixel(150, 12)), 230, 1);
    EXPECT_NEAR(greyOf(image.pixel(0, 5)), 153, 1);
    EXPECT_NEAR(greyOf(image.pixel(150, 19)), 153, 1);
    EXPECT_NE(image.pixel(98, 10), image.pixel(150, 10)) << "the grip is drawn in the middle";
}

TEST(VLSmallViewsTests, ZeroPixelSplitViewLetsItsPanesTouch)
{
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        VLZeroPixelSplitView split(orientation);
        auto *first = new QWidget;
        auto *second = new QWidget;
        split.addWidget(first);
        split.addWidget(second);
        split.resize(300, 300);
        split.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&split));
        // QRect::right() and bottom() name the last pixel inside, so touching panes differ by
        // exactly one.
        if (orientation == Qt::Horizontal)
            EXPECT_EQ(first->geometry().right() + 1, second->geometry().left());
        else
            EXPECT_EQ(first->geometry().bottom() + 1, second->geometry().top());
        EXPECT_EQ(split.handleWidth(), 0);
    }
}
