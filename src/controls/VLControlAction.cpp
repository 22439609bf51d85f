/*
 * Keeps an action name and a target on a widget as dynamic properties and turns them into a method
 * call through Qt's meta-object system. Sending settles the target, looks up the method's index on
 * it and invokes that method before returning. The same lookup answers whether an object responds
 * to an action, so both agree on which signatures count.
 */
#include "VLControlAction.h"

#include "platform/VLLog.h"

#include <QApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace VLControlAction {

namespace {

const char *const ActionProperty = "vlControlAction";
const char *const TargetProperty = "vlControlTarget";

// The index of the method named action that takes nothing or one QObject *; -1 when there is none. A slot
// whose sender argument has a default is listed twice, and the form that takes the sender wins.
int actionMethodIndex(const QObject *object, const QByteArray &action)
{
    // Accepting null here lets callers pass on a missing target or controller unchecked.
    if (!object || action.isEmpty())
        return -1;
    const QMetaObject *meta = object->metaObject();
    int withoutSender = -1;
    // Inherited methods have the lower indexes, so counting down meets the most derived class
    // first.
    for (int index = meta->methodCount() - 1; index >= 0; --index) {
        const QMetaMethod method = meta->method(index);
        if (method.methodType() == QMetaMethod::Signal || method.access() != QMetaMethod::Public ||
            method.name() != action)
            continue;
        if (method.parameterCount() == 1 && method.parameterType(0) == QMetaType::QObjectStar)
            return index;
        // Remembered, not returned, because the form taking the sender may still follow at a lower
        // index; the test for a negative value keeps the first one met.
        if (method.parameterCount() == 0 && withoutSender < 0)
            withoutSender = index;
    }
    return withoutSender;
}

} // namespace

void setAction(QWidget *control, const QByteArray &action)
{
    control->setProperty(ActionProperty, action);
}

QByteArray action(const QWidget *control)
{
    return control->property(ActionProperty).toByteArray();
}

void setTarget(QWidget *control, QObject *target)
{
    control->setProperty(TargetProperty, QVariant::fromValue(QPointer<QObject>(target)));
}

QObject *target(const QWidget *control)
{
    return control->property(TargetProperty).value<QPointer<QObject>>().data();
}

bool respondsToAction(const QObject *object, const QByteArray &action)
{
    return actionMethodIndex(object, action) >= 0;
}

QObject *targetForAction(const QByteArray &action, QObject *explicitTarget, QObject *applicationController)
{
    // Returned without asking whether it responds, so an explicit target lacking the method makes
    // sendAction() fail instead of trying the focus chain.
    if (explicitTarget)
        return explicitTarget;
    // With nothing focused the active window itself still answers, as it would with focus inside it.
    QWidget *first = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    // parentWidget() also leads out of a window to its parent, so a dialog's parent window is
    // asked after the dialog.
    for (QWidget *widget = first; widget; widget = widget->parentWidget()) {
        if (respondsToAction(widget, action))
            return widget;
    }
    return respondsToAction(applicationController, action) ? applicationController : nullptr;
}

bool sendAction(const QByteArray &action, QObject *explicitTarget, QObject *applicationController,
                QObject *sender)
{
    QObject *target = targetForAction(action, explicitTarget, applicationController);
    const int index = actionMethodIndex(target, action);
    // Covers both a null target and an explicit target without a matching method.
    if (index < 0) {
        VLLog::log("Nothing answers the action %@.", QString::fromLatin1(action));
        return false;
    }
    const QMetaMethod method = target->metaObject()->method(index);
    // The result says whether the call was made, not what the method returned.
    if (method.parameterCount() == 0)
        return method.invoke(target, Qt::DirectConnection);
    return method.invoke(target, Qt::DirectConnection, Q_ARG(QObject *, sender));
}

bool sendActionOfControl(QWidget *control)
{
    const QByteArray controlAction = action(control);
    // Stopping at an empty name keeps a control without an action from logging on each use.
    return !controlAction.isEmpty() && sendAction(controlAction, target(control), nullptr, control);
}

} // namespace VLControlAction
