#pragma once

#include <QDateTime>
#include <QString>

// The date forms of feed files and the date arithmetic of the feed's date and time halves. Dates are
// answered in UTC; a null QDateTime is "no date". Names of months and weekdays are always English,
// whatever the user's language. Stateless; callable from any thread.
namespace VLXMLDateExtensions {

// An RFC 822 date: "Sat, 07 Sep 2002 09:42:31 GMT", with a zone name (GMT, UT, UTC, Z, EST, EDT, CST,
// CDT, MST, MDT, PST, PDT) or a signed four-digit offset, and with or without the weekday. No date for an
// empty text or one that does not have this form.
QDateTime dateFromRFC822String(const QString &string);
// "EEE, dd MMM yyyy HH:mm:ss Z" in the local time zone: "Sat, 07 Sep 2002 11:42:31 +0200".
QString stringInRFC822Format(const QDateTime &date);

// An ISO 8601 date, chosen by the text's length: a year ("2024"), a month ("2024-05"), a day
// ("2024-05-17"), each at local midnight; a time to the second with "Z" or an offset "+hh:mm"; a time to the
// minute with "Z"; a time with a fraction of a second and "Z" or "+hh:mm". No date for any other text.
QDateTime dateFromISO8601String(const QString &string);

// In the local time zone: the day of the first date with the hour, minute and second of the second; midnight
// when there is no second date, and no date without a first.
QDateTime dateWithDateElementFromDate(const QDateTime &date, const QDateTime &time);
// In the local time zone: the date less its hour, minute and second; fractions of a second stay.
QDateTime startOfDay(const QDateTime &date);
// Whether the date is strictly later than the other; NO when either is missing.
bool isAfterDate(const QDateTime &date, const QDateTime &other);

} // namespace VLXMLDateExtensions
