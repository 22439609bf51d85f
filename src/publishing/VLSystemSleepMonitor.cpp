/*
 * Subscribes to one login manager signal and forwards its flag to the shared publish manager: true
 * before sleep, false after waking. Nothing is forwarded until start() has succeeded.
 */
#include "VLSystemSleepMonitor.h"

#include "VLPublishManager.h"

#include "platform/VLLog.h"

#include <QDBusConnection>

VLSystemSleepMonitor::VLSystemSleepMonitor(QObject *parent) : QObject(parent) {}

bool VLSystemSleepMonitor::start()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        VLLog::log("No system bus: scheduled publishing does not follow sleep and wake");
        return false;
    }
    // The slot is found by its text signature, so its name and bool parameter must stay in step.
    return bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                       this, SLOT(prepareForSleep(bool)));
}

void VLSystemSleepMonitor::prepareForSleep(bool sleeping)
{
    if (sleeping)
        VLPublishManager::sharedManager().systemWillSleep();
    else
        VLPublishManager::sharedManager().systemDidWake();
}
