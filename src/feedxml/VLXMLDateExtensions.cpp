#include "VLXMLDateExtensions.h"

#include <QRegularExpression>

#include <array>
#include <cmath>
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

bool isDateDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isASCIILetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A cursor over a date text. Every reader answers whether the text had the expected form there.
class Scanner
{
public:
    explicit Scanner(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_position == m_text.size(); }

    bool literal(char16_t character)
    {
        if (atEnd() || m_text[m_position] != character)
            return false;
        ++m_position;
        return true;
    }

    // Up to maximum digits, as many as there are; answers how many were read (0 leaves value 0).
    int digits(int maximum, int *value)
    {
        int count = 0;
        int result = 0;
        while (count < maximum && !atEnd() && isDateDigit(m_text[m_position])) {
            result = result * 10 + (m_text[m_position].unicode() - u'0');
            ++m_position;
            ++count;
        }
        *value = result;
        return count;
    }

    // Exactly count digits.
    bool number(int count, int *value) { return digits(count, value) == count; }
    // From minimum to maximum digits.
    bool number(int minimum, int maximum, int *value) { return digits(maximum, value) >= minimum; }

    // One or more blanks.
    bool blanks()
    {
        const qsizetype start = m_position;
        while (!atEnd() && (m_text[m_position] == u' ' || m_text[m_position] == u'\t'))
            ++m_position;
        return m_position > start;
    }

    // A run of ASCII letters.
    QStringView word()
    {
        const qsizetype start = m_position;
        while (!atEnd() && isASCIILetter(m_text[m_position]))
            ++m_position;
        return m_text.sliced(start, m_position - start);
    }

