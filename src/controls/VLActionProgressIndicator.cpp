#include "VLActionProgressIndicator.h"

#include "VLControlAction.h"

#include <QMouseEvent>

VLActionProgressIndicator::VLActionProgressIndicator(QWidget *parent) : QProgressBar(parent) {}

void VLActionProgressIndicator::mousePressEvent(QMouseEvent *event)
{
    // The indicator knows no application controller: an action without a target stays in the windows.
    if (!m_action.isEmpty() && rect().contains(event->position().toPoint()))
        VLControlAction::sendAction(m_action, m_target, nullptr, this);
    QProgressBar::mousePressEvent(event);
}
