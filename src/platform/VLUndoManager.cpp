#include "VLUndoManager.h"

#include "VLLog.h"
#include "VLMainQueue.h"
#include "VLNotificationCenter.h"

#include <utility>

namespace {

// Inverses capture model objects, and destroying one may run arbitrary code (a destructor that talks to
// the manager again), so steps are never destroyed in place: they are moved out and die once the
// manager's own list is already empty.
template <typename Steps> void clearSafely(Steps &steps)
{
    Steps dropped = std::exchange(steps, {});
}

} // namespace

void VLUndoManager::registerUndo(Action inverse)
{
    registerUndoWithTarget(nullptr, std::move(inverse));
}

void VLUndoManager::registerUndoWithTarget(const void *target, Action inverse)
{
    Q_ASSERT(VLMainQueue::isMainThread());
    if (!isUndoRegistrationEnabled())
        return;
    if (m_groupingLevel == 0) {
        if (!m_groupsByEvent) {
            VLLog::log(
                "Undo action registered outside an undo group while grouping by event is off; ignored.");
            return;
        }
        openAutomaticGroup();
    }
    m_openGroup.actions.push_back({std::move(inverse), target});
    if (!isPerforming())
        clearSafely(m_redoStack);
}

void VLUndoManager::setActionName(const QString &actionName)
{
    if (m_groupingLevel > 0 && isUndoRegistrationEnabled())
        m_openGroup.actionName = actionName;
}

void VLUndoManager::beginUndoGrouping()
{
    ++m_groupingLevel;
    if (m_groupingLevel == 1)
        postGroupNotification(VLUndoManagerDidOpenUndoGroupNotification);
}

void VLUndoManager::endUndoGrouping()
{
    // The automatic group and the group that collects the redo step are not the caller's to close.
    const int ownLevel = (m_automaticGroupOpen || isPerforming()) ? 1 : 0;
    if (m_groupingLevel <= ownLevel) {
        VLLog::log("endUndoGrouping called without a matching beginUndoGrouping; ignored.");
        return;
    }
    --m_groupingLevel;
    if (m_groupingLevel == 0)
        finishOpenGroup();
    else if (m_groupingLevel == 1 && m_automaticGroupOpen)
        scheduleAutomaticClose();
}

void VLUndoManager::disableUndoRegistration()
{
    ++m_disableCount;
}

void VLUndoManager::enableUndoRegistration()
{
    if (m_disableCount == 0) {
        VLLog::log("enableUndoRegistration called without a matching disableUndoRegistration; ignored.");
        return;
    }
    --m_disableCount;
}

QString VLUndoManager::undoActionName() const
{
    const Group *group = groupToUndo();
    return group ? group->actionName : QString();
}

QString VLUndoManager::redoActionName() const
{
    const Group *group = groupToRedo();
    return group ? group->actionName : QString();
}

void VLUndoManager::undo()
{
    if (perform(m_undoStack, m_isUndoing, "undo"))
        VLNotificationCenter::defaultCenter().postNotification(VLUndoManagerDidUndoChangeNotification, this);
}

void VLUndoManager::redo()
{
    if (perform(m_redoStack, m_isRedoing, "redo"))
        VLNotificationCenter::defaultCenter().postNotification(VLUndoManagerDidRedoChangeNotification, this);
}

void VLUndoManager::removeAllActions()
{
    clearSafely(m_undoStack);
    clearSafely(m_redoStack);
    clearSafely(m_openGroup);
}

void VLUndoManager::removeAllActionsWithTarget(const void *target)
{
    if (!target)
        return;
    std::vector<Entry> dropped;
    const auto dropTargeted = [&](Group &group) {
        for (auto entry = group.actions.begin(); entry != group.actions.end();) {
            if (entry->target == target) {
                dropped.push_back(std::move(*entry));
                entry = group.actions.erase(entry);
            } else {
                ++entry;
            }
        }
    };
    for (std::vector<Group> *stack : {&m_undoStack, &m_redoStack}) {
        for (Group &group : *stack)
            dropTargeted(group);
        std::erase_if(*stack, [](const Group &group) { return group.actions.empty(); });
    }
    dropTargeted(m_openGroup);
    clearSafely(dropped);
}

bool VLUndoManager::mayStartUndoOrRedo() const
{
    return !isPerforming() && (m_groupingLevel == 0 || (m_groupingLevel == 1 && m_automaticGroupOpen));
}

const VLUndoManager::Group *VLUndoManager::groupToUndo() const
{
    if (!mayStartUndoOrRedo())
        return nullptr;
    // The automatic group is closed before undoing, so its changes are the first to go.
    if (m_automaticGroupOpen && !m_openGroup.actions.empty())
        return &m_openGroup;
    return m_undoStack.empty() ? nullptr : &m_undoStack.back();
}

const VLUndoManager::Group *VLUndoManager::groupToRedo() const
{
    // An automatic group with actions has already emptied the redo stack.
    if (!mayStartUndoOrRedo() || m_redoStack.empty())
        return nullptr;
    return &m_redoStack.back();
}

bool VLUndoManager::perform(std::vector<Group> &stack, bool &performingFlag, const char *what)
{
    Q_ASSERT(VLMainQueue::isMainThread());
    if (!mayStartUndoOrRedo()) {
        VLLog::log(isPerforming() ? "Cannot %@ while undoing or redoing."
                                  : "Cannot %@ while an undo group is open.",
                   what);
        return false;
    }
    if (m_automaticGroupOpen)
        closeAutomaticGroup();
    if (stack.empty())
        return false;
    // Taken off the stack first, so that an inverse that clears the stacks cannot destroy the running step.
    const Group group = std::move(stack.back());
    stack.pop_back();

    // What the inverses register is collected as the opposite step, under the same name unless they
    // set another.
    performingFlag = true;
    m_groupingLevel = 1;
    m_openGroup.actionName = group.actionName;
    for (auto action = group.actions.rbegin(); action != group.actions.rend(); ++action)
        action->action();
    m_groupingLevel = 0;
    finishOpenGroup();
    performingFlag = false;
    return true;
}

void VLUndoManager::openAutomaticGroup()
{
    m_groupingLevel = 1;
    m_automaticGroupOpen = true;
    scheduleAutomaticClose();
    postGroupNotification(VLUndoManagerDidOpenUndoGroupNotification);
}

void VLUndoManager::scheduleAutomaticClose()
{
    if (m_automaticCloseScheduled)
        return;
    m_automaticCloseScheduled = true;
    QMetaObject::invokeMethod(
        &m_closeContext,
        [this] {
            m_automaticCloseScheduled = false;
            // An explicit group opened inside the automatic one may span several turns; its end
            // schedules the close again.
            if (m_automaticGroupOpen && m_groupingLevel == 1)
                closeAutomaticGroup();
        },
        Qt::QueuedConnection);
}

void VLUndoManager::closeAutomaticGroup()
{
    m_groupingLevel = 0;
    finishOpenGroup();
}

void VLUndoManager::finishOpenGroup()
{
    postGroupNotification(VLUndoManagerWillCloseUndoGroupNotification);
    Group group = std::exchange(m_openGroup, {});
    m_automaticGroupOpen = false;
    if (group.actions.empty())
        return;
    (m_isUndoing ? m_redoStack : m_undoStack).push_back(std::move(group));
}

void VLUndoManager::postGroupNotification(const QString &name)
{
    if (!isPerforming())
        VLNotificationCenter::defaultCenter().postNotification(name, this);
}
