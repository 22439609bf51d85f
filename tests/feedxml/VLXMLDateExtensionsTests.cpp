/*
 * Checks how dates are turned into text and back for feeds and directory listings: the RFC 822 and
 * ISO 8601 forms, the XML-RPC form, DOS listing dates, and helpers that combine, cut and compare
 * dates. The tests mostly walk tables whose expected moments are built in UTC, while the local
 * zone comes from the fixture or from a narrower zone scoped to one row, so a wrong offset shows
 * as a different instant. RFC 822 and ISO 8601 texts are also read back after writing, which ties
 * each writer to its reader. The last test repeats such round trips on several threads at once.
 */
#include "VLScopedTimeZone.h"
#include "VLTestSupport.h"

#include "feedxml/VLXMLDateExtensions.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <ctime>
#include <thread>

using namespace VLXMLDateExtensions;

namespace {

// Every date test runs in a zone with summer time (UTC+1, in summer UTC+2) and a German user locale, so
// that a date read or written in the wrong zone, with the wrong offset or with German names shows.
class VLXMLDateExtensionsTest : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(m_previousLocale); }

    const VLScopedTimeZone m_zone{"Europe/Berlin"};
    // Default-constructed, so it copies the default locale at the time the fixture is built, which
    // is before SetUp() replaces it. Taking the copy after that change would make TearDown()
    // restore German.
    const QLocale m_previousLocale;
};

// Expected moments are given in UTC so that they do not depend on the zone a test has set. A day
// that does not exist yields an invalid QDateTime, which equals the empty value of a refused text,
// so a mistyped date here would read as an expected failure.
QDateTime dateUtc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

// An expected value of {} is an invalid QDateTime and means that the text must be refused. Qt
// treats two invalid dates as equal and an invalid one as different from a valid one, so a single
// comparison serves both kinds of row.
struct ReadCase
{
    const char *text;
    QDateTime expected;
};

