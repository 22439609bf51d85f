#pragma once

class QWidget;

// Front-window and full-screen tests and fades of top-level windows. Each takes any widget and works on its
// window. Main thread only.
namespace VLWindowExtensions {

// True for the active window; otherwise true exactly when the window is the frontmost shown window that has
// a frame (frameless windows, popups and tool tips are passed over).
bool isFrontmostWindow(const QWidget *widget);
// False while the active window is a panel (a tool window); otherwise isFrontmostWindow.
bool isFrontmostWindowIncludingPanels(const QWidget *widget);
bool isFullScreen(const QWidget *widget);

// See VLWindowFade.
void fadeIn(QWidget *widget);
void fadeOut(QWidget *widget);

} // namespace VLWindowExtensions
