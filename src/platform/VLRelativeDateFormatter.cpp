/*
 * Builds a day text and a time text separately, then joins them, or returns the one that is not
 * empty. Both are taken from the date converted to the formatter's time zone. Relative names
 * depend on the day count between that date and now, which is the set time or else the clock's.
 */
#include "VLRelativeDateFormatter.h"

#include "VLClock.h"

#include <QCoreApplication>

VLRelativeDateFormatter::VLRelativeDateFormatter(DateStyle dateStyle, TimeStyle timeStyle, bool relative)
    : m_dateStyle(dateStyle), m_timeStyle(timeStyle), m_relative(relative)
{
}

QDateTime VLRelativeDateFormatter::now() const
{
    return m_now.isValid() ? m_now : VLClock::now();
}

qint64 VLRelativeDateFormatter::daysFromToday(const QDateTime &date) const
{
    // Counts calendar days, not spans of 24 hours: at 00:10, a moment 20 minutes earlier is at
    // 23:50 the day before and gives -1.
    return now().toTimeZone(m_timeZone).date().daysTo(date.toTimeZone(m_timeZone).date());
}

QString VLRelativeDateFormatter::stringFromDate(const QDateTime &date) const
{
    return stringFromDate(date, m_dateStyle, m_timeStyle);
}

QString VLRelativeDateFormatter::stringFromDate(const QDateTime &date, DateStyle dateStyle,
                                                TimeStyle timeStyle) const
{
    if (!date.isValid())
        return QString();
    const QDateTime local = date.toTimeZone(m_timeZone);
    QString day;
    if (dateStyle != DateStyle::None) {
        // Without relative names, 2 stands for any offset outside -1 to 1 and leads to the plain
        // date.
        const qint64 offset = m_relative ? daysFromToday(date) : 2;
        if (offset == 0)
            day = QCoreApplication::translate("VLRelativeDateFormatter", "Today");
        else if (offset == -1)
            day = QCoreApplication::translate("VLRelativeDateFormatter", "Yesterday");
        else if (offset == 1)
            day = QCoreApplication::translate("VLRelativeDateFormatter", "Tomorrow");
        else
            day = datePart(local.date(), dateStyle);
    }
    const QString time =
        timeStyle == TimeStyle::Short ? m_locale.toString(local.time(), QLocale::ShortFormat) : QString();
    if (day.isEmpty())
        return time;
    if (time.isEmpty())
        return day;
    //: A date, then its time: "Today at 09:30".
    return QCoreApplication::translate("VLRelativeDateFormatter", "%1 at %2").arg(day, time);
}

QString VLRelativeDateFormatter::datePart(const QDate &day, DateStyle style) const
{
    switch (style) {
    case DateStyle::Short:
        return m_locale.toString(day, QLocale::ShortFormat);
    // The pattern fixes the order of day, month and year, and the locale supplies the month name:
    // "5 Mar 2024" here and "5 March 2024" for Long in English.
    case DateStyle::Medium:
        return m_locale.toString(day, QStringLiteral("d MMM yyyy"));
    case DateStyle::Long:
        return m_locale.toString(day, QStringLiteral("d MMMM yyyy"));
    case DateStyle::None:
        break;
    }
    return QString();
}
