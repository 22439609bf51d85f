#pragma once

#include <QByteArray>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>

class QAction;

// The library window's commands by identifier (the action's name): each with its menu action, what it does
// and when it can run. A command runs only while it can; validate() sets every action's enabled state, so
// that disabled commands' shortcuts do nothing.
class VLLibraryCommandRegistry : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void()>;
    using Predicate = std::function<bool()>;

    explicit VLLibraryCommandRegistry(QObject *parent = nullptr);

    // The action is owned by the registry; its object name is the identifier.
    QAction *addCommand(const QByteArray &identifier, const QString &title, Handler handler, Predicate canRun,
                        const QKeySequence &shortcut = QKeySequence());
    QAction *action(const QByteArray &identifier) const;
    QList<QAction *> actions() const;
    bool canRun(const QByteArray &identifier) const;
    // Runs the command when it can; false when it cannot, or is not known.
    bool perform(const QByteArray &identifier);

public slots:
    void validate();

private:
    struct Command
    {
        QAction *action = nullptr;
        Handler handler;
        Predicate canRun;
    };
    QHash<QByteArray, Command> m_commands;
    QList<QByteArray> m_order;
};
