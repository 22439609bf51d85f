/*
 * Implements the item's menu form and its validation. validate() finds the target of the view's
 * action and asks it through the meta-object system, so a target needs no common base class, just
 * an invokable method with the right signature.
 */
#include "VLToolbarItem.h"

#include "controls/VLControlAction.h"

#include <QMetaMethod>

VLToolbarItem::VLToolbarItem(const QString &itemIdentifier, QObject *parent)
    : QWidgetAction(parent), m_itemIdentifier(itemIdentifier)
{
}

void VLToolbarItem::setMenuFormRepresentation(QAction *menuFormRepresentation)
{
    delete m_menuFormRepresentation;
    m_menuFormRepresentation = menuFormRepresentation;
    if (!menuFormRepresentation)
        return;
    menuFormRepresentation->setParent(this);
    // enabledChanged reports later changes only, so the present state is copied first.
    menuFormRepresentation->setEnabled(isEnabled());
    connect(this, &QAction::enabledChanged, menuFormRepresentation, &QAction::setEnabled);
}

QList<QAction *> VLToolbarItem::menuFormRepresentations() const
{
    if (!m_menuFormRepresentation)
        return {};
    return {m_menuFormRepresentation};
}

void VLToolbarItem::validate()
{
    if (!view())
        return;
    // The condition tests whether there is an answer, not what it is: false disables the item,
    // while no answer leaves its state alone.
    if (const std::optional<bool> answer = targetValidation(VLControlAction::target(view()), this))
        setEnabled(*answer);
}

std::optional<bool> VLToolbarItem::targetValidation(QObject *target, VLToolbarItem *item)
{
    if (!target)
        return std::nullopt;
    const int index = target->metaObject()->indexOfMethod("validateToolbarItem(VLToolbarItem*)");
    if (index < 0)
        return std::nullopt;
    const QMetaMethod method = target->metaObject()->method(index);
    if (method.returnType() != QMetaType::Bool)
        return std::nullopt;
    bool answer = false;
    // The call must be direct, since a queued one could not return a value.
    if (!method.invoke(target, Qt::DirectConnection, Q_RETURN_ARG(bool, answer),
                       Q_ARG(VLToolbarItem *, item)))
        return std::nullopt;
    return answer;
}
