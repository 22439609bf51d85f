/*
 * Makes a tree view select a row before anything in it is edited or acted upon. Two guards share
 * that rule: edit() covers the view's own item editors, while the event filter covers line edits
 * inside cell widgets, which receive their mouse presses directly. The filter starts on the
 * viewport and spreads to each cell widget and its descendants as they are added. Enter and
 * Ctrl+Delete bypass the base class and go to the delegate, if one is set.
 */
#include "VLOutlineView.h"

#include "controls/VLOutlineViewDelegate.h"
#include "controls/VLFocusScrolling.h"
#include "controls/VLOutlineViewExtensions.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QLineEdit>

VLOutlineView::VLOutlineView(QWidget *parent) : QTreeView(parent)
{
    // Cell widgets are the viewport's children; their fields are watched from the moment they are added.
    viewport()->installEventFilter(this);
}

QMenu *VLOutlineView::menuForEvent(const QPoint &position)
{
    // Column 0 is taken because selectedItem answers in that column; a click in another column of
    // the selected row then compares equal. A click below the last row gives an invalid index,
    // which leaves the selection alone but still answers the menu.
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
        // Accepted even without Ctrl or a delegate, so the key does not travel on to a parent
        // widget.
        event->accept();
        return;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // The base class does not see this key, so it cannot emit activated for it.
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
    VLFocusScrolling::scrollListIntoView(this);
}

bool VLOutlineView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    // Watched cell widgets report their new children here too, so fields added to them later are
    // also covered.
    case QEvent::ChildAdded:
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            watchCellWidget(child);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (auto *field = qobject_cast<QLineEdit *>(watched); field && !mayEditFieldInCell(field)) {
            // The click selects the row, as a click beside the field would; editing waits for the next one.
            const QModelIndex row = indexAt(cellWidgetOf(field)->mapTo(viewport(), QPoint(0, 0)));
            selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            // Qt can give a clicked field the focus before the press reaches this filter, so
            // swallowing the press is not enough.
            setFocus(Qt::MouseFocusReason);
            return true;
        }
        break;
    default:
        break;
    }
    return QTreeView::eventFilter(watched, event);
}

void VLOutlineView::watchCellWidget(QWidget *widget)
{
    // The widget may arrive with its children already built, hence the walk. Installing the filter
    // again on the same object does not make it run twice.
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(this);
}

QWidget *VLOutlineView::cellWidgetOf(QWidget *widget) const
{
    // For a field in a box in a cell widget this climbs two steps and stops at the cell widget. A
    // widget outside the viewport would end at its top-level window, so mayEditFieldInCell checks
    // for that first.
    while (widget->parentWidget() && widget->parentWidget() != viewport())
        widget = widget->parentWidget();
    return widget;
}

bool VLOutlineView::mayEditFieldInCell(QLineEdit *field) const
{
    if (!viewport()->isAncestorOf(field))
        return true;
    // The cell widget's top-left corner finds the row; where no row lies there, nothing could be
    // selected first and editing is allowed.
    const QModelIndex row = indexAt(cellWidgetOf(field)->mapTo(viewport(), QPoint(0, 0)));
    return !row.isValid() || selectionModel()->isRowSelected(row.row(), row.parent());
}

bool VLOutlineView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A click on an unselected row's name selects the row; it must not start renaming it as well.
    const bool byMouse =
        event && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                  event->type() == QEvent::MouseButtonDblClick);
    // Calls with a key event or no event, such as F2 or edit() from code, pass even for an
    // unselected row.
    if (byMouse && index.isValid() && !selectionModel()->isRowSelected(index.row(), index.parent()))
        return false;
    return QTreeView::edit(index, trigger, event);
}
