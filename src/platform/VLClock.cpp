/*
 * Keeps one optional driven time behind a mutex; while it is valid now() answers with it,
 * otherwise with the system's time.
 */
#include "VLClock.h"

VLClock &VLClock::sharedClock()
{
    // Never destroyed, so code running during exit can still read the clock.
    static VLClock *clock = new VLClock;
    return *clock;
}

QDateTime VLClock::now()
{
    VLClock &clock = sharedClock();
    {
        std::lock_guard lock(clock.m_mutex);
        if (clock.m_drivenTime.isValid())
            return clock.m_drivenTime;
    }
    return QDateTime::currentDateTimeUtc();
}

void VLClock::driveFrom(const QDateTime &moment)
{
    {
        std::lock_guard lock(m_mutex);
        m_drivenTime = moment.toUTC();
    }
    // Emitted after the lock is released: a slot called directly that reads now() would otherwise
    // block on the mutex its own thread holds.
    emit timeDidChange();
}

void VLClock::advance(std::chrono::milliseconds duration)
{
    {
        std::lock_guard lock(m_mutex);
        const QDateTime from = m_drivenTime.isValid() ? m_drivenTime : QDateTime::currentDateTimeUtc();
        m_drivenTime = from.addMSecs(duration.count());
    }
    emit timeDidChange();
}

void VLClock::stopDriving()
{
    {
        std::lock_guard lock(m_mutex);
        m_drivenTime = QDateTime();
    }
    emit timeDidChange();
}

bool VLClock::isDriven() const
{
    std::lock_guard lock(m_mutex);
    return m_drivenTime.isValid();
}
