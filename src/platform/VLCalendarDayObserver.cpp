#include "VLCalendarDayObserver.h"

#include "VLClock.h"

VLCalendarDayObserver &VLCalendarDayObserver::sharedObserver()
{
    static VLCalendarDayObserver observer;
    return observer;
}

VLCalendarDayObserver::VLCalendarDayObserver(const QTimeZone &timeZone, QObject *parent)
    : QObject(parent), m_timeZone(timeZone)
{
    connect(&m_timer, &VLPreciseTimer::timeout, this, &VLCalendarDayObserver::timerDidFire);
    // A driven clock may also be set back across midnight.
    connect(&VLClock::sharedClock(), &VLClock::timeDidChange, this, &VLCalendarDayObserver::timerDidFire);
    m_day = VLClock::now().toTimeZone(m_timeZone).date();
    arm();
}

void VLCalendarDayObserver::arm()
{
    // The day's first moment; a day that begins with a change to summer time begins after midnight.
    QDateTime midnight(m_day.addDays(1), QTime(0, 0), m_timeZone);
    if (!midnight.isValid())
        midnight = QDateTime(m_day.addDays(1), QTime(1, 0), m_timeZone);
    m_timer.start(midnight.toUTC());
}

void VLCalendarDayObserver::timerDidFire()
{
    const QDate today = VLClock::now().toTimeZone(m_timeZone).date();
    if (today == m_day) {
        if (!m_timer.isActive())
            arm();
        return;
    }
    m_day = today;
    arm();
    emit calendarDayDidChange();
}
