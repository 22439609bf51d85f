/*
 * Sorts one listing line into a layout by its first byte or by a semicolon, then cuts it into
 * name, size, time and folder flag. The EPLF and UNIX readers walk the bytes themselves; the VMS
 * and MS-DOS readers move a VLFTPLineCursor and give up on its first false. Numbers stay optional
 * all the way: an unreadable day or hour goes into VLFTPListTime as none and comes back as no
 * time, so the entry keeps its name.
 */
#include "servers/VLFTPListLineParser.h"

#include "servers/VLFTPLineCursor.h"

namespace {

using Number = VLFTPListTime::Number;

std::optional<qint64> number(QByteArrayView digits)
{
    return VLFTPLineCursor::number(digits);
}

// "r" (a file) needs nothing: whatever is not a folder is listed as a file. "i" (an identifier) is unused.
void readEPLFFact(QByteArrayView fact, VLFTPListLine *entry)
{
    if (fact.isEmpty())
        return;
    const std::optional<qint64> value = number(fact.sliced(1));
    switch (fact[0]) {
    case '/':
        entry->mayBeDirectory = true;
        break;
    case 's':
        if (value)
            entry->size = value;
        break;
    case 'm':
        if (value && *value <= VLFTPListTime::latestTime)
            entry->time = value;
        break;
    default:
        break;
    }
}

// Two-digit years of Windows servers: 00-49 are 2000-2049, 50-99 are 1950-1999.
Number dosYear(QByteArrayView field)
{
    Number year = field.isEmpty() ? 0 : number(field);
    // The two steps must stay in this order: 7 becomes 2007 and passes the next test untouched,
    // while 97 gets there unchanged and becomes 1997. An empty field counts as 0 and so gives
    // 2000; 2004 stays as it is.
    if (year && *year < 50)
        *year += 2000;
    if (year && *year < 1000)
        *year += 1900;
    return year;
}

// The 12-hour clock: 12 AM is 0, 12 PM is 12.
Number dosHour(QByteArrayView field, bool afternoon)
{
    Number hour = number(field);
    // Done before the afternoon is added, so that 12 PM ends at 12 and not at 24.
    if (hour && *hour == 12)
        *hour = 0;
    if (hour && afternoon)
        *hour += 12;
    return hour;
}

// Month 0-11, so "04" gives 3. The range is checked before narrowing to int, and -1 makes
// secondsFromDate answer no time.
int dosMonth(QByteArrayView field)
{
    const std::optional<qint64> month = number(field);
    return month && *month >= 1 && *month <= 12 ? int(*month - 1) : -1;
}

} // namespace

VLFTPListLineParser::VLFTPListLineParser(const VLFTPListTime &time) : m_time(time) {}

std::optional<VLFTPListLine> VLFTPListLineParser::parseFTPListLine(QByteArrayView line) const
{
    if (line.size() < 2)
        return std::nullopt;
    switch (line[0]) {
    case '+':
        return parseEPLF(line);
    case 'b':
    case 'c':
    case 'd':
    case 'l':
    case 'p':
    case 's':
    case '-':
        return parseUNIX(line);
    default:
        break;
    }
    // Looked for after the first-byte cases, so a semicolon in a UNIX name does not make the line
    // VMS, and before the digit test, so a VMS name may begin with a digit.
    const qsizetype semicolon = line.indexOf(';');
    if (semicolon >= 0)
        return parseVMS(line, semicolon);
    if (line[0] >= '0' && line[0] <= '9')
        return parseDOS(line);
    return std::nullopt;
}

// "+i8388621.48594,m825718503,r,s280,\tdjb.html": facts, each ended by a comma, then a TAB and the name.
std::optional<VLFTPListLine> VLFTPListLineParser::parseEPLF(QByteArrayView line)
{
    VLFTPListLine entry;
    qsizetype factStart = 1;
    for (qsizetype i = 1; i < line.size(); ++i) {
        // The first TAB ends the facts, so commas and further TABs belong to the name. Without a
        // TAB the facts read so far are thrown away.
        if (line[i] == '\t') {
            entry.name = line.sliced(i + 1);
            return entry;
        }
        if (line[i] == ',') {
            readEPLFFact(line.sliced(factStart, i - factStart), &entry);
            factStart = i + 1;
        }
    }
    return std::nullopt;
}

// "-rw-r--r--   1 root  other  531 Jan 29 03:26 README". The fields are walked with a state: permissions,
// link count, owner, then size fields up to the month (so an optional group is passed over), day, and
// time or year; the name is everything after the single space that ends that field, spaces included.
std::optional<VLFTPListLine> VLFTPListLineParser::parseUNIX(QByteArrayView line) const
{
    const char kind = line[0];
    VLFTPListLine entry;
    entry.mayBeDirectory = kind == 'd' || kind == 'l';
    // In the sample line "root" is passed in state 3, "other" gives no size in state 4, 531
    // replaces it in state 5, and "Jan" leads on to the day.
    int state = 1;
    int month = -1;
    Number day;
    qsizetype fieldStart = 0;
    for (qsizetype end = 1; end < line.size() && state != 8; ++end) {
        if (line[end] != ' ') {
            if (line[end - 1] == ' ')
                fieldStart = end;
            continue;
        }
        // A field is handled at the first space after it; the other spaces of a run end nothing. A
        // line that stops right after its time therefore never reaches state 8.
        if (line[end - 1] == ' ')
            continue;
        const QByteArrayView field = line.sliced(fieldStart, end - fieldStart);
        switch (state) {
        case 1:
            state = 2;
            break;
        case 2:
            // NetPresenz lists folders with the word "folder" where the link count would be, and no owner.
            state = field.size() == 6 && field[0] == 'f' ? 4 : 3;
            break;
        case 3:
            state = 4;
            break;
        // Without a group this is already the size; with one, the next field overwrites it.
        case 4:
            entry.size = number(field);
            state = 5;
            break;
        case 5:
            month = VLFTPListTime::monthFromName(field);
            if (month >= 0)
                state = 6;
            else
                entry.size = number(field);
            break;
        case 6:
            day = number(field);
            state = 7;
            break;
        case 7:
            if (!readTimeOrYear(field, month, day, &entry.time))
                return std::nullopt;
            entry.name = line.sliced(end + 1);
            state = 8;
            break;
        }
    }
    if (state != 8)
        return std::nullopt;
    if (kind == 'l') {
        // A link keeps its own name without the target: "lib -> usr/lib" gives "lib".
        const qsizetype arrow = entry.name.indexOf(QByteArrayView(" -> "));
        if (arrow >= 0)
            entry.name.truncate(arrow);
    }
    // NetWare ("d [R----F--] supervisor  512  Jan 16 18:53    login") pads the name with three spaces.
    if ((line[1] == ' ' || line[1] == '[') && entry.name.size() > 3 && entry.name.startsWith("   "))
        entry.name = entry.name.sliced(3);
    return entry;
}

