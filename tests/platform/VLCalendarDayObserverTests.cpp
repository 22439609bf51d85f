#include "platform/VLCalendarDayObserver.h"
#include "platform/VLClock.h"

#include "VLTestSupport.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QTimeZone Berlin("Europe/Berlin");

class VLCalendarDayObserverTests : public ::testing::Test
{
protected:
    void TearDown() override { VLClock::sharedClock().stopDriving(); }
};

} // namespace

// The day changes at the zone's midnight, not before; a clock set forward or back across midnight changes it
// too, and a move within the day does not.
TEST_F(VLCalendarDayObserverTests, TellsEachChangeOfTheDayOnce)
{
    const QDateTime lateEvening(QDate(2031, 3, 29), QTime(23, 59, 30), Berlin);
    VLClock::sharedClock().driveFrom(lateEvening.toUTC());
    VLCalendarDayObserver observer(Berlin);
    int changes = 0;
    QObject::connect(&observer, &VLCalendarDayObserver::calendarDayDidChange, [&changes] { ++changes; });
    // The next day begins with summer time: at midnight all the same.
    EXPECT_EQ(observer.nextMidnight(), QDateTime(QDate(2031, 3, 30), QTime(0, 0), Berlin).toUTC());

    VLClock::sharedClock().advance(29s);
    VLTest::spinEventLoop(20ms);
    EXPECT_EQ(changes, 0);
    VLClock::sharedClock().advance(2s);
    ASSERT_TRUE(VLTest::waitUntil([&changes] { return changes == 1; }));
    EXPECT_EQ(observer.nextMidnight(), QDateTime(QDate(2031, 3, 31), QTime(0, 0), Berlin).toUTC());

    VLClock::sharedClock().advance(std::chrono::hours(3));
    VLClock::sharedClock().driveFrom(lateEvening.toUTC());
    EXPECT_EQ(changes, 2);
    VLClock::sharedClock().advance(10s);
    EXPECT_EQ(changes, 2);
    VLClock::sharedClock().driveFrom(lateEvening.addDays(5).toUTC());
    EXPECT_EQ(changes, 3);
}
