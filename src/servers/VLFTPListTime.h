#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QtGlobal>

#include <optional>

// The calendar of FTP folder listings: month names, and the time of a listed date in seconds from
// 1970-01-01 00:00 UTC. Listings do not name the server's time zone, so every time is taken as UTC.
// A listed part out of range (a year outside 1-9999, day 1-31, hour 0-23, minute 0-59) gives no time
// rather than a made-up one; a day past the end of its month runs on into the next month.
class VLFTPListTime
{
public:
    // A number read from a listing; none when it could not be read.
    using Number = std::optional<qint64>;

    // `now` is read once, so every line of a listing guesses its year against the same moment.
    explicit VLFTPListTime(const QDateTime &now);

    // 0 to 11 for "jan" to "dec", each letter small or capital; -1 for anything else.
    static int monthFromName(QByteArrayView name);
    // The time of that minute of that day (month 0-11).
    static std::optional<qint64> secondsFromDate(Number year, int month, Number day, Number hour = 0,
                                                 Number minute = 0);
    // The same for a date listed without a year: the first year from last year on that puts the day less
    // than 350 days before now. So recent dates, and dates a little in the future, land where they belong.
    std::optional<qint64> guessListYear(int month, Number day, Number hour, Number minute) const;
    // The last second a listing time may name: 9999-12-31 23:59:59 UTC.
    static constexpr qint64 latestTime = 253402300799;

private:
    qint64 m_now;
    int m_currentYear;
};
