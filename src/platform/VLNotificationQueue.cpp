/*
 * Collects notifications in one pending list and empties it in a single callback posted to the
 * main queue. The first enqueue schedules that callback; later ones only add to the list until it
 * runs and clears the flag.
 */
#include "VLNotificationQueue.h"

#include "VLMainQueue.h"
#include "VLNotificationCenter.h"

#include <algorithm>

VLNotificationQueue &VLNotificationQueue::defaultQueue()
{
    // Never destroyed, like the notification centre it posts to.
    static VLNotificationQueue *queue = new VLNotificationQueue;
    return *queue;
}

void VLNotificationQueue::enqueueNotification(const QString &name, std::shared_ptr<const void> sender,
                                              const QVariantMap &userInfo)
{
    Q_ASSERT(VLMainQueue::isMainThread());
    // Senders are compared by address alone. The entry already waiting keeps its own userInfo;
    // that of the dropped call is lost.
    const bool waiting = std::any_of(m_pending.begin(), m_pending.end(), [&](const Pending &pending) {
        return pending.name == name && pending.sender.get() == sender.get();
    });
    if (waiting)
        return;
    m_pending.push_back({name, std::move(sender), userInfo});
    if (!m_postScheduled) {
        m_postScheduled = true;
        VLMainQueue::post([this] { postPendingNotifications(); });
    }
}

void VLNotificationQueue::postPendingNotifications()
{
    // Cleared before posting, so an observer that enqueues schedules a callback of its own.
    m_postScheduled = false;
    // What observers enqueue meanwhile waits for the next turn.
    const std::vector<Pending> posting = std::exchange(m_pending, {});
    for (const Pending &pending : posting)
        VLNotificationCenter::defaultCenter().postNotification(pending.name, pending.sender.get(),
                                                               pending.userInfo);
}