    // Index of the next word in the names, ignoring letter case; -1 when it is none of them.
    template <size_t N> int name(const std::array<const char *, N> &names)
    {
        const QStringView text = word();
        for (size_t i = 0; i < N; ++i) {
            if (text.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }

    // "+" or "-"; 0 when neither is next.
    int sign()
    {
        if (literal(u'+'))
            return 1;
        return literal(u'-') ? -1 : 0;
    }

    // An RFC 822 zone: a signed four-digit offset, one of the zone names or a military letter; the offset
    // in seconds east of UTC.
    bool rfc822Zone(int *seconds)
    {
        if (const int sign = this->sign()) {
            int hours = 0;
            int minutes = 0;
            return number(2, &hours) && number(2, &minutes) && offset(sign, hours, minutes, seconds);
        }
        const QStringView text = word();
        for (const ZoneName &zone : ZoneNames) {
            if (text.compare(QLatin1String(zone.name), Qt::CaseInsensitive) == 0) {
                *seconds = zone.hours * 3600;
                return true;
            }
        }
        // RFC 822 defined the military letters with the wrong sign and writers use them both ways, so only
        // UTC is a safe reading (as RFC 2822 advises). "J" names no zone.
        if (text.size() == 1 && text.compare(QLatin1String("J"), Qt::CaseInsensitive) != 0) {
            *seconds = 0;
            return true;
        }
        return false;
    }

    // An ISO 8601 zone: "Z", "+hh:mm", "+hhmm" or "+hh".
    bool isoZone(int *seconds)
    {
        if (literal(u'Z')) {
            *seconds = 0;
            return true;
        }
        const int sign = this->sign();
        int hours = 0;
        int minutes = 0;
        if (!sign || !number(2, &hours))
            return false;
        const bool colon = literal(u':');
        const int minuteDigits = digits(2, &minutes);
        if (minuteDigits == 1 || (colon && minuteDigits == 0))
            return false;
        return offset(sign, hours, minutes, seconds);
    }

    // Milliseconds of a fraction of a second written after the decimal point, however many digits.
    bool fraction(int *milliseconds)
    {
        if (!literal(u'.'))
            return false;
        int count = 0;
        int result = 0;
        while (!atEnd() && isDateDigit(m_text[m_position])) {
            if (count < 3)
                result = result * 10 + (m_text[m_position].unicode() - u'0');
            ++count;
            ++m_position;
        }
        for (int i = count; i < 3; ++i)
            result *= 10;
        *milliseconds = result;
        return count > 0;
    }

    bool next(char16_t character) const { return !atEnd() && m_text[m_position] == character; }

private:
    static bool offset(int sign, int hours, int minutes, int *seconds)
    {
        if (hours > 23 || minutes > 59)
            return false;
        *seconds = sign * (hours * 3600 + minutes * 60);
        return true;
    }

    QStringView m_text;
    qsizetype m_position = 0;
};

// The moment of a day and a time of day read with a zone offset (seconds east of UTC).
QDateTime moment(const QDate &date, const QTime &time, int offsetSeconds)
{
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

QDateTime localMoment(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid())
        return {};
    const QDateTime local(date, time, Qt::LocalTime);
    return local.isValid() ? local.toUTC() : QDateTime();
}

// The C library's broken-down time of the date, rather than QDateTime::toLocalTime: feeds write one date
// per item, and Qt's conversion looks the zone file up again on every call.
bool brokenDownTime(const QDateTime &date, bool local, struct tm *time, int *milliseconds)
{
    if (!date.isValid())
        return false;
    const qint64 msecs = date.toMSecsSinceEpoch();
    const qint64 seconds = msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000;
    *milliseconds = int(msecs - seconds * 1000);
    const time_t clock = time_t(seconds);
    if (!local)
        return gmtime_r(&clock, time) != nullptr;
    if (!localtime_r(&clock, time))
        return false;
    // Before standard time zones, local offsets had seconds (New York was -4:56:02). The forms we write
    // have room for hours and minutes only, so the time is told with the offset rounded to whole
    // minutes, and the written time and offset name the same moment.
    const long offset = time->tm_gmtoff;
    if (offset % 60 == 0)
        return true;
    const long rounded = std::lround(double(offset) / 60) * 60;
    const time_t shifted = clock + time_t(rounded);
    if (!gmtime_r(&shifted, time))
        return false;
    time->tm_gmtoff = rounded;
    return true;
}

QString latin1Text(const char *text, int length, size_t capacity)
{
    return length > 0 ? QString::fromLatin1(text, qMin<qsizetype>(length, qsizetype(capacity) - 1))
                      : QString();
}

// A two- or three-digit RFC 822 year as RFC 2822 reads obsolete years.
int fullRFC822Year(int year, int digitCount)
{
    if (digitCount == 2)
        return year < 50 ? 2000 + year : 1900 + year;
    return digitCount == 3 ? 1900 + year : year;
}

} // namespace

QDateTime dateFromRFC822String(const QString &string)
{
    const QStringView text = QStringView(string).trimmed();
    if (text.isEmpty())
        return {};
    Scanner scanner(text);
    // The weekday is optional, and its value is not checked against the date.
    if (!isDateDigit(text.front())) {
        if (scanner.name(WeekdayNames) < 0)
            return {};
        scanner.blanks();
        if (!scanner.literal(u','))
            return {};
        scanner.blanks();
    }
    int day = 0;
    if (!scanner.number(1, 2, &day) || !scanner.blanks())
        return {};
    const int month = scanner.name(MonthNames);
    if (month < 0 || !scanner.blanks())
        return {};
    int year = 0;
    const int yearDigits = scanner.digits(4, &year);
    if (yearDigits < 2 || !scanner.blanks())
        return {};
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!scanner.number(2, &hour) || !scanner.literal(u':') || !scanner.number(2, &minute))
        return {};
    if (scanner.literal(u':') && !scanner.number(2, &second))
        return {};
    int offset = 0;
    if (!scanner.blanks() || !scanner.rfc822Zone(&offset) || !scanner.atEnd())
        return {};
    return moment(QDate(fullRFC822Year(year, yearDigits), month + 1, day), QTime(hour, minute, second),
                  offset);
}

