/*
 * Keeps commands by identifier and runs one only after asking its predicate. A triggered action
 * goes through perform(), which calls canRun() and then the handler, so menu, shortcut and direct
 * calls pass the same check. validate() uses that check to enable or disable the actions.
 */
#include "VLLibraryCommandRegistry.h"

#include <QAction>

VLLibraryCommandRegistry::VLLibraryCommandRegistry(QObject *parent) : QObject(parent) {}

QAction *VLLibraryCommandRegistry::addCommand(const QByteArray &identifier, const QString &title, Handler handler,
                                              Predicate canRun, const QKeySequence &shortcut)
{
    auto *action = new QAction(title, this);
    action->setObjectName(QString::fromLatin1(identifier));
    action->setShortcut(shortcut);
    // Identifiers should be unique: a second insert replaces the entry, while m_order would list
    // the identifier twice.
    m_commands.insert(identifier, {action, std::move(handler), std::move(canRun)});
    m_order.append(identifier);
    // The state may have changed since the menu was validated: the command asks again before it runs.
    connect(action, &QAction::triggered, this, [this, identifier] { perform(identifier); });
    return action;
}

QAction *VLLibraryCommandRegistry::action(const QByteArray &identifier) const
{
    return m_commands.value(identifier).action;
}

QList<QAction *> VLLibraryCommandRegistry::actions() const
{
    QList<QAction *> actions;
    // The hash has no stable order, so m_order supplies the order of registration.
    for (const QByteArray &identifier : m_order)
        actions.append(m_commands.value(identifier).action);
    return actions;
}

bool VLLibraryCommandRegistry::canRun(const QByteArray &identifier) const
{
    const auto command = m_commands.constFind(identifier);
    // An unknown identifier cannot run, but a known command with an empty predicate always can.
    return command != m_commands.cend() && (!command->canRun || command->canRun());
}

bool VLLibraryCommandRegistry::perform(const QByteArray &identifier)
{
    if (!canRun(identifier))
        return false;
    // A copy: the handler may rebuild the window's commands.
    const Handler handler = m_commands.value(identifier).handler;
    handler();
    return true;
}

void VLLibraryCommandRegistry::validate()
{
    for (const QByteArray &identifier : std::as_const(m_order))
        m_commands.value(identifier).action->setEnabled(canRun(identifier));
}
