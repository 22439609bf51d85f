#pragma once

#include <QString>
#include <QVariantMap>

#include <deque>
#include <memory>
#include <vector>

// Notifications held back until the current turn of the main event loop ends, then posted through the
// default notification centre. A notification enqueued while one of the same name and sender is waiting
// is dropped, so a burst of changes to one object in one turn is announced once. Main thread only.
class VLNotificationQueue
{
public:
    static VLNotificationQueue &defaultQueue();

    // Posts the notification after the events already queued, coalesced by name and by sender. The queue
    // keeps the sender alive until then, so observers never receive an object that is gone; the object
    // posted is sender.get() (make it with the aliasing constructor to post a base or member pointer).
    void enqueueNotification(const QString &name, std::shared_ptr<const void> sender,
                             const QVariantMap &userInfo = {});

private:
    struct Pending
    {
        QString name;
        std::shared_ptr<const void> sender;
        QVariantMap userInfo;
    };

    VLNotificationQueue() = default;
    void postPendingNotifications();

    std::vector<Pending> m_pending;
    bool m_postScheduled = false;
};
