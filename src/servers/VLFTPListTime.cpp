/*
 * Turns listed dates into seconds since 1970 by counting whole days, with no time zone conversion.
 * guessListYear tries years in turn through secondsFromDate, which checks the ranges, and measures
 * each against the moment fixed at construction.
 */
#include "servers/VLFTPListTime.h"

#include <QDate>

namespace {

constexpr qint64 secondsPerDay = 86400;
constexpr qint64 maximumAgeOfYearlessDate = 350 * secondsPerDay;

bool inRange(const VLFTPListTime::Number &value, qint64 lowest, qint64 highest)
{
    return value && *value >= lowest && *value <= highest;
}

} // namespace

VLFTPListTime::VLFTPListTime(const QDateTime &now)
    : m_now(now.toSecsSinceEpoch()), m_currentYear(now.toUTC().date().year())
{
}

int VLFTPListTime::monthFromName(QByteArrayView name)
{
    static const char names[12][4] = {"jan", "feb", "mar", "apr", "may", "jun",
                                      "jul", "aug", "sep", "oct", "nov", "dec"};
    if (name.size() != 3)
        return -1;
    for (int month = 0; month < 12; ++month) {
        bool same = true;
        for (int i = 0; i < 3 && same; ++i)
            same = name[i] == names[month][i] || name[i] == names[month][i] - ('a' - 'A');
        if (same)
            return month;
    }
    return -1;
}

std::optional<qint64> VLFTPListTime::secondsFromDate(Number year, int month, Number day, Number hour,
                                                     Number minute)
{
    if (!inRange(year, 1, 9999) || month < 0 || month > 11 || !inRange(day, 1, 31) || !inRange(hour, 0, 23) ||
        !inRange(minute, 0, 59))
        return std::nullopt;
    // Counted from the first of the month so that a day past the month's end runs on instead of failing.
    const qint64 firstOfMonth = QDate(int(*year), month + 1, 1).toJulianDay();
    // Feb 30 1970 is 31 + 30 - 1 = 60 days on, which is March 2.
    const qint64 days = firstOfMonth + *day - 1 - QDate(1970, 1, 1).toJulianDay();
    return days * secondsPerDay + *hour * 3600 + *minute * 60;
}

std::optional<qint64> VLFTPListTime::guessListYear(int month, Number day, Number hour, Number minute) const
{
    for (qint64 year = m_currentYear - 1; year <= m_currentYear + 99; ++year) {
        const std::optional<qint64> startOfDay = secondsFromDate(year, month, day);
        // A bad month or day is bad in any year, so there is no use trying the next.
        if (!startOfDay)
            return std::nullopt;
        // With now at 2024-03-10, Dec 20 of 2023 is 81 days old and stays; Mar 9 of 2023 is 367
        // days old, so 2024 is taken.
        if (m_now - *startOfDay < maximumAgeOfYearlessDate)
            return secondsFromDate(year, month, day, hour, minute);
    }
    return std::nullopt;
}
