#include "platform/VLRelativeDateFormatter.h"

#include <gtest/gtest.h>

using Style = VLRelativeDateFormatter::DateStyle;
using Time = VLRelativeDateFormatter::TimeStyle;

// Around a fixed now in a fixed zone and locale: the day names, the three lengths, times only where asked,
// and the zone deciding which day a date falls on.
TEST(VLRelativeDateFormatterTest, DatesReadRelativeToTheInjectedDay)
{
    const QTimeZone london("Europe/London");
    ASSERT_TRUE(london.isValid());
    VLRelativeDateFormatter formatter(Style::Medium, Time::None, true);
    formatter.setTimeZone(london);
    formatter.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    formatter.setNow(QDateTime(QDate(2024, 6, 12), QTime(15, 0), london));
    const auto at = [&london](int day, int hour, int minute = 0) {
        return QDateTime(QDate(2024, 6, day), QTime(hour, minute), london);
    };

    struct Case
    {
        QDateTime date;
        Style dateStyle;
        Time timeStyle;
        const char *expected;
    };
    const Case cases[] = {
        {at(12, 9, 30), Style::Medium, Time::None, "Today"},
        {at(12, 9, 30), Style::None, Time::Short, "09:30"},
        {at(12, 9, 30), Style::Long, Time::Short, "Today at 09:30"},
        {at(11, 23, 59), Style::Medium, Time::None, "Yesterday"},
        {at(13, 0, 0), Style::Medium, Time::Short, "Tomorrow at 00:00"},
        {at(14, 8), Style::Medium, Time::Short, "14 Jun 2024 at 08:00"},
        {at(1, 8), Style::Long, Time::None, "1 June 2024"},
        {at(1, 8), Style::Short, Time::None, "01/06/2024"},
        {QDateTime(QDate(2024, 6, 12), QTime(23, 30), QTimeZone::utc()), Style::Medium, Time::Short,
         "Tomorrow at 00:30"},
        {QDateTime(), Style::Medium, Time::Short, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatter.stringFromDate(c.date, c.dateStyle, c.timeStyle), QString::fromUtf8(c.expected));
    }

    // Not relative, today is a date like any other; the clock moving on moves the day names.
    formatter.setRelative(false);
    EXPECT_EQ(formatter.stringFromDate(at(12, 9)), QStringLiteral("12 Jun 2024"));
    formatter.setRelative(true);
    formatter.setNow(at(13, 0, 1));
    EXPECT_EQ(formatter.stringFromDate(at(12, 9)), QStringLiteral("Yesterday"));
}
