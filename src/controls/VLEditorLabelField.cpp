/*
 * Moves the keyboard focus to a linked control on mouse release, if that control is set and still
 * exists.
 */
#include "VLEditorLabelField.h"

#include <QMouseEvent>

VLEditorLabelField::VLEditorLabelField(QWidget *parent)
    : QLabel(parent)
{
}

void VLEditorLabelField::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (m_firstReponderControl)
        m_firstReponderControl->setFocus(Qt::MouseFocusReason);
}
