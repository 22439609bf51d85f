#include "VLTestSupport.h"

#include "feedxml/VLXMLDateExtensions.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <ctime>

using namespace VLXMLDateExtensions;

namespace {

// Runs the test in the named time zone and restores the previous one afterwards.
class TimeZone
{
public:
    explicit TimeZone(const char *zone)
        : m_previous(qgetenv("TZ")), m_hadPrevious(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZone()
    {
        if (m_hadPrevious)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::UTC);
}

TEST(VLXMLDateExtensionsTests, RFC822DatesAreReadInEveryFormFeedsUse)
{
    const TimeZone zone("Asia/Kolkata");
    const QDateTime moment = utc(2002, 9, 7, 9, 42, 31);
    const struct
    {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"Sat, 07 Sep 2002 09:42:31 GMT", moment},
        {"Sat, 07 Sep 2002 09:42:31 +0000", moment},
        {"Sat, 07 Sep 2002 11:42:31 +0200", moment},
        {"Sat, 07 Sep 2002 05:42:31 EDT", moment},
        {"Sat, 07 Sep 2002 01:42:31 PST", moment},
        {"07 Sep 2002 09:42:31 +0000", moment}, // no weekday
        {"7 Sep 2002 09:42:31 GMT", moment},
        {"sat, 7 sep 2002 09:42:31 ut", moment},
        {"  Sat, 07 Sep 2002 09:42:31 GMT\n", moment},
        {"Mon, 07 Sep 2002 09:42:31 GMT", moment}, // a wrong weekday is not checked
        {"", {}},
        {"yesterday", {}},
        {"Sat, 07 Sep 2002 09:42 GMT", {}},
        {"Sat, 07 Sep 02 09:42:31 GMT", {}},
        {"Sat, 31 Feb 2002 09:42:31 GMT", {}},
        {"Sat, 07 Sep 2002 25:42:31 GMT", {}},
        {"Sat, 07 Sep 2002 09:42:31 XYZ", {}},
        {"Sat, 07 Sep 2002 09:42:31 +02", {}},
        {"Sat, 07 Sept 2002 09:42:31 GMT", {}},
        {"Sat, 07 Sep 2002 09:42:31 GMT trailing", {}},
        {"2002-09-07T09:42:31Z", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dateFromRFC822String(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(VLXMLDateExtensionsTests, RFC822DatesAreWrittenInLocalTimeWithEnglishNames)
{
    const QLocale previousLocale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct
    {
        const char *zone;
        QDateTime date;
        const char *expected;
    } cases[] = {
        {"UTC", utc(2002, 9, 7, 9, 42, 31), "Sat, 07 Sep 2002 09:42:31 +0000"},
        {"Asia/Kolkata", utc(2024, 1, 1, 20, 0, 5), "Tue, 02 Jan 2024 01:30:05 +0530"},
        {"America/New_York", utc(2024, 3, 4, 3, 0, 0), "Sun, 03 Mar 2024 22:00:00 -0500"},
        {"America/New_York", utc(2024, 7, 4, 16, 0, 0, 999), "Thu, 04 Jul 2024 12:00:00 -0400"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zone);
        const TimeZone zone(c.zone);
        const QString written = stringInRFC822Format(c.date);
        EXPECT_EQ(written, QString::fromUtf8(c.expected));
        EXPECT_EQ(dateFromRFC822String(written), c.date.addMSecs(-c.date.time().msec()));
    }
    QLocale::setDefault(previousLocale);
    EXPECT_EQ(stringInRFC822Format(QDateTime()), QString());
}

TEST(VLXMLDateExtensionsTests, ISO8601DatesAreReadByTheirLength)
{
    // Five and a half hours ahead of UTC, so that a date read in local time shows.
    const TimeZone zone("Asia/Kolkata");
    const struct
    {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"2024", utc(2023, 12, 31, 18, 30)},
        {"2024-05", utc(2024, 4, 30, 18, 30)},
        {"2024-05-17", utc(2024, 5, 16, 18, 30)},
        {"2024-05-17T10:30Z", utc(2024, 5, 17, 10, 30)},
        {"2024-05-17T10:30:15Z", utc(2024, 5, 17, 10, 30, 15)},
        {"2024-05-17T10:30:15+01:00", utc(2024, 5, 17, 9, 30, 15)},
        {"2024-05-17T10:30:15-05:30", utc(2024, 5, 17, 16, 0, 15)},
        {"2024-05-17T10:30:15.5+01:00", utc(2024, 5, 17, 9, 30, 15, 500)},
        {"2024-05-17T10:30:15.123456+01:00", utc(2024, 5, 17, 9, 30, 15, 123)},
        {"2024-05-17T10:30:15.250Z", utc(2024, 5, 17, 10, 30, 15, 250)},
        {"", {}},
        {"24", {}},
        {"2024-13", {}},
        {"2024-02-30", {}},
        {"2024-05-17T10:30:15", {}},        // no zone
        {"2024-05-17T10:30+01:00", {}},     // minutes with an offset
        {"2024-05-17 10:30:15Z", {}},       // no "T"
        {"2024-05-17T10:30:15+0100", {}},   // offset without its colon
        {"2024-05-17T10:30:15.+01:00", {}}, // no fraction digits
        {"2024-05-17T24:30:15Z", {}},
        {"abcd-ef-ghTij:kl:mnZ", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dateFromISO8601String(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(VLXMLDateExtensionsTests, DateAndTimeHalvesAndComparisons)
{
    const TimeZone zone("Asia/Kolkata");
    // 2024-05-17 23:10:20.750 local time.
    const QDateTime lateEvening = utc(2024, 5, 17, 17, 40, 20, 750);
    // 2024-01-02 06:07:08 local time.
    const QDateTime morning = utc(2024, 1, 2, 0, 37, 8);

    EXPECT_EQ(dateWithDateElementFromDate(lateEvening, morning), utc(2024, 5, 17, 0, 37, 8));
    EXPECT_EQ(dateWithDateElementFromDate(morning, lateEvening), utc(2024, 1, 2, 17, 40, 20));
    EXPECT_EQ(dateWithDateElementFromDate(morning, QDateTime()), utc(2024, 1, 1, 18, 30));
    EXPECT_EQ(dateWithDateElementFromDate(QDateTime(), morning), QDateTime());

    EXPECT_EQ(startOfDay(lateEvening), utc(2024, 5, 16, 18, 30, 0, 750));
    EXPECT_EQ(startOfDay(QDateTime()), QDateTime());

    EXPECT_TRUE(isAfterDate(lateEvening, morning));
    EXPECT_FALSE(isAfterDate(morning, lateEvening));
    EXPECT_FALSE(isAfterDate(morning, morning));
    EXPECT_FALSE(isAfterDate(QDateTime(), morning));
    EXPECT_FALSE(isAfterDate(morning, QDateTime()));
    EXPECT_TRUE(isAfterDate(morning.addMSecs(1), morning));
}

} // namespace
