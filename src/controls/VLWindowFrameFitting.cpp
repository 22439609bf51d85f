/*
 * Computes where a resized window goes, working on the outer frame and converting back to the
 * geometry inside it. The left edge is never adjusted.
 */
#include "VLWindowFrameFitting.h"

#include <QScreen>
#include <QWidget>

namespace VLWindowFrameFitting {

QRect frameKeepingTopEdge(const QRect &currentFrame, const QSize &size, const QRect &availableArea)
{
    QRect frame(currentFrame.topLeft(), size);
    if (availableArea.isEmpty())
        return frame;
    // In an area of rows 0 to 999, a frame at top 700 with height 400 ends at 1099 and moves up to
    // top 600.
    if (frame.bottom() > availableArea.bottom())
        frame.moveBottom(availableArea.bottom());
    if (frame.height() > availableArea.height()) {
        // setTop() keeps the bottom and so changes the height; the height must be set after it.
        frame.setTop(availableArea.top());
        frame.setHeight(availableArea.height());
    }
    return frame;
}

QRect availableArea(const QWidget *window)
{
    const QScreen *screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect geometryKeepingTopEdge(const QWidget *window, const QSize &size)
{
    const QRect geometry = window->geometry();
    const QRect frame = window->frameGeometry();
    const QMargins frameMargins(geometry.left() - frame.left(), geometry.top() - frame.top(),
                                frame.right() - geometry.right(), frame.bottom() - geometry.bottom());
    const QRect fitted = frameKeepingTopEdge(frame, size.grownBy(frameMargins), availableArea(window));
    return fitted.marginsRemoved(frameMargins);
}

} // namespace VLWindowFrameFitting
