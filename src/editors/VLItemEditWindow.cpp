/*
 * Passes window events on to the editor controller: close requests, locale changes and swipes. Two
 * flags steer closing: one skips the question to the controller, the other makes sure
 * windowWillClose is called once.
 */
#include "VLItemEditWindow.h"

#include "VLItemEditController.h"

#include <QCloseEvent>
#include <QNativeGestureEvent>

VLItemEditWindow::VLItemEditWindow(VLItemEditController *controller) : m_controller(controller) {}

void VLItemEditWindow::closeWithoutQuestions()
{
    // close() delivers the close event before it returns, so the flag covers just this close. It
    // is reset afterwards, which means the window must not be destroyed while the event is
    // handled.
    m_closingWithoutQuestions = true;
    close();
    m_closingWithoutQuestions = false;
}

void VLItemEditWindow::closeEvent(QCloseEvent *event)
{
    // Qt asks again when a closed window is closed once more; the editor has already let go then.
    if (m_closed) {
        event->accept();
        return;
    }
    if (!m_closingWithoutQuestions && !m_controller->windowShouldClose()) {
        event->ignore();
        return;
    }
    // Set before the controller is told, so that a further close coming from windowWillClose takes
    // the early way out above.
    m_closed = true;
    event->accept();
    m_controller->windowWillClose();
}

void VLItemEditWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        m_controller->currentLocaleDidChange();
}

bool VLItemEditWindow::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        const auto *gesture = static_cast<QNativeGestureEvent *>(event);
        // Other native gestures, such as zooming, fall through to the base class.
        if (gesture->gestureType() == Qt::SwipeNativeGesture) {
            m_controller->swipeWithEvent(gesture->delta().x());
            event->accept();
            return true;
        }
    }
    return QMainWindow::event(event);
}
