#pragma once

#include "VLPreciseTimer.h"

#include <QObject>
#include <QTimeZone>

// Tells when the calendar day changes: at the next midnight of the time zone by the wall clock (VLClock),
// also when the clock was set across it or the computer slept through it. Main thread only.
class VLCalendarDayObserver : public QObject
{
    Q_OBJECT

public:
    // The observer in the system's time zone, made on first use.
    static VLCalendarDayObserver &sharedObserver();

    explicit VLCalendarDayObserver(const QTimeZone &timeZone = QTimeZone::systemTimeZone(),
                                   QObject *parent = nullptr);

    // The midnight it waits for.
    QDateTime nextMidnight() const { return m_timer.fireDate(); }

signals:
    void calendarDayDidChange();

private:
    void arm();
    void timerDidFire();

    QTimeZone m_timeZone;
    VLPreciseTimer m_timer;
    QDate m_day;
};
