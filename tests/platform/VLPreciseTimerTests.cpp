/*
 * Tests the precise timer against a shared clock that is moved by hand, so hours and days pass
 * without waiting. The fixture sets the clock to a fixed start, counts timeouts and notes the
 * clock's reading at each; a test arms the timer, advances the clock and then lets the event loop
 * run, since timeouts are expected from there. TearDown stops the driving, because the clock is
 * shared with other tests.
 */
#include "platform/VLClock.h"
#include "platform/VLPreciseTimer.h"

#include "VLTestSupport.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QDateTime Start(QDate(2031, 3, 30), QTime(10, 30, 45), Qt::UTC);

class VLPreciseTimerTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VLClock::sharedClock().driveFrom(Start);
        QObject::connect(&m_timer, &VLPreciseTimer::timeout, [this] {
            ++m_fired;
            m_firedAt = VLClock::now();
        });
    }

    void TearDown() override { VLClock::sharedClock().stopDriving(); }

    // Lets every due timer of the event loop run.
    static void settle() { VLTest::spinEventLoop(50ms); }

    VLPreciseTimer m_timer;
    int m_fired = 0;
    QDateTime m_firedAt;
};

// Each row arms for a moment ahead, moves the clock to just before it (nothing may fire), then onto it.
TEST_F(VLPreciseTimerTests, FiresOnceWhenTheClockReachesTheMomentNeverBefore)
{
    struct Case
    {
        const char *name;
        std::chrono::milliseconds ahead;
    };
    // Sixty days are 5,184,000,000 ms, more than the 2,147,483,647 an int holds, so this row
    // cannot be served by a single int interval.
    const Case cases[] = {
        {"seconds", 5s},
        {"past one step of an hour", 90min},
        // Beyond the interval one QTimer can count.
        {"sixty days", std::chrono::hours(24 * 60)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row left the clock at its own moment, so it goes back to Start before the
        // next one is armed.
        VLClock::sharedClock().driveFrom(Start);
        m_fired = 0;
        const QDateTime moment = Start.addMSecs(c.ahead.count());
        m_timer.start(moment);
        EXPECT_EQ(m_timer.fireDate(), moment);

        VLClock::sharedClock().advance(c.ahead - 1ms);
        settle();
        EXPECT_EQ(m_fired, 0);
        EXPECT_TRUE(m_timer.isActive());

        VLClock::sharedClock().advance(1ms);
        ASSERT_TRUE(VLTest::waitUntil([this] { return m_fired > 0; }));
        EXPECT_EQ(m_firedAt, moment);
        EXPECT_FALSE(m_timer.isActive());
        // Gives a second timeout the chance to appear before the count is checked.
        settle();
        EXPECT_EQ(m_fired, 1);
    }
}

TEST_F(VLPreciseTimerTests, AClockSetBackDelaysTheTimer)
{
    m_timer.start(Start.addSecs(60));
    // With the timer armed for Start + 60 s, the clock goes back an hour. Advancing 3600 + 59 s
    // brings it to Start + 59 s, one second short; the next advance makes the timer due.
    VLClock::sharedClock().driveFrom(Start.addSecs(-3600));
    VLClock::sharedClock().advance(3600s + 59s);
    settle();
    EXPECT_EQ(m_fired, 0);
    VLClock::sharedClock().advance(1s);
    EXPECT_TRUE(VLTest::waitUntil([this] { return m_fired == 1; }));
}

TEST_F(VLPreciseTimerTests, APassedMomentFiresFromTheEventLoopAndStopCancels)
{
    m_timer.start(Start.addSecs(-10));
    // Even for a moment ten seconds past, start must not emit from within the call.
    EXPECT_EQ(m_fired, 0);
    EXPECT_TRUE(VLTest::waitUntil([this] { return m_fired == 1; }));

    m_timer.start(Start.addSecs(1));
    m_timer.stop();
    EXPECT_FALSE(m_timer.isActive());
    EXPECT_FALSE(m_timer.fireDate().isValid());
    VLClock::sharedClock().advance(1h);
    settle();
    EXPECT_EQ(m_fired, 1);
}

TEST_F(VLPreciseTimerTests, TheSystemClockDrivesItWhenNobodyElseDoes)
{
    VLClock::sharedClock().stopDriving();
    const QDateTime moment = QDateTime::currentDateTimeUtc().addMSecs(150);
    m_timer.start(moment);
    ASSERT_TRUE(VLTest::waitUntil([this] { return m_fired == 1; }));
    EXPECT_GE(m_firedAt, moment);
}

TEST_F(VLPreciseTimerTests, TheReceiverMayDeleteTheTimer)
{
    auto *timer = new VLPreciseTimer;
    bool fired = false;
    // The receiver deletes the sender from inside its own signal, so the timer may not touch its
    // members once it has emitted timeout.
    QObject::connect(timer, &VLPreciseTimer::timeout, [&] {
        fired = true;
        delete timer;
    });
    timer->start(Start);
    EXPECT_TRUE(VLTest::waitUntil([&] { return fired; }));
}

} // namespace
