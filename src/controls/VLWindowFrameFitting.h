#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where a window goes when it must change its size: its top edge stays, and it stays on the screen.
namespace VLWindowFrameFitting {

// The frame of the new size with the current frame's top left, moved up when its bottom would leave the
// available area, and cut to that area's height when it is taller. An empty area keeps the frame as it is.
QRect frameKeepingTopEdge(const QRect &currentFrame, const QSize &size, const QRect &availableArea);
// The available area of the screen the window is on; empty without a screen.
QRect availableArea(const QWidget *window);
// The window's geometry (without its frame) for a new size of it, its frame placed as frameKeepingTopEdge
// places frames on the window's screen.
QRect geometryKeepingTopEdge(const QWidget *window, const QSize &size);

} // namespace VLWindowFrameFitting
