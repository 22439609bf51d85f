#pragma once

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <mutex>

// The wall clock that scheduled work reads. It follows the system clock, unless a test drives it: then it
// stands at the moment it was set to until it is set again or advanced, and timers that read it
// (VLPreciseTimer) react to each change without anyone waiting for real time to pass.
class VLClock : public QObject
{
    Q_OBJECT

public:
    // Made on first use; use it from the main thread first.
    static VLClock &sharedClock();
    // Now in UTC, from any thread.
    static QDateTime now();

    void driveFrom(const QDateTime &moment);
    void advance(std::chrono::milliseconds duration);
    // Back to the system clock.
    void stopDriving();
    bool isDriven() const;

signals:
    // The driven time was set or advanced.
    void timeDidChange();

private:
    VLClock() = default;

    mutable std::mutex m_mutex;
    QDateTime m_drivenTime;
};