namespace {

// The zone offset of a broken-down local time as it is written: a sign, hours and minutes.
struct ZoneOffset
{
    explicit ZoneOffset(const struct tm &local)
        : sign(local.tm_gmtoff < 0 ? '-' : '+'),
          hours((local.tm_gmtoff < 0 ? -local.tm_gmtoff : local.tm_gmtoff) / 3600),
          minutes((local.tm_gmtoff < 0 ? -local.tm_gmtoff : local.tm_gmtoff) / 60 % 60)
    {
    }
    char sign;
    long hours;
    long minutes;
};

// Writes the text and answers the end of what was written.
char *writeText(char *out, const char *text)
{
    while (*text)
        *out++ = *text++;
    return out;
}

// Writes the number in decimal, padded with zeros to the width as printf's "%0*d" pads it (a minus sign
// counts in the width), and answers the end of what was written: at most 21 characters beyond the padding.
char *writeZeroPadded(char *out, long long value, int width)
{
    char digits[20];
    int count = 0;
    unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        *out++ = '-';
        --width;
    }
    for (int padding = width - count; padding > 0; --padding)
        *out++ = '0';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

} // namespace

QString stringInRFC822Format(const QDateTime &date)
{
    struct tm local = {};
    int milliseconds = 0;
    if (!brokenDownTime(date, true, &local, &milliseconds))
        return {};
    const ZoneOffset zone(local);
    // Put together by hand, as "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld" would print it: a feed file
    // writes one date per item on every change, and formatting through snprintf was most of a date's cost.
    char text[64];
    char *out = text;
    out = writeText(out, WeekdayNames[(local.tm_wday + 6) % 7]);
    out = writeText(out, ", ");
    out = writeZeroPadded(out, local.tm_mday, 2);
    *out++ = ' ';
    out = writeText(out, MonthNames[local.tm_mon]);
    *out++ = ' ';
    out = writeZeroPadded(out, local.tm_year + 1900LL, 4);
    *out++ = ' ';
    out = writeZeroPadded(out, local.tm_hour, 2);
    *out++ = ':';
    out = writeZeroPadded(out, local.tm_min, 2);
    *out++ = ':';
    out = writeZeroPadded(out, local.tm_sec, 2);
    *out++ = ' ';
    *out++ = zone.sign;
    out = writeZeroPadded(out, zone.hours, 2);
    out = writeZeroPadded(out, zone.minutes, 2);
    return QString::fromLatin1(text, out - text);
}

QDateTime dateFromISO8601String(const QString &string)
{
    Scanner scanner(string);
    int year = 0;
    int month = 1;
    int day = 1;
    if (!scanner.number(4, &year))
        return {};
    // The date-only forms are told apart by their length and read at local midnight.
    switch (string.size()) {
    case 4:
        return localMoment(QDate(year, 1, 1), QTime(0, 0));
    case 7:
        return scanner.literal(u'-') && scanner.number(2, &month)
                   ? localMoment(QDate(year, month, 1), QTime(0, 0))
                   : QDateTime();
    case 10:
        return scanner.literal(u'-') && scanner.number(2, &month) && scanner.literal(u'-') &&
                       scanner.number(2, &day)
                   ? localMoment(QDate(year, month, day), QTime(0, 0))
                   : QDateTime();
    default:
        break;
    }
    int hour = 0;
    int minute = 0;
    if (!scanner.literal(u'-') || !scanner.number(2, &month) || !scanner.literal(u'-') ||
        !scanner.number(2, &day) || !scanner.literal(u'T') || !scanner.number(2, &hour) ||
        !scanner.literal(u':') || !scanner.number(2, &minute))
        return {};
    int second = 0;
    int milliseconds = 0;
    int offset = 0;
    if (scanner.literal(u':')) {
        if (!scanner.number(2, &second) || (scanner.next(u'.') && !scanner.fraction(&milliseconds)) ||
            !scanner.isoZone(&offset))
            return {};
    } else if (!scanner.literal(u'Z')) {
        // A time to the minute is read only in UTC, the W3C form; with an offset it has never been read.
        return {};
    }
    if (!scanner.atEnd())
        return {};
    return moment(QDate(year, month, day), QTime(hour, minute, second, milliseconds), offset);
}

