#include "VLItemEditWindow.h"

#include "VLItemEditController.h"

#include <QCloseEvent>

VLItemEditWindow::VLItemEditWindow(VLItemEditController *controller) : m_controller(controller) {}

void VLItemEditWindow::closeWithoutQuestions()
{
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
    m_closed = true;
    event->accept();
    m_controller->windowWillClose();
}
