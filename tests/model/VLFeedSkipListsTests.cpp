/*
 * Checks the skip hours and skip days of a feed, which are read from XML elements, written back
 * and looked up by number or value. There is one fixed object for each hour and each day, and both
 * reading and lookup hand out that object, so the tests can compare pointers. Values that match no
 * object are left out of the result and logged.
 */
#include "model/VLFeedSkipDay.h"
#include "model/VLFeedSkipHour.h"
#include "platform/VLLog.h"
#include "platform/VLXML.h"
#include "platform/VLXMLWriter.h"

#include <VLTestSupport.h>

#include <QSet>

#include <gtest/gtest.h>

namespace {

using VLTest::parsedXML;

QList<qint64> hourNumbers(const QList<std::shared_ptr<VLFeedSkipHour>> &hours)
{
    QList<qint64> numbers;
    for (const auto &hour : hours)
        numbers.append(hour->hour());
    return numbers;
}

QStringList dayValues(const QList<std::shared_ptr<VLFeedSkipDay>> &days)
{
    QStringList values;
    for (const auto &day : days)
        values.append(day->value());
    return values;
}

// What the objects write into an element of the name, without the XML declaration.
template <typename T> QByteArray written(const QString &elementName, const QList<std::shared_ptr<T>> &objects)
{
    VLXMLWriter document(false);
    VLXMLWriterElement parent = document.startRootElement(elementName);
    for (const auto &object : objects)
        object->writeToElement(parent);
    const QByteArray data = document.finishedData();
    return data.mid(data.indexOf('<' + elementName.toUtf8())).trimmed();
}

// The position in the list is the hour itself, 0 to 23, and a lookup gives the very object in the
// list. Numbers just outside, -1 and 24, give null.
TEST(VLFeedSkipHourTests, EveryHourIsOneSharedObject)
{
    const auto &hours = VLFeedSkipHour::allHours();
    ASSERT_EQ(hours.size(), 24);
    for (qint64 number = 0; number < 24; ++number) {
        EXPECT_EQ(hours[number]->hour(), number);
        EXPECT_EQ(VLFeedSkipHour::hourWithHourNumber(number), hours[number]);
        EXPECT_EQ(VLFeedSkipHour::hourWithHourNumber(number), VLFeedSkipHour::hourWithHourNumber(number));
    }
    EXPECT_EQ(VLFeedSkipHour::hourWithHourNumber(-1), nullptr);
    EXPECT_EQ(VLFeedSkipHour::hourWithHourNumber(24), nullptr);
}

TEST(VLFeedSkipHourTests, HoursAreReadInDocumentOrderAndUnknownOnesLogged)
{
    // Duplicates are kept, so 3, 25, 3 reads as 3, 3 with one log line for the 25. Spaces around a
    // number are ignored, as are elements of another name, and an empty hour element is logged
    // with nothing after the equals sign.
    const struct
    {
        const char *xml;
        QList<qint64> hours;
        QStringList logLines;
    } cases[] = {
        {"<skipHours><hour>3</hour><hour>25</hour><hour>3</hour></skipHours>", {3, 3}, {"Unknown hour = 25"}},
        {"<skipHours><hour>23</hour><hour>0</hour><hour>7</hour></skipHours>", {23, 0, 7}, {}},
        {"<skipHours>\n  <hour> 7 </hour>\n  <note>4</note>\n</skipHours>", {7}, {}},
        // Text that is no number is not hour 0.
        {"<skipHours><hour>-1</hour><hour>seven</hour><hour></hour><hour>5</hour></skipHours>",
         {5},
         {"Unknown hour = -1", "Unknown hour = seven", "Unknown hour = "}},
        {"<skipHours/>", {}, {}},
        {"<skipHours>   </skipHours>", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xml);
        const VLTest::ParsedXML element = parsedXML(c.xml);
        // Starts after the parsing, so that it holds only what reading the hours logs.
        VLLogCapture log;
        const auto hours = VLFeedSkipHour::hoursWithElement(element.root);
        EXPECT_EQ(hourNumbers(hours), c.hours);
        EXPECT_EQ(log.lines(), c.logLines);
        for (const auto &hour : hours)
            EXPECT_EQ(hour, VLFeedSkipHour::hourWithHourNumber(hour->hour()));
    }
    // A null element is allowed and gives an empty list.
    EXPECT_TRUE(VLFeedSkipHour::hoursWithElement(VLXMLElement()).isEmpty());
}

TEST(VLFeedSkipHourTests, HoursAreWrittenInDecimalAndReadBack)
{
    const QList hours = {VLFeedSkipHour::hourWithHourNumber(0), VLFeedSkipHour::hourWithHourNumber(23)};
    const QByteArray xml = written(QStringLiteral("skipHours"), hours);
    EXPECT_EQ(xml, QByteArray("<skipHours><hour>0</hour><hour>23</hour></skipHours>"));
    // The lists hold shared pointers, so equality here means the same objects, not just equal
    // hours.
    EXPECT_EQ(VLFeedSkipHour::hoursWithElement(parsedXML(xml).root), hours);
}

// The list runs from Sunday as number 0 to Saturday as number 6. Lookup goes by the full English
// value and is case-sensitive: "monday" and "Mon" give null.
TEST(VLFeedSkipDayTests, EveryWeekdayIsOneSharedObjectFromSunday)
{
    const auto &days = VLFeedSkipDay::allDays();
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(dayValues(days),
              QStringList({"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}));
    // A set drops duplicates, so a size of 7 shows that no two days share a name.
    QSet<QString> names;
    for (qint64 number = 0; number < 7; ++number) {
        EXPECT_EQ(days[number]->number(), number);
        EXPECT_EQ(VLFeedSkipDay::dayWithValue(days[number]->value()), days[number]);
        EXPECT_FALSE(days[number]->name().isEmpty());
        names.insert(days[number]->name());
    }
    EXPECT_EQ(names.size(), 7);
    EXPECT_EQ(VLFeedSkipDay::dayWithValue(QStringLiteral("monday")), nullptr);
    EXPECT_EQ(VLFeedSkipDay::dayWithValue(QStringLiteral("Mon")), nullptr);
    EXPECT_EQ(VLFeedSkipDay::dayWithValue(QString()), nullptr);
}

// As with the hours, reading skips and logs what it does not know and trims the text around a
// value. An hour element among the days is passed over without a log line, even though its text is
// a day.
TEST(VLFeedSkipDayTests, DaysAreReadByTheirEnglishValueAndUnknownOnesLogged)
{
    const struct
    {
        const char *xml;
        QStringList days;
        QStringList logLines;
    } cases[] = {
        {"<skipDays><day>Monday</day><day>monday</day><day>Sunday</day></skipDays>",
         {"Monday", "Sunday"},
         {"Unknown day: monday"}},
        {"<skipDays>\n  <day>\n    Saturday\n  </day>\n  <hour>Friday</hour>\n</skipDays>", {"Saturday"}, {}},
        {"<skipDays><day>Montag</day><day></day></skipDays>", {}, {"Unknown day: Montag", "Unknown day: "}},
        {"<skipDays/>", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xml);
        const VLTest::ParsedXML element = parsedXML(c.xml);
        VLLogCapture log;
        const auto days = VLFeedSkipDay::daysWithElement(element.root);
        EXPECT_EQ(dayValues(days), c.days);
        EXPECT_EQ(log.lines(), c.logLines);
        for (const auto &day : days)
            EXPECT_EQ(day, VLFeedSkipDay::dayWithValue(day->value()));
    }
}

// The element text is value(), the same text that dayWithValue() takes, so the days read back as
// the same objects.
TEST(VLFeedSkipDayTests, DaysAreWrittenByTheirEnglishValueAndReadBack)
{
    const QList days = {VLFeedSkipDay::dayWithValue(QStringLiteral("Sunday")),
                        VLFeedSkipDay::dayWithValue(QStringLiteral("Wednesday"))};
    const QByteArray xml = written(QStringLiteral("skipDays"), days);
    EXPECT_EQ(xml, QByteArray("<skipDays><day>Sunday</day><day>Wednesday</day></skipDays>"));
    EXPECT_EQ(VLFeedSkipDay::daysWithElement(parsedXML(xml).root), days);
}

} // namespace
