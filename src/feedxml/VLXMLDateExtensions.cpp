#include "VLXMLDateExtensions.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace VLXMLDateExtensions {

namespace {

constexpr std::array<const char *, 7> WeekdayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char *, 12> MonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct ZoneName
{
    const char *name;
    int hours;
};
constexpr std::array<ZoneName, 12> ZoneNames = {{{"GMT", 0},
                                                 {"UT", 0},
                                                 {"UTC", 0},
                                                 {"Z", 0},
                                                 {"EST", -5},
                                                 {"EDT", -4},
                                                 {"CST", -6},
                                                 {"CDT", -5},
                                                 {"MST", -7},
                                                 {"MDT", -6},
                                                 {"PST", -8},
                                                 {"PDT", -7}}};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A cursor over a date text. Every reader answers whether the text had the expected form there and
// moves past it only then.
class Scanner
{
public:
    explicit Scanner(const QString &text) : m_text(text) {}

    bool atEnd() const { return m_position == m_text.size(); }

    bool literal(char16_t character)
    {
        if (atEnd() || m_text[m_position] != character)
            return false;
        ++m_position;
        return true;
    }

    // Exactly count digits.
    bool number(int count, int *value) { return number(count, count, value); }
    // From minimum to maximum digits, as many as there are.
    bool number(int minimum, int maximum, int *value)
    {
        int digits = 0;
        int result = 0;
        while (digits < maximum && !atEnd() && isDigit(m_text[m_position])) {
            result = result * 10 + (m_text[m_position].unicode() - u'0');
            ++m_position;
            ++digits;
        }
        *value = result;
        return digits >= minimum;
    }

    // One or more blanks.
    bool blanks()
    {
        const qsizetype start = m_position;
        while (!atEnd() && (m_text[m_position] == u' ' || m_text[m_position] == u'\t'))
            ++m_position;
        return m_position > start;
    }

    // A run of ASCII letters.
    QString word()
    {
        const qsizetype start = m_position;
        while (!atEnd() && m_text[m_position].isLetter() && m_text[m_position].unicode() < 0x80)
            ++m_position;
        return m_text.mid(start, m_position - start);
    }

