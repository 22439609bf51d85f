/*
 * Runs the label's own release handling first, then emits clicked() for the left button only.
 */
#include "VLDisclosureLabelTextField.h"

#include <QMouseEvent>

VLDisclosureLabelTextField::VLDisclosureLabelTextField(QWidget *parent)
    : QLabel(parent)
{
}

void VLDisclosureLabelTextField::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked();
}
