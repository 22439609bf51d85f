/*
 * Ties a control in the toolbar to the target that handles its action. Clicking and validating
 * both read the action and target from the control when they run, so a later change to either
 * needs no reconnecting. Validation starts from enabled and lets the target's first answer decide.
 */
#include "VLViewToolbarItem.h"

#include "controls/VLControlAction.h"

#include <QAbstractButton>
#include <QMetaMethod>

VLViewToolbarItem::VLViewToolbarItem(const QString &itemIdentifier, QWidget *view, QObject *parent)
    : VLToolbarItem(itemIdentifier, parent)
{
    setView(view);
    if (auto *button = qobject_cast<QAbstractButton *>(view))
        connect(button, &QAbstractButton::clicked, this, &VLViewToolbarItem::sendControlAction);
}

void VLViewToolbarItem::sendControlAction()
{
    QWidget *control = view();
    const QByteArray action = VLControlAction::action(control);
    if (!action.isEmpty())
        VLControlAction::sendAction(action, VLControlAction::target(control), applicationController(),
                                    control);
}

void VLViewToolbarItem::validate()
{
    QWidget *control = view();
    if (!control)
        return;
    // The early returns below rely on this: it also lifts a disabling left by an earlier
    // validation.
    setEnabled(true);
    const QByteArray action = VLControlAction::action(control);
    if (action.isEmpty())
        return;
    QObject *target =
        VLControlAction::targetForAction(action, VLControlAction::target(control), applicationController());
    if (!target) {
        setEnabled(false);
        return;
    }
    if (const std::optional<bool> answer = targetValidation(target, this)) {
        setEnabled(*answer);
        return;
    }
    const QMetaObject *meta = target->metaObject();
    // The meta-object finds the predicate only if it is a slot or Q_INVOKABLE without parameters.
    const int index = meta->indexOfMethod(predicateNameForAction(action) + "()");
    if (index < 0 || meta->method(index).returnType() != QMetaType::Bool)
        return;
    bool answer = true;
    if (meta->method(index).invoke(target, Qt::DirectConnection, Q_RETURN_ARG(bool, answer)))
        setEnabled(answer);
}

QByteArray VLViewToolbarItem::predicateNameForAction(const QByteArray &action)
{
    if (action.isEmpty())
        return {};
    QByteArray name = "can" + action;
    // "can" fills indexes 0 to 2, so index 3 is the action's first letter; the empty check above
    // keeps it in range.
    if (name[3] >= 'a' && name[3] <= 'z')
        name[3] = char(name[3] - 'a' + 'A');
    return name;
}
