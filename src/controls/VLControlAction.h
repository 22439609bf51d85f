#pragma once

#include <QByteArray>

class QObject;
class QWidget;

// What a control sends when it is used, and to whom. The action is the name of a slot or invokable, taking
// nothing or the sender (a QObject *); the target may be left unset, and is then looked up when the action
// is sent or validated: the focus widget (or, with none, the active window) and its ancestors first (the
// library window is one of them), then the application controller.
namespace VLControlAction {

void setAction(QWidget *control, const QByteArray &action);
QByteArray action(const QWidget *control);
// Held weakly: a target that is deleted reads as unset.
void setTarget(QWidget *control, QObject *target);
QObject *target(const QWidget *control);

// Whether the object has a slot or invokable of that name that takes nothing or one QObject *.
bool respondsToAction(const QObject *object, const QByteArray &action);
// The explicit target when there is one, else the first object answering the action among the focus widget
// (or the active window) and its ancestors, then the application controller; null when nothing answers.
QObject *targetForAction(const QByteArray &action, QObject *explicitTarget, QObject *applicationController);
// Sends the action to its target; false, and logged, when there is none.
bool sendAction(const QByteArray &action, QObject *explicitTarget, QObject *applicationController,
                QObject *sender);
// Sends the control's own action and target from the control; nothing, and false, while it has no action.
bool sendActionOfControl(QWidget *control);

} // namespace VLControlAction
