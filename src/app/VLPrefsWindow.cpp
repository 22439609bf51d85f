/*
 * Routes Escape through close(), so it reaches closeEvent just as the close button does; there a
 * handler may refuse, and with none set the window closes.
 */
#include "VLPrefsWindow.h"

#include <QCloseEvent>
#include <QShortcut>

VLPrefsWindow::VLPrefsWindow(QWidget *parent) : QMainWindow(parent)
{
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void VLPrefsWindow::closeEvent(QCloseEvent *event)
{
    if (m_shouldClose && !m_shouldClose())
        event->ignore();
    else
        QMainWindow::closeEvent(event);
}
