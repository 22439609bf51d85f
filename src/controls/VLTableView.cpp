#include "VLTableView.h"

#include <QKeyEvent>

VLTableView::VLTableView(QWidget *parent) : QTableView(parent) {}

void VLTableView::keyPressEvent(QKeyEvent *event)
{
    const bool deleteKey = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (deleteKey && event->modifiers() == Qt::NoModifier && selectionModel() && selectionModel()->hasSelection()) {
        emit tableViewDeleteSelection(this);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