// Most accepted rows name one moment in different ways: 04:12:31 -0530 and 05:42:31 EDT (four
// hours behind) both come to 09:42:31 UTC. Short years follow the obsolete rules: 00 to 49 count
// from 2000, 50 to 99 from 1900, and three digits from 1900, so 102 is 2002. Refused rows mostly
// differ from an accepted one in a single part, which shows the part that broke the reading.
TEST_F(VLXMLDateExtensionsTest, RFC822DatesAreReadInEveryFormFeedsUse)
{
    const QDateTime moment = dateUtc(2002, 9, 7, 9, 42, 31);
    const ReadCase cases[] = {
        {"Sat, 07 Sep 2002 09:42:31 GMT", moment},
        {"Sat, 07 Sep 2002 09:42:31 +0000", moment},
        {"Sat, 07 Sep 2002 09:42:31 -0000", moment},
        {"Sat, 07 Sep 2002 11:42:31 +0200", moment},
        {"Sat, 07 Sep 2002 04:12:31 -0530", moment},
        {"Sat, 07 Sep 2002 05:42:31 EDT", moment},
        {"Sat, 07 Sep 2002 01:42:31 PST", moment},
        {"Sat, 07 Sep 2002 09:42:31 UTC", moment},
        {"07 Sep 2002 09:42:31 +0000", moment}, // no weekday
        {"7 Sep 2002 09:42:31 GMT", moment},
        {"sat, 7 sep 2002 09:42:31 ut", moment},
        {"Mon, 07 Sep 2002 09:42:31 GMT", moment}, // a wrong weekday is not checked
        // Lenient forms: stray blanks, obsolete years and zones, no seconds.
        {"  Sat,  07   Sep 2002\t09:42:31  GMT\n", moment},
        {"Sat , 07 Sep 2002 09:42:31 GMT", moment},
        {"Sat, 07 Sep 02 09:42:31 GMT", moment},
        {"Sat, 07 Sep 102 09:42:31 GMT", moment},
        {"Tue, 07 Sep 99 09:42:31 GMT", dateUtc(1999, 9, 7, 9, 42, 31)},
        {"Sat, 07 Sep 49 09:42:31 GMT", dateUtc(2049, 9, 7, 9, 42, 31)},
        {"Sat, 07 Sep 50 09:42:31 GMT", dateUtc(1950, 9, 7, 9, 42, 31)},
        {"Sat, 07 Sep 2002 09:42 GMT", dateUtc(2002, 9, 7, 9, 42)},
        {"07 Sep 2002 11:42 +0200", dateUtc(2002, 9, 7, 9, 42)},
        {"Sat, 07 Sep 2002 09:42:31 A", moment}, // military letters: sign unknown, read as UTC
        {"Sat, 07 Sep 2002 09:42:31 z", moment},
        // Not dates.
        {"", {}},
        {"   ", {}},
        {"yesterday", {}},
        {"Samstag, 07 Sep 2002 09:42:31 GMT", {}},
        {"Sa, 07 Sep 2002 09:42:31 GMT", {}},
        {"Sat 07 Sep 2002 09:42:31 GMT", {}},
        {"Sat, 07 Sept 2002 09:42:31 GMT", {}},
        {"Sat, 07 Okt 2002 09:42:31 GMT", {}},
        {"Sat, 07 Sep 2 09:42:31 GMT", {}},
        {"Sat, 07 Sep 20020 09:42:31 GMT", {}},
        {"Sat, 31 Feb 2002 09:42:31 GMT", {}},
        {"Sat, 07 Sep 2002 25:42:31 GMT", {}},
        {"Sat, 07 Sep 2002 09:60:31 GMT", {}},
        {"Sat, 07 Sep 2002 09:42: GMT", {}},
        {"Sat, 07 Sep 2002 09:42:31", {}}, // no zone
        {"Sat, 07 Sep 2002 09:42:31 J", {}},
        {"Sat, 07 Sep 2002 09:42:31 XYZ", {}},
        {"Sat, 07 Sep 2002 09:42:31 +02", {}},
        {"Sat, 07 Sep 2002 09:42:31 +02:00", {}},
        {"Sat, 07 Sep 2002 09:42:31 +2400", {}},
        {"Sat, 07 Sep 2002 09:42:31 GMT trailing", {}},
        {"2002-09-07T09:42:31Z", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // QDateTime compares instants, not clock times, so the zone or offset that the parser
        // leaves in its result does not affect this check.
        EXPECT_EQ(dateFromRFC822String(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST_F(VLXMLDateExtensionsTest, RFC822DatesAreWrittenWithEnglishNamesAndTheirOwnLocalOffset)
{
    const struct
    {
        const char *zone;
        QDateTime date;
        const char *expected;
    } cases[] = {
        {"Europe/Berlin", dateUtc(2024, 7, 4, 16, 0, 0, 999),
         "Thu, 04 Jul 2024 18:00:00 +0200"},                                                    // summer time
        {"Europe/Berlin", dateUtc(2024, 12, 31, 23, 30, 5), "Wed, 01 Jan 2025 00:30:05 +0100"}, // winter time
        {"UTC", dateUtc(2002, 9, 7, 9, 42, 31), "Sat, 07 Sep 2002 09:42:31 +0000"},
        {"Asia/Kolkata", dateUtc(2024, 1, 1, 20, 0, 5), "Tue, 02 Jan 2024 01:30:05 +0530"},
        {"America/New_York", dateUtc(2024, 3, 4, 3, 0, 0), "Sun, 03 Mar 2024 22:00:00 -0500"},
        {"America/New_York", dateUtc(1969, 7, 20, 20, 17, 40, 500), "Sun, 20 Jul 1969 16:17:40 -0400"},
        // A year of fewer than four digits is padded with zeros.
        {"UTC", dateUtc(999, 1, 5, 1, 2, 3), "Sat, 05 Jan 0999 01:02:03 +0000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        // Hides the fixture's zone for one row and must be in place before the date is written,
        // because the writer takes the offset from the local zone at that date.
        const VLScopedTimeZone zone(c.zone);
        const QString written = stringInRFC822Format(c.date);
        // The 1969 row lies before the epoch with half a second to spare: its count of
        // milliseconds is negative, and dividing it towards zero would give second 41 where 40 is
        // expected.
        EXPECT_EQ(written, QString::fromUtf8(c.expected));
        // The RFC 822 form has no fraction, so the date read back equals the original with its
        // milliseconds cut off: 16:00:00.999 comes back as 16:00:00.000.
        EXPECT_EQ(dateFromRFC822String(written), c.date.addMSecs(-c.date.time().msec()));
    }
    // An invalid date gives no text. QString compares null and empty as equal, so this does not
    // settle which of the two is returned.
    EXPECT_EQ(stringInRFC822Format(QDateTime()), QString());
}

TEST_F(VLXMLDateExtensionsTest, WrittenDatesReadBackAsTheSameInstantInZonesWhoseOffsetHadSeconds)
{
    // Local mean times before standard time: New York -4:56:02 until 1883, Amsterdam +0:19:32 until 1937,
    // Monrovia -0:44:30 until 1972, Kolkata +5:53:28 until 1854; the others for their summer times and
    // quarter-hour offsets.
    const char *const zones[] = {"America/New_York",
                                 "Europe/Amsterdam",
                                 "Africa/Monrovia",
                                 "Asia/Kolkata",
                                 "Pacific/Chatham",
                                 "Europe/Berlin",
                                 "UTC"};
    // None of these dates has milliseconds, so the RFC 822 round trip can be compared exactly as
    // well.
    const QDateTime dates[] = {dateUtc(1800, 1, 1),
                               dateUtc(1850, 6, 15, 12, 34, 56),
                               dateUtc(1900, 3, 1, 23, 59, 59),
                               dateUtc(1930, 7, 1, 6, 0, 1),
                               dateUtc(1971, 12, 31, 12),
                               dateUtc(2024, 7, 4, 16, 0, 0),
                               dateUtc(2100, 12, 31, 23, 59, 58)};
    for (const char *name : zones) {
        const VLScopedTimeZone zone(name);
        for (const QDateTime &date : dates) {
            SCOPED_TRACE(std::string(name) + " " + date.toString(Qt::ISODate).toStdString());
            EXPECT_EQ(dateFromRFC822String(stringInRFC822Format(date)), date);
            EXPECT_EQ(dateFromISO8601String(stringInISO8601Format(date)), date);
        }
    }
    // New York was then 4:56:02 behind, which makes local time 19:03:58, but both forms hold
    // offsets in whole minutes. The offset is cut to -04:56 and the clock time moves to 19:04:00
    // to match: 19:04:00 plus 4:56 is midnight UTC again. Cutting the offset alone would shift the
    // instant by two seconds.
    const VLScopedTimeZone newYork("America/New_York");
    EXPECT_EQ(stringInRFC822Format(dateUtc(1800, 1, 1)), QStringLiteral("Tue, 31 Dec 1799 19:04:00 -0456"));
    EXPECT_EQ(stringInISO8601Format(dateUtc(1800, 1, 1)), QStringLiteral("1799-12-31T19:04:00.000-04:56"));
}

// Missing parts of a date take their first value, so "2024-07" is 1 July 00:00 in Berlin, which is
// 22:00 UTC the day before. Fraction digits are decimal places and not a number of milliseconds:
// .5 is 500 ms, and .123456 keeps 123 ms. The form without seconds is accepted with Z but not with
// an offset.
TEST_F(VLXMLDateExtensionsTest, ISO8601DatesAreReadByForm)
{
    const ReadCase cases[] = {
        // Date-only forms at local midnight, in winter and in summer.
        {"2024", dateUtc(2023, 12, 31, 23)},
        {"2024-07", dateUtc(2024, 6, 30, 22)},
        {"2024-05-17", dateUtc(2024, 5, 16, 22)},
        {"2024-12-17", dateUtc(2024, 12, 16, 23)},
        {"2024-05-17T10:30Z", dateUtc(2024, 5, 17, 10, 30)},
        {"2024-05-17T10:30:15Z", dateUtc(2024, 5, 17, 10, 30, 15)},
        {"2024-05-17T10:30:15+01:00", dateUtc(2024, 5, 17, 9, 30, 15)},
        {"2024-05-17T10:30:15-05:30", dateUtc(2024, 5, 17, 16, 0, 15)},
        {"2024-05-17T10:30:15.5+01:00", dateUtc(2024, 5, 17, 9, 30, 15, 500)},
        {"2024-05-17T10:30:15.123456+01:00", dateUtc(2024, 5, 17, 9, 30, 15, 123)},
        {"2024-05-17T10:30:15.250Z", dateUtc(2024, 5, 17, 10, 30, 15, 250)},
        // Offsets written without the colon, or as hours alone.
        {"2024-05-17T10:30:15+0100", dateUtc(2024, 5, 17, 9, 30, 15)},
        {"2024-05-17T10:30:15-01", dateUtc(2024, 5, 17, 11, 30, 15)},
        {"2024-05-17T10:30:15.75-0100", dateUtc(2024, 5, 17, 11, 30, 15, 750)},
        // Not dates.
        {"", {}},
        {"24", {}},
        {"2024-13", {}},
        {"2024-02-30", {}},
        {"2024/05/17", {}},
        {"2024-05-17T10:30:15", {}},     // no zone: the 19-character form stays unread
        {"2024-05-17T10:30:15.250", {}}, // nor with a fraction
        {"2024-05-17T10:30+01:00", {}},  // minutes with an offset
        {"2024-05-17T10:30", {}},
        {"2024-05-17 10:30:15Z", {}}, // no "T"
        {"2024-05-17T10:30:15+1", {}},
        {"2024-05-17T10:30:15+01:", {}},
        {"2024-05-17T10:30:15+01:0", {}},
        {"2024-05-17T10:30:15+25:00", {}},
        {"2024-05-17T10:30:15.+01:00", {}}, // no fraction digits
        {"2024-05-17T24:30:15Z", {}},
        {"2024-05-17T10:30:15Zjunk", {}},
        {"abcd-ef-ghTij:kl:mnZ", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dateFromISO8601String(QString::fromUtf8(c.text)), c.expected);
    }
}

// The written text keeps three fraction digits, so 7 ms becomes .007 and the round trip is exact
// without trimming. St. John's covers a negative offset with a half hour: 12:00 UTC is 08:30
// there. A zero offset is written as +00:00, not as Z.
TEST_F(VLXMLDateExtensionsTest, ISO8601AndXMLRPCDatesAreWrittenInTheirFixedForms)
{
    const struct
    {
        const char *zone;
        QDateTime date;
        const char *iso;
    } cases[] = {
        {"Europe/Berlin", dateUtc(2024, 7, 4, 16, 5, 9, 7), "2024-07-04T18:05:09.007+02:00"},
        {"Europe/Berlin", dateUtc(2024, 12, 31, 23, 30, 5), "2025-01-01T00:30:05.000+01:00"},
        {"America/St_Johns", dateUtc(2024, 1, 1, 12, 0, 0, 250), "2024-01-01T08:30:00.250-03:30"},
        {"UTC", dateUtc(1969, 12, 31, 23, 59, 59, 999), "1969-12-31T23:59:59.999+00:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.iso);
        const VLScopedTimeZone zone(c.zone);
        EXPECT_EQ(stringInISO8601Format(c.date), QString::fromUtf8(c.iso));
        EXPECT_EQ(dateFromISO8601String(stringInISO8601Format(c.date)), c.date);
    }
    // The XML-RPC form is UTC whatever the local zone.
    EXPECT_EQ(stringInXMLRPCISO8601Format(dateUtc(2024, 7, 4, 23, 5, 9, 999)),
              QStringLiteral("20240704T23:05:09Z"));
    EXPECT_EQ(stringInISO8601Format(QDateTime()), QString());
    EXPECT_EQ(stringInXMLRPCISO8601Format(QDateTime()), QString());
}

// The text has 17 characters with a two-digit year and 19 with a four-digit one, with two blanks
// before the time. Two-digit years turn at 80: 79 is 2079 and 80 is 1980. Hour 12 AM is hour 0, so
// 12:05AM on 2 January is 00:05 in Berlin and 23:05 UTC on 1 January.
TEST_F(VLXMLDateExtensionsTest, DOSListingDatesAreReadInLocalTimeOnTheTwelveHourClock)
{
    const ReadCase cases[] = {
        {"05-17-24  10:30PM", dateUtc(2024, 5, 17, 20, 30)},
        {"05-17-2024  10:30AM", dateUtc(2024, 5, 17, 8, 30)},
        {"01-02-2024  12:05AM", dateUtc(2024, 1, 1, 23, 5)}, // midnight hour
        {"01-02-2024  12:05PM", dateUtc(2024, 1, 2, 11, 5)}, // noon hour
        {"01-02-24  01:00pm", dateUtc(2024, 1, 2, 12)},
        {"12-31-79  11:59PM", dateUtc(2079, 12, 31, 22, 59)},
        {"01-01-80  00:00AM", {}}, // no hour 0 on the 12-hour clock
        {"01-01-80  01:00AM", dateUtc(1980, 1, 1, 0)},
        {"05-17-24  13:30PM", {}},
        {"13-17-24  10:30PM", {}},
        {"02-30-24  10:30PM", {}},
        {"05-17-24  10:60PM", {}},
        {"05-17-24  10:30XM", {}},
        {"05/17/24  10:30PM", {}},
        {"05-17-24 10:30PM ", {}},  // 17 characters, one blank moved
        {"05-17-24  10:30 PM", {}}, // 18
        {"05-17-24  10:30P", {}},   // 16
        {"05-17-2024  10:30", {}},  // 17
        {"05-17-2024  10:30PM ", {}},
        {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dateWithDOSFormatString(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST_F(VLXMLDateExtensionsTest, DateAndTimeHalvesAndComparisons)
{
    // 2024-05-17 23:10:20.750 local summer time.
    const QDateTime lateEvening = dateUtc(2024, 5, 17, 21, 10, 20, 750);
    // 2024-01-02 06:07:08 local winter time.
    const QDateTime morning = dateUtc(2024, 1, 2, 5, 7, 8);

    // The calendar day comes from the first argument and the clock time from the second, both
    // taken in local time: 17 May with 06:07:08 is 04:07:08 UTC, as summer time applies on the
    // resulting day. Milliseconds of the time are dropped. An invalid time stands for local
    // midnight, while an invalid day makes the result invalid.
    EXPECT_EQ(dateWithDateElementFromDate(lateEvening, morning), dateUtc(2024, 5, 17, 4, 7, 8));
    EXPECT_EQ(dateWithDateElementFromDate(morning, lateEvening), dateUtc(2024, 1, 2, 22, 10, 20));
    EXPECT_EQ(dateWithDateElementFromDate(morning, QDateTime()), dateUtc(2024, 1, 1, 23));
    EXPECT_EQ(dateWithDateElementFromDate(QDateTime(), morning), QDateTime());

    // Hours, minutes and seconds go to zero in local time, but the 750 ms stay, so the result is
    // not exactly midnight for a date with a fraction.
    EXPECT_EQ(startOfDay(lateEvening), dateUtc(2024, 5, 16, 22, 0, 0, 750));
    EXPECT_EQ(startOfDay(morning), dateUtc(2024, 1, 1, 23));
    EXPECT_EQ(startOfDay(QDateTime()), QDateTime());

    const QDateTime later = morning.addMSecs(1);
    // The same moment written in another zone is the same date.
    const QDateTime sameMoment = morning.toOffsetFromUtc(3600);
    // With an invalid date on either side all three answers are false, even for two invalid dates.
    // Callers therefore cannot replace "equal or before" with the negation of "after".
    const struct
    {
        QDateTime date;
        QDateTime other;
        bool equalOrBefore;
        bool before;
        bool after;
    } cases[] = {
        {morning, later, true, true, false},
        {later, morning, false, false, true},
        {morning, morning, true, false, false},
        {morning, sameMoment, true, false, false},
        {QDateTime(), morning, false, false, false},
        {morning, QDateTime(), false, false, false},
        {QDateTime(), QDateTime(), false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODateWithMs).toStdString() + " vs " +
                     c.other.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(isEqualToOrBeforeDate(c.date, c.other), c.equalOrBefore);
        EXPECT_EQ(isBeforeDate(c.date, c.other), c.before);
        EXPECT_EQ(isAfterDate(c.date, c.other), c.after);
    }
}

// The listing parsers read dates on their connections' threads while the main thread writes feeds.
TEST_F(VLXMLDateExtensionsTest, DatesAreReadAndWrittenAlikeOnSeveralThreads)
{
    const QDateTime date = dateUtc(2024, 7, 4, 16, 0, 0);
    const QString expected = QStringLiteral("Thu, 04 Jul 2024 18:00:00 +0200");
    // The threads only count failures here; the one assertion follows on the main thread after all
    // of them have ended.
    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                const QString written = stringInRFC822Format(date);
                if (written != expected || dateFromRFC822String(written) != date ||
                    dateFromISO8601String(stringInISO8601Format(date)) != date)
                    ++mismatches;
            }
        });
    }
    // The lambdas hold references to the locals of this test, so each thread must be joined before
    // the function returns and before the counter is judged.
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}

} // namespace
