/*
 * Routes keys, context clicks and focus for a table. Deletion, Enter and Space are offered to the
 * delegate first and reach QTableView only when it declines or none is set, while a context click
 * settles the selection before the menu opens.
 */
#include "VLTableView.h"

#include "VLFocusScrolling.h"
#include "VLTableViewDelegate.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

VLTableView::VLTableView(QWidget *parent) : QTableView(parent) {}

QMenu *VLTableView::menuForEvent(const QPoint &position)
{
    const QModelIndex clicked = indexAt(position);
    // A click on one of three selected rows keeps all three for the menu; a click below the last
    // row changes nothing.
    if (clicked.isValid() && !selectionModel()->isRowSelected(clicked.row(), clicked.parent()))
        selectionModel()->setCurrentIndex(clicked, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return m_menu;
}

void VLTableView::commitEditingCell()
{
    // The open editor is looked up through the current index, the cell that isEditingIndex also
    // compares with.
    QWidget *editor = state() == EditingState ? indexWidget(currentIndex()) : nullptr;
    if (!editor)
        return;
    // The commit has to come first, since closing gives up the editor and the text in it.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void VLTableView::showDeleteAnimation(const std::function<void()> &completion)
{
    // Calling an empty std::function would throw.
    if (completion)
        completion();
}

void VLTableView::showDeleteAnimationForRows(const QList<int> &, const std::function<void()> &completion)
{
    showDeleteAnimation(completion);
}

void VLTableView::keyPressEvent(QKeyEvent *event)
{
    bool handled = false;
    if (m_delegate) {
        switch (event->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            handled = m_delegate->tableViewDeleteSelection(this);
            break;
        case Qt::Key_Enter:
        case Qt::Key_Return:
            handled = m_delegate->tableViewEnterKeyPressed(this);
            break;
        case Qt::Key_Space:
            handled = m_delegate->tableViewSpaceKeyPressed(this, event->modifiers().testFlag(Qt::ShiftModifier));
            break;
        default:
            break;
        }
    }
    if (handled)
        event->accept();
    else
        QTableView::keyPressEvent(event);
}

void VLTableView::contextMenuEvent(QContextMenuEvent *event)
{
    // With no menu the event is ignored, so that it can pass on to the parent widget.
    if (QMenu *menu = menuForEvent(event->pos()))
        menu->popup(event->globalPos());
    else
        event->ignore();
}

void VLTableView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    VLFocusScrolling::scrollListIntoView(this);
}
