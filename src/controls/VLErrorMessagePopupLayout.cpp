/*
 * Works out the callout's geometry: the window's size from its texts, its position beside the
 * anchor, and the outline to draw. The edge and the arrow shift found by the placement are the
 * values calloutPath takes, which turns the shift back into an arrow tip at the anchor's centre.
 * Nothing is stored between the calls.
 */
#include "VLErrorMessagePopupLayout.h"

#include <QPolygonF>

#include <algorithm>

namespace VLErrorMessagePopupLayout {

QSizeF windowSizeToFit(qreal titleWidth, const std::function<qreal(qreal width)> &messageHeightAtWidth,
                       const FieldSizes &fieldsAtMinimumSize)
{
    // What surrounds the fields keeps its size, so the window grows by what the title field lacks.
    // With a field of 144 and a title of 200 the width is 164 + 200 - 144 + 6 = 226.
    const qreal width =
        std::clamp(MinimumWindowWidth + titleWidth - fieldsAtMinimumSize.titleFieldWidth + TextMargin,
                   MinimumWindowWidth, MaximumWindowWidth);
    const qreal widthChange = width - MinimumWindowWidth;

    const qreal messageWidth = fieldsAtMinimumSize.messageFieldWidth + widthChange - TextMargin;
    const qreal messageHeight = messageHeightAtWidth(messageWidth) + TextMargin;
    // The same sum for the height: a message of 60 in a field of 50 gives 84 + 66 - 50 = 100.
    qreal height = MinimumWindowHeight + messageHeight - fieldsAtMinimumSize.messageFieldHeight;
    if (height > HeightLimit)
        height = MaximumWindowHeight;
    else if (height < MinimumWindowHeight)
        height = MinimumWindowHeight;
    return {width, height};
}

Placement windowFrameToCalloutFromRect(const QRectF &anchorOnScreen, const QSizeF &windowSize,
                                       const QRectF &visibleScreen)
{
    Placement placement;
    qreal x = anchorOnScreen.center().x() - windowSize.width() / 2;
    qreal y = anchorOnScreen.top() - windowSize.height();

    if (x < visibleScreen.left()) {
        // Negative on this side: with the screen starting at 0, a window 200 wide centred on 20
        // would start at -80, so it moves to 0 and the arrow goes 80 left of its centre, back to
        // 20.
        placement.calloutXAdjustment = x - visibleScreen.left();
        x = visibleScreen.left();
    } else if (x + windowSize.width() > visibleScreen.right()) {
        placement.calloutXAdjustment = x + windowSize.width() - visibleScreen.right();
        x = visibleScreen.right() - windowSize.width();
    }

    if (y < visibleScreen.top()) {
        placement.calloutEdge = Qt::TopEdge;
        y = anchorOnScreen.bottom();
    }
    placement.frame = QRectF(QPointF(x, y), windowSize);
    return placement;
}

QPainterPath calloutPath(const QSizeF &size, Qt::Edge calloutEdge, qreal calloutXAdjustment)
{
    const bool arrowAtBottom = calloutEdge == Qt::BottomEdge;
    const QRectF body(0, arrowAtBottom ? 0 : ArrowHeight, size.width(), size.height() - ArrowHeight);
    const qreal apexX = size.width() / 2 + calloutXAdjustment;
    const qreal baseY = arrowAtBottom ? body.bottom() : body.top();
    const qreal apexY = arrowAtBottom ? size.height() : 0;

    QPainterPath path;
    path.addRoundedRect(body, CornerRadius, CornerRadius);
    path.addPolygon(QPolygonF({QPointF(apexX - ArrowHalfWidth, baseY), QPointF(apexX, apexY),
                               QPointF(apexX + ArrowHalfWidth, baseY)}));
    // addPolygon leaves the triangle open; this adds its third side, along the body's edge.
    path.closeSubpath();
    // One filled shape: where body and arrow meet must not cancel out.
    path.setFillRule(Qt::WindingFill);
    return path.simplified();
}

} // namespace VLErrorMessagePopupLayout
