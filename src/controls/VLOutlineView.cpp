#include "VLOutlineView.h"

#include "controls/VLOutlineViewDelegate.h"
#include "controls/VLOutlineViewExtensions.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>

VLOutlineView::VLOutlineView(QWidget *parent) : QTreeView(parent) {}

QMenu *VLOutlineView::menuForEvent(const QPoint &position)
{
    const QModelIndex clicked = indexAt(position).siblingAtColumn(0);
    if (clicked.isValid() && clicked != VLOutlineViewExtensions::selectedItem(*this))
        selectionModel()->setCurrentIndex(clicked,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return m_menu;
}

void VLOutlineView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (m_delegate && event->modifiers().testFlag(Qt::ControlModifier))
            m_delegate->outlineViewDeleteSelection(this);
        event->accept();
        return;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        if (m_delegate)
            m_delegate->outlineViewEnterKeyPressed(this);
        event->accept();
        return;
    default:
        QTreeView::keyPressEvent(event);
    }
}

void VLOutlineView::contextMenuEvent(QContextMenuEvent *event)
{
    if (QMenu *menu = menuForEvent(event->pos()))
        menu->popup(event->globalPos());
    else
        event->ignore();
}

void VLOutlineView::focusInEvent(QFocusEvent *event)
{
    QTreeView::focusInEvent(event);
    // Inside a scrolling pane the list may be out of sight when the keyboard reaches it.
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        auto *scrollArea = qobject_cast<QScrollArea *>(ancestor);
        if (scrollArea && scrollArea->widget() && scrollArea->widget()->isAncestorOf(this)) {
            // The whole list, not only its current row, which is what ensureWidgetVisible would show.
            const QRect frame(mapTo(scrollArea->widget(), QPoint(0, 0)), size());
            const QPoint centre = frame.center();
            scrollArea->ensureVisible(centre.x(), centre.y(), frame.right() + 1 - centre.x(),
                                      frame.bottom() + 1 - centre.y());
            return;
        }
    }
}

bool VLOutlineView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A click on an unselected row's name selects the row; it must not start renaming it as well.
    const bool byMouse =
        event && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                  event->type() == QEvent::MouseButtonDblClick);
    if (byMouse && index.isValid() && !selectionModel()->isRowSelected(index.row(), index.parent()))
        return false;
    return QTreeView::edit(index, trigger, event);
}