bool VLFTPListLineParser::readTimeOrYear(QByteArrayView field, int month, Number day,
                                         std::optional<qint64> *time) const
{
    qsizetype colon = -1;
    if (field.size() == 4 && field[1] == ':')
        colon = 1;
    else if (field.size() == 5 && field[2] == ':')
        colon = 2;
    // "03:26" splits into 3 and 26. The answer is true even when the calendar gives no time, so
    // the line keeps its name.
    if (colon > 0) {
        *time = m_time.guessListYear(month, day, number(field.first(colon)), number(field.sliced(colon + 1)));
        return true;
    }
    if (field.size() < 4)
        return false;
    *time = VLFTPListTime::secondsFromDate(number(field), month, day);
    return true;
}

// "CORE.DIR;1      1  8-SEP-1996 16:09 [SYSTEM] (RWE,RWE,RE,RE)": name and version, size in blocks (not
// read), then day-MON-year and hour:minute.
std::optional<VLFTPListLine> VLFTPListLineParser::parseVMS(QByteArrayView line, qsizetype semicolon)
{
    VLFTPListLine entry;
    entry.name = line.first(semicolon);
    // The length test keeps a bare ".DIR" as a file name instead of cutting it to nothing.
    if (entry.name.size() > 4 && entry.name.endsWith(".DIR")) {
        entry.name.chop(4);
        entry.mayBeDirectory = true;
    }
    VLFTPLineCursor cursor(line, semicolon);
    QByteArrayView day;
    QByteArrayView month;
    QByteArrayView year;
    QByteArrayView hour;
    QByteArrayView minute;
    // The first four moves pass the version and the block count. The sample then gives 8, SEP,
    // 1996, 16 and 09; the minute must be followed by a space or by a colon, as before seconds.
    if (!cursor.skipTo(' ') || !cursor.skipRun(' ') || !cursor.skipTo(' ') || !cursor.skipRun(' ') ||
        !cursor.take('-', &day) || !cursor.skipRun('-') || !cursor.take('-', &month) ||
        !cursor.skipRun('-') || !cursor.take(' ', &year) || !cursor.skipRun(' ') ||
        !cursor.take(':', &hour) || !cursor.skipRun(':') || !cursor.take(':', ' ', &minute))
        return std::nullopt;
    const int monthIndex = VLFTPListTime::monthFromName(month);
    // An unknown month refuses the line, while an unreadable day, year or hour costs just the
    // time.
    if (monthIndex < 0)
        return std::nullopt;
    entry.time =
        VLFTPListTime::secondsFromDate(number(year), monthIndex, number(day), number(hour), number(minute));
    return entry;
}

// "04-27-00  09:09PM       <DIR>          licensed" or "04-14-00  03:47PM                  589 readme.htm".
std::optional<VLFTPListLine> VLFTPListLineParser::parseDOS(QByteArrayView line)
{
    VLFTPLineCursor cursor(line);
    QByteArrayView month;
    QByteArrayView day;
    QByteArrayView year;
    QByteArrayView hour;
    QByteArrayView minute;
    if (!cursor.take('-', &month) || !cursor.skipRun('-') || !cursor.take('-', &day) ||
        !cursor.skipRun('-') || !cursor.take(' ', &year) || !cursor.skipRun(' ') ||
        !cursor.take(':', &hour) || !cursor.skipRun(':') || !cursor.take('A', 'P', &minute))
        return std::nullopt;
    // Read before the cursor leaves the letter; the M after it may be missing.
    const bool afternoon = cursor.current() == 'P';
    if (!cursor.advance() || (cursor.current() == 'M' && !cursor.advance()) || !cursor.skipRun(' '))
        return std::nullopt;
    VLFTPListLine entry;
    if (cursor.current() == '<') {
        entry.mayBeDirectory = true;
        if (!cursor.skipTo(' '))
            return std::nullopt;
    } else {
        QByteArrayView size;
        if (!cursor.take(' ', &size))
            return std::nullopt;
        entry.size = number(size);
    }
    if (!cursor.skipRun(' '))
        return std::nullopt;
    entry.name = cursor.rest();
    // For the first sample: year 2000, month index 3, day 27, hour 21, minute 9.
    entry.time = VLFTPListTime::secondsFromDate(dosYear(year), dosMonth(month), number(day),
                                                dosHour(hour, afternoon), number(minute));
    return entry;
}
