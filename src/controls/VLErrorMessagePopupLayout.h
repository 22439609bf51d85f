#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>

// Size and place of the error callout, as pure functions so that they can be checked without a screen.
// Screen coordinates grow downwards, as everywhere in Qt.
namespace VLErrorMessagePopupLayout {

inline constexpr qreal MinimumWindowWidth = 164;
inline constexpr qreal MinimumWindowHeight = 84;
inline constexpr qreal MaximumWindowWidth = 400;
// A window that would grow beyond 400 is made 406 high; the width has no such step.
inline constexpr qreal HeightLimit = 400;
inline constexpr qreal MaximumWindowHeight = 406;
// Added to the measured title width and message height so that the text never touches its field's edge.
inline constexpr qreal TextMargin = 6;
// The band along one edge that the arrow occupies; the body never covers it.
inline constexpr qreal ArrowHeight = 14;
inline constexpr qreal ArrowHalfWidth = 13.5;
inline constexpr qreal CornerRadius = 5;

// The text fields' sizes while the window has its minimum size; both fields widen with the window, and the
// message field also grows in height with it.
struct FieldSizes
{
    qreal titleFieldWidth = 0;
    qreal messageFieldWidth = 0;
    qreal messageFieldHeight = 0;
};

// The window size that shows the title on one line of the measured width and the message wrapped at the
// width the window then gives it, within the limits above. messageHeightAtWidth measures the message at a
// width.
QSizeF windowSizeToFit(qreal titleWidth, const std::function<qreal(qreal width)> &messageHeightAtWidth,
                       const FieldSizes &fieldsAtMinimumSize);

struct Placement
{
    QRectF frame;
    // How far the arrow lies right of the window's centre: the window moved by that much to stay on screen
    // while the arrow still points at the anchor's centre.
    qreal calloutXAdjustment = 0;
    // The edge that carries the arrow: the bottom when the callout stands above the anchor, the top when it
    // hangs below it.
    Qt::Edge calloutEdge = Qt::BottomEdge;
};

// Above the anchor with the arrow at its horizontal centre; below it when the screen's visible area has no
// room above; shifted sideways to stay within that area.
Placement windowFrameToCalloutFromRect(const QRectF &anchorOnScreen, const QSizeF &windowSize,
                                       const QRectF &visibleScreen);

// The outline to fill in a callout of that size: the rounded body and the arrow as one path.
QPainterPath calloutPath(const QSizeF &size, Qt::Edge calloutEdge, qreal calloutXAdjustment);

} // namespace VLErrorMessagePopupLayout
