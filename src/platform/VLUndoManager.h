#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

// Posted (sender: the undo manager) after an Undo or a Redo step has run.
inline const QString VLUndoManagerDidUndoChangeNotification =
    QStringLiteral("VLUndoManagerDidUndoChangeNotification");
inline const QString VLUndoManagerDidRedoChangeNotification =
    QStringLiteral("VLUndoManagerDidRedoChangeNotification");
// Posted (sender: the undo manager) when a new undo group opens, and just before an open group closes,
// whether by the end of the event or by the outermost endUndoGrouping. Not posted for the groups that
// undoing and redoing collect.
inline const QString VLUndoManagerDidOpenUndoGroupNotification =
    QStringLiteral("VLUndoManagerDidOpenUndoGroupNotification");
inline const QString VLUndoManagerWillCloseUndoGroupNotification =
    QStringLiteral("VLUndoManagerWillCloseUndoGroupNotification");

// Records the inverse of every change to the model so that the user can undo and redo it. Inverses are
// collected in groups, one Undo step each: by default everything registered during one turn of the main
// event loop, or everything between the outermost beginUndoGrouping and its endUndoGrouping.
// Main thread only.
class VLUndoManager
{
public:
    using Action = std::function<void()>;

    VLUndoManager() = default;
    VLUndoManager(const VLUndoManager &) = delete;
    VLUndoManager &operator=(const VLUndoManager &) = delete;

    // Records the call that reverses a change just made. While undoing it becomes part of the redo step;
    // otherwise it joins the open group (opening one for this turn of the event loop when grouping by
    // event) and makes the changes that could be redone unreachable, so they are dropped.
    void registerUndo(Action inverse);
    // The same, on behalf of a target object, so that its inverses can be forgotten alone.
    void registerUndoWithTarget(const void *target, Action inverse);
    // Names the step of the open group ("Set Title"); the last name set wins. Ignored while no group is
    // open or registration is disabled, so that a change that recorded nothing cannot rename an older step.
    void setActionName(const QString &actionName);

    // Nestable; only the outermost end closes the group.
    void beginUndoGrouping();
    void endUndoGrouping();
    bool groupsByEvent() const { return m_groupsByEvent; }
    // When off, registrations must happen inside an explicit group.
    void setGroupsByEvent(bool groupsByEvent) { m_groupsByEvent = groupsByEvent; }

    // Counted: registration resumes after as many enables as there were disables.
    void disableUndoRegistration();
    void enableUndoRegistration();
    bool isUndoRegistrationEnabled() const { return m_disableCount == 0; }

    bool canUndo() const { return groupToUndo() != nullptr; }
    bool canRedo() const { return groupToRedo() != nullptr; }
    QString undoActionName() const;
    QString redoActionName() const;
    // Runs the last step's inverses in reverse order of registration. An automatic group still open is
    // closed first, so the change just made is undone; an explicit group still open refuses the undo.
    void undo();
    void redo();
    bool isUndoing() const { return m_isUndoing; }
    bool isRedoing() const { return m_isRedoing; }

    // Forgets every step and everything the open group holds so far; open groups stay open.
    void removeAllActions();
    // Forgets the inverses registered for the target; steps left without inverses go as well.
    void removeAllActionsWithTarget(const void *target);

private:
    struct Entry
    {
        Action action;
        const void *target = nullptr;
    };
    struct Group
    {
        std::vector<Entry> actions;
        QString actionName;
    };

    bool isPerforming() const { return m_isUndoing || m_isRedoing; }
    bool mayStartUndoOrRedo() const;
    const Group *groupToUndo() const;
    const Group *groupToRedo() const;
    // Whether a step ran.
    bool perform(std::vector<Group> &stack, bool &performingFlag, const char *what);
    void openAutomaticGroup();
    void scheduleAutomaticClose();
    void closeAutomaticGroup();
    void finishOpenGroup();
    void postGroupNotification(const QString &name);

    std::vector<Group> m_undoStack;
    std::vector<Group> m_redoStack;
    Group m_openGroup;
    int m_groupingLevel = 0;
    int m_disableCount = 0;
    bool m_groupsByEvent = true;
    bool m_automaticGroupOpen = false;
    bool m_automaticCloseScheduled = false;
    bool m_isUndoing = false;
    bool m_isRedoing = false;
    // Receiver of the queued automatic close, so that a close still queued dies with the manager.
    QObject m_closeContext;
};

// Turns undo registration off on the manager (none: nothing) for the scope's lifetime, however it is left:
// for changes that are not the user's to undo, such as reading files or applying outside changes.
class VLUndoRegistrationPause
{
public:
    explicit VLUndoRegistrationPause(VLUndoManager *undoManager) : m_undoManager(undoManager)
    {
        if (m_undoManager)
            m_undoManager->disableUndoRegistration();
    }
    ~VLUndoRegistrationPause()
    {
        if (m_undoManager)
            m_undoManager->enableUndoRegistration();
    }
    VLUndoRegistrationPause(const VLUndoRegistrationPause &) = delete;
    VLUndoRegistrationPause &operator=(const VLUndoRegistrationPause &) = delete;

private:
    VLUndoManager *m_undoManager;
};
