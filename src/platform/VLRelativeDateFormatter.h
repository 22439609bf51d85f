#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

// Formats dates as the item lists show them: a date part in one of three lengths, an optional time, and,
// when relative, "Today", "Yesterday" or "Tomorrow" in place of the date of those days. What "today" is
// comes from the injected clock, time zone and locale, so that the lists agree and tests can fix them.
class VLRelativeDateFormatter
{
public:
    enum class DateStyle { None, Short, Medium, Long };
    enum class TimeStyle { None, Short };

    VLRelativeDateFormatter(DateStyle dateStyle, TimeStyle timeStyle, bool relative);

    DateStyle dateStyle() const { return m_dateStyle; }
    void setDateStyle(DateStyle style) { m_dateStyle = style; }
    TimeStyle timeStyle() const { return m_timeStyle; }
    void setTimeStyle(TimeStyle style) { m_timeStyle = style; }
    bool isRelative() const { return m_relative; }
    void setRelative(bool relative) { m_relative = relative; }

    // The clock: the wall clock (VLClock) unless set; an invalid time goes back to the wall clock.
    QDateTime now() const;
    void setNow(const QDateTime &now) { m_now = now; }
    const QTimeZone &timeZone() const { return m_timeZone; }
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }
    const QLocale &locale() const { return m_locale; }
    void setLocale(const QLocale &locale) { m_locale = locale; }

    // The date's local day against today's: 0 today, -1 yesterday, 1 tomorrow.
    qint64 daysFromToday(const QDateTime &date) const;
    // Empty for an invalid date.
    QString stringFromDate(const QDateTime &date) const;
    // The same with the styles given for this one call.
    QString stringFromDate(const QDateTime &date, DateStyle dateStyle, TimeStyle timeStyle) const;

private:
    QString datePart(const QDate &day, DateStyle style) const;

    DateStyle m_dateStyle;
    TimeStyle m_timeStyle;
    bool m_relative;
    QDateTime m_now;
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
    QLocale m_locale;
};
