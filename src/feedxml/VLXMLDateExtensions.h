#pragma once

#include <QDateTime>
#include <QString>

// The date forms of feed files and listings, and the date arithmetic of the feed's date and time halves.
// Dates are answered in UTC; a null QDateTime is "no date". Names of months and weekdays are always
// English, whatever the user's language. Written and read by hand rather than through QLocale or a
// formatter object: a feed reads and writes one date per item, and this code runs on any thread.
namespace VLXMLDateExtensions {

// An RFC 822 date: "Sat, 07 Sep 2002 09:42:31 GMT", with or without the weekday. Read as leniently as
// feeds in the wild need: the seconds may be missing, the year may have two digits (00-49 are 20xx, 50-99
// 19xx) or three (1900 added), blanks may repeat, and the zone is a signed four-digit offset, one of the
// names UT, UTC, GMT, Z, EST, EDT, CST, CDT, MST, MDT, PST, PDT, or a single military letter (read as
// UTC: their signs were defined backwards and are used both ways). No date for an empty text or any
// other form.
QDateTime dateFromRFC822String(const QString &string);
// "EEE, dd MMM yyyy HH:mm:ss Z" in the local time zone: "Sat, 07 Sep 2002 11:42:31 +0200".
QString stringInRFC822Format(const QDateTime &date);

// An ISO 8601 date: a year ("2024"), a month ("2024-05") or a day ("2024-05-17"), each at local
// midnight; a time to the minute with "Z" ("2024-05-17T10:30Z", UTC); a time to the second, with or
// without a fraction, and a zone: "Z", "+hh:mm", "+hhmm" or "+hh". No date for any other text, in
// particular for a time without a zone (its zone would be a guess) or a time to the minute with an offset.
QDateTime dateFromISO8601String(const QString &string);
// "yyyy-MM-ddTHH:mm:ss.SSS+hh:mm" in the local time zone, always with three fraction digits.
QString stringInISO8601Format(const QDateTime &date);
// The XML-RPC form "yyyyMMddTHH:mm:ssZ", in UTC.
QString stringInXMLRPCISO8601Format(const QDateTime &date);
// An XML-RPC date: the compact "yyyyMMddTHH:mm:ss" with "Z", an offset ("+hh:mm", "+hhmm", "+hh") or no
// zone, which reads as UTC (servers send their dates so, and we write ours in UTC); also any form that
// dateFromISO8601String reads. No date for any other text.
QDateTime dateFromXMLRPCISO8601String(const QString &string);

// The date of a DOS-style directory listing, date and time columns joined by two blanks, in local time:
// "05-17-24  10:30PM" or "05-17-2024  10:30PM", the hour on the 12-hour clock. A two-digit year is taken
// between 1980 and 2079 (DOS file dates start in 1980). No date for any other length or form.
QDateTime dateWithDOSFormatString(const QString &string);

// In the local time zone: the day of the first date with the hour, minute and second of the second; midnight
// when there is no second date, and no date without a first.
QDateTime dateWithDateElementFromDate(const QDateTime &date, const QDateTime &time);
// In the local time zone: the date less its hour, minute and second; fractions of a second stay.
QDateTime startOfDay(const QDateTime &date);

// Comparisons to the millisecond; each answers NO when either date is missing.
bool isEqualToOrBeforeDate(const QDateTime &date, const QDateTime &other);
bool isBeforeDate(const QDateTime &date, const QDateTime &other);
bool isAfterDate(const QDateTime &date, const QDateTime &other);

} // namespace VLXMLDateExtensions
