#pragma once

#include "VLUserNotificationText.h"

#include "platform/VLNotificationCenter.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>

// Hands the ends of publishing and sharing work to the desktop's notification server
// (org.freedesktop.Notifications). The completion notice always shows; the others only while no window of
// the program is active. Without a server the first failure is logged, and later ones are not.
class VLUserNotifier : public QObject
{
    Q_OBJECT

public:
    explicit VLUserNotifier(QDBusConnection connection, QObject *parent = nullptr);
    ~VLUserNotifier() override;

    // Follows the publish and sharing jobs' notifications from now on.
    void observeJobs();
    void deliver(const VLUserNotificationText &text);

private:
    QDBusConnection m_connection;
    QList<VLNotificationCenter::Token> m_tokens;
    bool m_loggedMissingServer = false;
};