QString stringInISO8601Format(const QDateTime &date)
{
    struct tm local = {};
    int milliseconds = 0;
    if (!brokenDownTime(date, true, &local, &milliseconds))
        return {};
    const ZoneOffset zone(local);
    char text[64];
    const int length =
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld",
                      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec, milliseconds, zone.sign, zone.hours, zone.minutes);
    return latin1Text(text, length, sizeof text);
}

QDateTime dateFromXMLRPCISO8601String(const QString &string)
{
    static const QRegularExpression compact(QStringLiteral(
        "^(\\d{4})(\\d{2})(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:(Z)|([+-])(\\d{2})(?::?(\\d{2}))?)?$"));
    const QRegularExpressionMatch match = compact.match(string.trimmed());
    if (!match.hasMatch())
        return dateFromISO8601String(string.trimmed());
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!day.isValid() || !time.isValid())
        return {};
    int offsetSeconds = 0;
    if (!match.captured(8).isEmpty()) {
        const int hours = match.captured(9).toInt();
        const int minutes = match.captured(10).toInt();
        if (hours > 23 || minutes > 59)
            return {};
        offsetSeconds = (hours * 3600 + minutes * 60) * (match.captured(8) == QLatin1String("-") ? -1 : 1);
    }
    return QDateTime(day, time, Qt::UTC).addSecs(-offsetSeconds);
}

QString stringInXMLRPCISO8601Format(const QDateTime &date)
{
    struct tm universal = {};
    int milliseconds = 0;
    if (!brokenDownTime(date, false, &universal, &milliseconds))
        return {};
    char text[48];
    const int length = std::snprintf(text, sizeof text, "%04d%02d%02dT%02d:%02d:%02dZ",
                                     universal.tm_year + 1900, universal.tm_mon + 1, universal.tm_mday,
                                     universal.tm_hour, universal.tm_min, universal.tm_sec);
    return latin1Text(text, length, sizeof text);
}

QDateTime dateWithDOSFormatString(const QString &string)
{
    const qsizetype length = string.size();
    if (length != 17 && length != 19)
        return {};
    const int yearDigits = length == 17 ? 2 : 4;
    Scanner scanner(string);
    int month = 0;
    int day = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    if (!scanner.number(2, &month) || !scanner.literal(u'-') || !scanner.number(2, &day) ||
        !scanner.literal(u'-') || !scanner.number(yearDigits, &year) || !scanner.literal(u' ') ||
        !scanner.literal(u' ') || !scanner.number(2, &hour) || !scanner.literal(u':') ||
        !scanner.number(2, &minute))
        return {};
    const QStringView marker = scanner.word();
    const bool morning = marker.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0;
    const bool afternoon = marker.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0;
    if ((!morning && !afternoon) || !scanner.atEnd() || hour < 1 || hour > 12)
        return {};
    if (yearDigits == 2)
        year += year < 80 ? 2000 : 1900;
    return localMoment(QDate(year, month, day), QTime(hour % 12 + (afternoon ? 12 : 0), minute));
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

bool isEqualToOrBeforeDate(const QDateTime &date, const QDateTime &other)
{
    return date.isValid() && other.isValid() && date <= other;
}

bool isBeforeDate(const QDateTime &date, const QDateTime &other)
{
    return date.isValid() && other.isValid() && date < other;
}

bool isAfterDate(const QDateTime &date, const QDateTime &other)
{
    return date.isValid() && other.isValid() && date > other;
}

} // namespace VLXMLDateExtensions
