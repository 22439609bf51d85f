/*
 * Decides which window is in front, asking Qt for the active window first and falling back on the
 * order kept by VLWindowActivationOrder. The fades are passed on to VLWindowFade.
 */
#include "VLWindowExtensions.h"

#include "VLWindowActivationOrder.h"
#include "VLWindowFade.h"

#include <QApplication>

namespace {

// The windows without a frame, which never count as the front window.
bool isBorderlessWindow(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || window->windowFlags().testFlag(Qt::FramelessWindowHint);
}

} // namespace

bool VLWindowExtensions::isFrontmostWindow(const QWidget *widget)
{
    const QWidget *window = widget->window();
    if (QApplication::activeWindow() == window)
        return true;
    for (const QWidget *candidate : VLWindowActivationOrder::shared().windows()) {
        // The first framed, visible window settles the answer: with a tool tip before window A
        // before window B, A gives true and B false.
        if (candidate->isVisible() && !isBorderlessWindow(candidate))
            return candidate == window;
    }
    return false;
}

bool VLWindowExtensions::isFrontmostWindowIncludingPanels(const QWidget *widget)
{
    const QWidget *active = QApplication::activeWindow();
    // Checked before the widget's own window, so even the active panel itself gets false here.
    if (active && active->windowType() == Qt::Tool)
        return false;
    return isFrontmostWindow(widget);
}

bool VLWindowExtensions::isFullScreen(const QWidget *widget)
{
    return widget->window()->isFullScreen();
}

void VLWindowExtensions::fadeIn(QWidget *widget)
{
    VLWindowFade::fadeIn(widget);
}

void VLWindowExtensions::fadeOut(QWidget *widget)
{
    VLWindowFade::fadeOut(widget);
}
