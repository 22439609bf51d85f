#pragma once

#include <QObject>

// Tells the publish manager when the computer is about to sleep and when it woke, from the login manager's
// PrepareForSleep signal on the system bus. Without a system bus (a container, a session without logind)
// it watches nothing and the program goes on without it. Main thread.
class VLSystemSleepMonitor : public QObject
{
    Q_OBJECT

public:
    explicit VLSystemSleepMonitor(QObject *parent = nullptr);

    // Starts watching; false when there is no system bus to watch.
    bool start();

private slots:
    void prepareForSleep(bool sleeping);
};
