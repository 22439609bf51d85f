/*
 * Adds the sidebar's own mouse, focus, paste and drag handling to the outline. A left press is
 * tested against the row's accessory first, and one that hits it becomes a signal and does not
 * reach the base class, so it does not select the row. Questions about focus and paste go to the
 * sidebar delegate. Without one, the outline keeps the focus and refuses to paste.
 */
#include "VLSidebarOutlineView.h"

#include "VLSidebarCellDelegate.h"
#include "VLSidebarModel.h"
#include "VLSidebarOutlineDelegate.h"
#include "VLSidebarRowStatus.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

VLSidebarOutlineView::VLSidebarOutlineView(QWidget *parent) : VLOutlineView(parent)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the tree view measure one row for all, so every row must keep the same height.
    setUniformRowHeights(true);
    setItemDelegate(new VLSidebarCellDelegate(this));
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
    connect(qApp, &QApplication::focusChanged, this, &VLSidebarOutlineView::focusDidChange);
}

VLSidebarOutlineView::~VLSidebarOutlineView()
{
    // The base destructors can still move the focus, and QObject drops its connections last, so
    // the slot could otherwise run on a view already partly destroyed.
    disconnect(qApp, &QApplication::focusChanged, this, &VLSidebarOutlineView::focusDidChange);
}

VLSidebarOutlineDelegate *VLSidebarOutlineView::sidebarDelegate() const
{
    // Null when there is no delegate or when it is a plain outline delegate, so callers must
    // check.
    return dynamic_cast<VLSidebarOutlineDelegate *>(delegate());
}

QRect VLSidebarOutlineView::accessoryRect(const QModelIndex &index) const
{
    return VLSidebarCellDelegate::accessoryRect(visualRect(index), index, font());
}

void VLSidebarOutlineView::mousePressEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    if (event->button() == Qt::LeftButton) {
        if (!index.isValid()) {
            // The base class handles the press first; clearing afterwards leaves nothing selected
            // whatever it did.
            VLOutlineView::mousePressEvent(event);
            clearSelection();
            return;
        }
        if (index.data(VLSidebarModel::KindRole).toString() ==
                VLSidebarRowStatus::identifier(VLSidebarRowStatus::ProgressCell) &&
            accessoryRect(index).contains(position)) {
            event->accept();
            emit progressIndicatorClicked(index);
            return;
        }
        // A button without an action lets the click through to the row.
        if (index.data(VLSidebarModel::StatusButtonActionRole).toBool()) {
            const QRect button = accessoryRect(index);
            if (button.contains(position)) {
                event->accept();
                emit statusButtonClicked(index, button);
                return;
            }
        }
    }
    VLOutlineView::mousePressEvent(event);
}

void VLSidebarOutlineView::focusDidChange(QWidget *oldWidget, QWidget *newWidget)
{
    // The signal reports focus changes of the whole application, not just this view's.
    if (newWidget != this)
        return;
    VLSidebarOutlineDelegate *outlineDelegate = sidebarDelegate();
    if (!outlineDelegate || outlineDelegate->outlineViewShouldBecomeFirstResponder(this))
        return;
    // A hidden or disabled widget cannot take the focus, so then it is only given up. Setting it
    // emits focusChanged again, but with another new widget, so the check above ends that call.
    if (oldWidget && oldWidget != this && oldWidget->isVisible() && oldWidget->isEnabled())
        oldWidget->setFocus(Qt::OtherFocusReason);
    else
        clearFocus();
}

bool VLSidebarOutlineView::validateAction(const QByteArray &action) const
{
    if (action == "cut" || action == "copy")
        return false;
    if (action != "paste")
        return true;
    VLSidebarOutlineDelegate *outlineDelegate = sidebarDelegate();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    return outlineDelegate && data &&
           outlineDelegate->outlineViewCanPaste(const_cast<VLSidebarOutlineView *>(this), *data);
}

void VLSidebarOutlineView::pasteFromClipboard()
{
    VLSidebarOutlineDelegate *outlineDelegate = sidebarDelegate();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // A key press comes here without validateAction, so the delegate is asked again before it
    // pastes.
    if (outlineDelegate && data && outlineDelegate->outlineViewCanPaste(this, *data))
        outlineDelegate->outlineViewPaste(this, *data);
    else
        QApplication::beep();
}

void VLSidebarOutlineView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Cut || event == QKeySequence::Copy) {
        // Accepted though nothing is done, so that the keys reach neither the base class nor a
        // parent widget.
        event->accept();
        return;
    }
    if (event == QKeySequence::Paste) {
        pasteFromClipboard();
        event->accept();
        return;
    }
    VLOutlineView::keyPressEvent(event);
}

void VLSidebarOutlineView::startDrag(Qt::DropActions)
{
    const QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty() || !model())
        return;
    QMimeData *data = model()->mimeData(indexes);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    // The drag takes ownership of the data, so it is not deleted here.
    drag->setMimeData(data);
    // Only a copy is offered and the result is not read, so this method removes no row when the
    // drag ends.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}