    // Index of the word in the names, ignoring letter case; -1 when it is none of them.
    template <size_t N> int name(const std::array<const char *, N> &names)
    {
        const QString text = word();
        for (size_t i = 0; i < N; ++i) {
            if (text.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }

    // "+hhmm" / "-hhmm", or with a colon; the offset in seconds east of UTC.
    bool numericOffset(bool withColon, int *seconds)
    {
        int sign = 0;
        if (literal(u'+'))
            sign = 1;
        else if (literal(u'-'))
            sign = -1;
        int hours = 0;
        int minutes = 0;
        if (!sign || !number(2, &hours) || (withColon && !literal(u':')) || !number(2, &minutes) ||
            hours > 23 || minutes > 59)
            return false;
        *seconds = sign * (hours * 3600 + minutes * 60);
        return true;
    }

    // "Z" or "+hh:mm".
    bool isoOffset(int *seconds)
    {
        if (literal(u'Z')) {
            *seconds = 0;
            return true;
        }
        return numericOffset(true, seconds);
    }

    // An RFC 822 zone: a signed four-digit offset or one of the zone names.
    bool rfc822Zone(int *seconds)
    {
        if (!atEnd() && (m_text[m_position] == u'+' || m_text[m_position] == u'-'))
            return numericOffset(false, seconds);
        const QString text = word();
        for (const ZoneName &zone : ZoneNames) {
            if (text.compare(QLatin1String(zone.name), Qt::CaseInsensitive) == 0) {
                *seconds = zone.hours * 3600;
                return true;
            }
        }
        return false;
    }

    // "HH:mm:ss", or "HH:mm" when seconds are not wanted.
    bool time(bool withSeconds, QTime *time)
    {
        int hour = 0;
        int minute = 0;
        int second = 0;
        if (!number(2, &hour) || !literal(u':') || !number(2, &minute))
            return false;
        if (withSeconds && (!literal(u':') || !number(2, &second)))
            return false;
        *time = QTime(hour, minute, second);
        return time->isValid();
    }

    // Milliseconds of a fraction of a second written after the decimal point, however many digits.
    bool fraction(int *milliseconds)
    {
        if (!literal(u'.'))
            return false;
        int digits = 0;
        int result = 0;
        while (!atEnd() && isDigit(m_text[m_position])) {
            if (digits < 3)
                result = result * 10 + (m_text[m_position].unicode() - u'0');
            ++digits;
            ++m_position;
        }
        for (int i = digits; i < 3; ++i)
            result *= 10;
        *milliseconds = result;
        return digits > 0;
    }

private:
    const QString &m_text;
    qsizetype m_position = 0;
};

// The moment of a day and a time of day read with a zone offset (seconds east of UTC).
QDateTime moment(const QDate &date, const QTime &time, int offsetSeconds)
{
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

QDateTime localMidnight(int year, int month, int day)
{
    const QDate date(year, month, day);
    return date.isValid() ? QDateTime(date, QTime(0, 0), Qt::LocalTime).toUTC() : QDateTime();
}

} // namespace

QDateTime dateFromRFC822String(const QString &string)
{
    const QString text = string.trimmed();
    if (text.isEmpty())
        return {};
    Scanner scanner(text);
    // The weekday is optional, and its value is not checked against the date.
    if (!isDigit(text[0]) && (scanner.name(WeekdayNames) < 0 || !scanner.literal(u',')))
        return {};
    scanner.blanks();
    int day = 0;
    int year = 0;
    int offset = 0;
    QTime time;
    if (!scanner.number(1, 2, &day) || !scanner.blanks())
        return {};
    const int month = scanner.name(MonthNames);
    if (month < 0 || !scanner.blanks() || !scanner.number(4, &year) || !scanner.blanks() ||
        !scanner.time(true, &time) || !scanner.blanks() || !scanner.rfc822Zone(&offset) || !scanner.atEnd())
        return {};
    return moment(QDate(year, month + 1, day), time, offset);
}

QString stringInRFC822Format(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    // The C library's broken-down local time, rather than QDateTime::toLocalTime: feeds write one date per
    // item, and Qt's conversion looks the zone file up again on every call.
    const qint64 msecs = date.toMSecsSinceEpoch();
    const time_t seconds = time_t(msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000);
    struct tm local = {};
    if (!localtime_r(&seconds, &local))
        return {};
    const long offset = local.tm_gmtoff;
    const long absoluteMinutes = (offset < 0 ? -offset : offset) / 60;
    char text[64];
    const int length =
        std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                      WeekdayNames[(local.tm_wday + 6) % 7], local.tm_mday, MonthNames[local.tm_mon],
                      local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                      absoluteMinutes / 60, absoluteMinutes % 60);
    return length > 0 ? QString::fromLatin1(text, qMin<qsizetype>(length, sizeof text - 1)) : QString();
}

QDateTime dateFromISO8601String(const QString &string)
{
    Scanner scanner(string);
    int year = 0;
    int month = 1;
    int day = 1;
    if (!scanner.number(4, &year))
        return {};
    switch (string.size()) {
    case 4:
        return localMidnight(year, 1, 1);
    case 7:
        return scanner.literal(u'-') && scanner.number(2, &month) ? localMidnight(year, month, 1)
                                                                  : QDateTime();
    case 10:
        return scanner.literal(u'-') && scanner.number(2, &month) && scanner.literal(u'-') &&
                       scanner.number(2, &day)
                   ? localMidnight(year, month, day)
                   : QDateTime();
    default:
        break;
    }
    if (!scanner.literal(u'-') || !scanner.number(2, &month) || !scanner.literal(u'-') ||
        !scanner.number(2, &day) || !scanner.literal(u'T'))
        return {};
    const QDate date(year, month, day);
    QTime time;
    int offset = 0;
    int milliseconds = 0;
    bool matches = false;
    switch (string.size()) {
    case 17: // to the minute, in UTC
        matches = scanner.time(false, &time) && scanner.literal(u'Z');
        break;
    case 20: // to the second, in UTC
        matches = scanner.time(true, &time) && scanner.literal(u'Z');
        break;
    case 25: // to the second, with an offset
        matches = scanner.time(true, &time) && scanner.numericOffset(true, &offset);
        break;
    default: // with a fraction of a second and a zone
        matches = scanner.time(true, &time) && scanner.fraction(&milliseconds) && scanner.isoOffset(&offset);
        break;
    }
    if (!matches || !scanner.atEnd())
        return {};
    return moment(date, time.addMSecs(milliseconds), offset);
}

QDateTime dateWithDateElementFromDate(const QDateTime &date, const QDateTime &time)
{
    if (!date.isValid())
        return {};
    const QTime localTime = time.isValid() ? time.toLocalTime().time() : QTime(0, 0);
    const QTime wholeSeconds(localTime.hour(), localTime.minute(), localTime.second());
    return QDateTime(date.toLocalTime().date(), wholeSeconds, Qt::LocalTime).toUTC();
}

QDateTime startOfDay(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    const QDateTime local = date.toLocalTime();
    return QDateTime(local.date(), QTime(0, 0).addMSecs(local.time().msec()), Qt::LocalTime).toUTC();
}

bool isAfterDate(const QDateTime &date, const QDateTime &other)
{
    return date.isValid() && other.isValid() && date > other;
}

} // namespace VLXMLDateExtensions
