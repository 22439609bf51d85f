#include "VLItemIndicatorButton.h"

#include "VLControlAction.h"

#include <QDynamicPropertyChangeEvent>

VLItemIndicatorButton::VLItemIndicatorButton(QWidget *parent)
    : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, [this] { VLControlAction::sendActionOfControl(this); });
    actionDidChange();
}

bool VLItemIndicatorButton::event(QEvent *event)
{
    // The action is kept as a property of the control; a change of it is a change of whether clicks stop here.
    if (event->type() == QEvent::DynamicPropertyChange)
        actionDidChange();
    return QPushButton::event(event);
}

void VLItemIndicatorButton::actionDidChange()
{
    setAttribute(Qt::WA_TransparentForMouseEvents, VLControlAction::action(this).isEmpty());
}
