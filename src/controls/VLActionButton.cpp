/*
 * Makes a push button open its menu on the press instead of clicking on the release. A left press
 * or Space goes through showMenu(), which holds the button down; the menu's aboutToHide signal
 * raises it again through menuDidEnd(). Without a menu the events go on to QPushButton, which
 * clicks as usual.
 */
#include "VLActionButton.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

VLActionButton::VLActionButton(QWidget *parent)
    : QPushButton(parent)
{
}

void VLActionButton::setMenu(QMenu *menu)
{
    // The old menu is let go first, so its closing cannot raise the button while the new one is
    // open.
    if (m_menu)
        disconnect(m_menu, &QMenu::aboutToHide, this, &VLActionButton::menuDidEnd);
    m_menu = menu;
    if (m_menu)
        connect(m_menu, &QMenu::aboutToHide, this, &VLActionButton::menuDidEnd);
}

void VLActionButton::showMenu()
{
    if (!m_menu)
        return;
    setDown(true);
    // bottomLeft() is the last row inside the button, hence the extra 1: at a height of 24 the
    // menu opens at y = 23 + 1 + 3 = 27.
    m_menu->popup(mapToGlobal(rect().bottomLeft() + QPoint(0, 1 + MenuOffset)));
}

void VLActionButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_menu) {
        showMenu();
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void VLActionButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The release belongs to the menu that the press opened.
    if (m_menu && m_menu->isVisible()) {
        event->accept();
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

void VLActionButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && m_menu) {
        showMenu();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void VLActionButton::keyReleaseEvent(QKeyEvent *event)
{
    // As with the mouse, the release belongs to the open menu.
    if (event->key() == Qt::Key_Space && m_menu && m_menu->isVisible()) {
        event->accept();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

void VLActionButton::menuDidEnd()
{
    setDown(false);
}
