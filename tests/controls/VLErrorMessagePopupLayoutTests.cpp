/*
 * Checks the callout's geometry as plain arithmetic, without opening a window: the size that suits
 * given texts, the frame and arrow shift beside an anchor, and the outline with its arrow. Sizing
 * and placing each walk a table of cases. Placing and outline share one convention: the arrow
 * shift is counted from the window's centre, negative to the left.
 */
#include "controls/VLErrorMessagePopupLayout.h"

#include <gtest/gtest.h>

namespace Layout = VLErrorMessagePopupLayout;

namespace {

// The fields of a 164 x 84 window: 10-point side margins, and a message area 35 high.
const Layout::FieldSizes FieldsAtMinimum{144, 144, 35};

struct SizingCase
{
    const char *name;
    qreal titleWidth;
    qreal messageHeight;
    QSizeF expectedSize;
    // Width handed to the measuring callback, 26 less than the resulting window's width.
    qreal expectedMessageWidth;
};

} // namespace

TEST(VLErrorMessagePopupLayoutTests, sizesTheWindowToTheTextsWithinItsLimits)
{
    // Width is the title plus 26, kept between 164 and 400. Height is 84 plus what the message,
    // with 6 added, needs beyond its 35-high area: 100 + 6 - 35 = 71 gives 155. At 345 the sum is
    // exactly 400; one point more passes the limit, and from there the height stays at 406.
    const SizingCase cases[] = {
        {"one word, no reason", 40, 0, {164, 84}, 138},
        {"title that just fits", 138, 29, {164, 84}, 138},
        {"wider title widens the message too", 200, 29, {226, 84}, 200},
        {"title beyond the width limit", 1000, 29, {400, 84}, 374},
        {"taller message", 40, 100, {164, 155}, 138},
        {"message just under the limit", 40, 345, {164, 400}, 138},
        {"message just over the limit", 40, 346, {164, 406}, 138},
        {"very long message", 40, 5000, {164, 406}, 138},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at an impossible width, so the check below also fails if the message was not
        // measured.
        qreal measuredAt = -1;
        const QSizeF size = Layout::windowSizeToFit(
            c.titleWidth,
            [&](qreal width) {
                measuredAt = width;
                return c.messageHeight;
            },
            FieldsAtMinimum);
        EXPECT_EQ(size, c.expectedSize);
        EXPECT_EQ(measuredAt, c.expectedMessageWidth);
    }
}

namespace {

struct PlacingCase
{
    const char *name;
    QRectF anchor;
    QPointF expectedOrigin;
    qreal expectedAdjustment;
    Qt::Edge expectedEdge;
};

} // namespace

TEST(VLErrorMessagePopupLayoutTests, placesTheCalloutOnScreenWithTheArrowOnTheAnchor)
{
    const QSizeF window(200, 100);
    const QRectF visible(0, 30, 1000, 770); // a panel along the top of the screen
    // Centring on the anchor at x 5 would put the window's left side at 15 - 100 = -85, so it
    // stops at 0 and the arrow takes the -85. An anchor at y 130 leaves exactly the 100 points
    // needed above it; one at 60 does not, so the window goes below, to 60 + 20 = 80.
    const PlacingCase cases[] = {
        {"above the anchor", {400, 400, 20, 20}, {310, 300}, 0, Qt::BottomEdge},
        {"at the left edge", {5, 400, 20, 20}, {0, 300}, -85, Qt::BottomEdge},
        {"at the right edge", {980, 400, 10, 20}, {800, 300}, 85, Qt::BottomEdge},
        {"just room above", {400, 130, 20, 20}, {310, 30}, 0, Qt::BottomEdge},
        {"near the top: below the anchor", {400, 60, 20, 20}, {310, 80}, 0, Qt::TopEdge},
        {"top left corner", {0, 30, 10, 10}, {0, 40}, -95, Qt::TopEdge},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto placement = Layout::windowFrameToCalloutFromRect(c.anchor, window, visible);
        EXPECT_EQ(placement.frame, QRectF(c.expectedOrigin, window));
        EXPECT_EQ(placement.calloutXAdjustment, c.expectedAdjustment);
        EXPECT_EQ(placement.calloutEdge, c.expectedEdge);
        // Wherever the window went, the arrow's apex is over the anchor's centre.
        EXPECT_EQ(placement.frame.left() + window.width() / 2 + placement.calloutXAdjustment,
                  c.anchor.center().x());
    }
}

TEST(VLErrorMessagePopupLayoutTests, drawsTheArrowOnItsEdgeAtTheShiftedCentre)
{
    const QSizeF size(200, 100);
    const QPainterPath below = Layout::calloutPath(size, Qt::BottomEdge, -40);
    EXPECT_TRUE(below.contains(QPointF(100, 40)));   // body
    EXPECT_TRUE(below.contains(QPointF(60, 97)));    // arrow tip, 40 left of the centre
    EXPECT_FALSE(below.contains(QPointF(100, 97)));  // no arrow at the centre
    EXPECT_FALSE(below.contains(QPointF(0.5, 0.5))); // rounded corner

    const QPainterPath above = Layout::calloutPath(size, Qt::TopEdge, 0);
    EXPECT_TRUE(above.contains(QPointF(100, 3)));  // arrow tip
    EXPECT_FALSE(above.contains(QPointF(60, 3)));  // the band beside the arrow stays clear
    EXPECT_TRUE(above.contains(QPointF(100, 95))); // body
}
