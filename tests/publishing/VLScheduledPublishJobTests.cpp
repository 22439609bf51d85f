/*
 * Checks a publish job that waits for a date: how it is written to and read from a property list,
 * how it finds its feed, and how its timer is armed, dropped and armed again for a retry. The feed
 * is stored as an identifier and looked up in the library manager's current library, so that
 * library has to be set before a job is read. The arming tests drive the shared clock from a fixed
 * moment, which makes the expected times exact. Library, clock and user defaults are shared by the
 * whole process and are put back in TearDown.
 */
#include "publishing/VLScheduledPublishJob.h"

#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLClock.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLPreciseTimer.h"
#include "platform/VLPropertyList.h"
#include "platform/VLUserDefaults.h"

#include <gtest/gtest.h>

namespace {

// Fixed and in UTC, so that comparing stored and read dates does not depend on the time zone of
// the machine.
const QDateTime FireDate(QDate(2031, 5, 6), QTime(7, 8), Qt::UTC);

// The manager's current library holds one feed, so that jobs can find it.
class VLScheduledPublishJobTests : public ::testing::Test
{
protected:
    // The feed has to hang in the library's folder tree, since a job is given only its identifier
    // and finds the object through the library.
    void SetUp() override
    {
        m_library = VLLibraryObject::create<VLLibrary>();
        m_feed = VLLibraryObject::create<VLFeed>();
        m_feed->setTitle(QStringLiteral("Morning Show"));
        m_library->rootFolder()->insertObjectInItemsAtIndex(m_feed, 0);
        VLLibraryManager::sharedManager().setLibrary(m_library);
    }

    // The manager outlives the test, and a library left in it would still be the current one for
    // whatever test runs next.
    void TearDown() override { VLLibraryManager::sharedManager().setLibrary(nullptr); }

    // A job as it stands in the stored list, with the null marker for a missing identifier. The
    // feed is passed in as a variant so that tests can put an identifier, the marker or a value of
    // the wrong type in its place.
    QVariantMap storedJob(const QVariant &feed) const
    {
        return {
            {QStringLiteral("itemGUID"), QStringLiteral("A0B1C2D3-E4F5-4061-8293-A4B5C6D7E8F9")},
            {QStringLiteral("libraryObjectIdentifier"), QStringLiteral("$VLNULL$")},
            {QStringLiteral("fireDate"), FireDate},
            {QStringLiteral("feed"), feed},
        };
    }

    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFeed> m_feed;
};

TEST_F(VLScheduledPublishJobTests, FindsItsFeedInTheCurrentLibrary)
{
    const QVariantMap stored = storedJob(m_feed->libraryObjectIdentifier());
    VLScheduledPublishJob job;
    // Reading goes through the conversion that turns null markers into nulls; writing at the end
    // goes the other way and has to give back the same map, marker included.
    job.setValuesFromPropertyListRepresentation(
        VLLibraryObject::dictionaryFromPropertyListSerialization(stored));
    EXPECT_EQ(job.feed(), m_feed);
    EXPECT_EQ(job.itemGUID(), QStringLiteral("A0B1C2D3-E4F5-4061-8293-A4B5C6D7E8F9"));
    EXPECT_EQ(job.fireDate(), FireDate);
    EXPECT_EQ(job.libraryObjectIdentifier(), QString());
    EXPECT_EQ(VLLibraryObject::dictionaryForPropertyListSerialization(job.propertyListRepresentation()),
              stored);
}

TEST_F(VLScheduledPublishJobTests, AFeedThatIsNotThereLeavesTheJobWithout)
{
    // Three ways to have no feed: an identifier that no object in the library has, the null
    // marker, and a number where text belongs. In each case the job is still read and writes null
    // for its feed.
    for (const QVariant &feed : {QVariant(QStringLiteral("0F000000-0000-4000-8000-00000000000F")),
                                 QVariant(QStringLiteral("$VLNULL$")), QVariant(qint64(7))}) {
        VLScheduledPublishJob job;
        job.setValuesFromPropertyListRepresentation(
            VLLibraryObject::dictionaryFromPropertyListSerialization(storedJob(feed)));
        EXPECT_FALSE(job.feed()) << feed.toString().toStdString();
        EXPECT_EQ(job.propertyListRepresentation().value(QStringLiteral("feed")), VLPropertyList::null());
    }

    // The identifier is a good one this time, but with no current library there is nowhere to look
    // it up, and reading the job must cope with that.
    VLLibraryManager::sharedManager().setLibrary(nullptr);
    VLScheduledPublishJob job;
    job.setValuesFromPropertyListRepresentation(storedJob(m_feed->libraryObjectIdentifier()));
    EXPECT_FALSE(job.feed());
}

TEST_F(VLScheduledPublishJobTests, ANewJobWritesItsFourKeys)
{
    VLScheduledPublishJob job;
    const QVariantMap written =
        VLLibraryObject::dictionaryForPropertyListSerialization(job.propertyListRepresentation());
    // Fields without a value are written as the marker and not left out, so even an empty job has
    // all four keys.
    const QVariantMap expected = {
        {QStringLiteral("itemGUID"), VLLibraryObject::NullMarker},
        {QStringLiteral("libraryObjectIdentifier"), VLLibraryObject::NullMarker},
        {QStringLiteral("fireDate"), VLLibraryObject::NullMarker},
        {QStringLiteral("feed"), VLLibraryObject::NullMarker},
    };
    EXPECT_EQ(written, expected);
}

TEST_F(VLScheduledPublishJobTests, WrongTypesReadAsNone)
{
    // One field at a time gets a value of the wrong type: a number for the item, text for the
    // date, a list for the identifier. These read as empty, while the good feed entry beside them
    // is still found.
    QVariantMap stored = storedJob(m_feed->libraryObjectIdentifier());
    stored.insert(QStringLiteral("itemGUID"), qint64(12));
    stored.insert(QStringLiteral("fireDate"), QStringLiteral("tomorrow"));
    stored.insert(QStringLiteral("libraryObjectIdentifier"), QVariantList{});
    VLScheduledPublishJob job;
    job.setValuesFromPropertyListRepresentation(stored);
    EXPECT_EQ(job.feed(), m_feed);
    EXPECT_TRUE(job.itemGUID().isEmpty());
    EXPECT_FALSE(job.fireDate().isValid());
    EXPECT_TRUE(job.libraryObjectIdentifier().isEmpty());
    // The retries made are not stored.
    job.setRetryCount(2);
    // The map keeps its keys sorted, so the expected names stand in alphabetical order. A fifth
    // key for the retries would make the lists differ.
    EXPECT_EQ(job.propertyListRepresentation().keys(),
              (QStringList{QStringLiteral("feed"), QStringLiteral("fireDate"), QStringLiteral("itemGUID"),
                           QStringLiteral("libraryObjectIdentifier")}));
}

TEST_F(VLScheduledPublishJobTests, ANewJobFiresAtItsItemsExactDate)
{
    auto item = VLFeedItem::initWithFeed(m_feed);
    item->setGuid(QStringLiteral("E1"));
    // The 45 seconds and 250 milliseconds are there to show that the date is taken over whole and
    // not cut to the minute.
    const QDateTime date(QDate(2031, 5, 6), QTime(10, 30, 45, 250), Qt::UTC);
    item->setPubDate(date);
    const auto job = VLScheduledPublishJob::scheduledJobWithItem(*item);
    EXPECT_EQ(job->feed(), m_feed);
    EXPECT_EQ(job->itemGUID(), QStringLiteral("E1"));
    EXPECT_EQ(job->fireDate(), date);
    EXPECT_EQ(job->retryCount(), 0);
    // Making a job does not arm it; a timer appears only after schedule or reschedule.
    EXPECT_FALSE(job->timer());
}

// Adds a driven clock and a job with a feed but no fire date. Tests set the date themselves and
// then arm the job.
class VLScheduledPublishJobArmingTests : public VLScheduledPublishJobTests
{
protected:
    void SetUp() override
    {
        VLScheduledPublishJobTests::SetUp();
        // From here on the shared clock starts at Now, and a timer's date can be compared exactly
        // instead of within a tolerance.
        VLClock::sharedClock().driveFrom(Now);
        m_job = std::make_shared<VLScheduledPublishJob>();
        m_job->setFeed(m_feed);
    }

    void TearDown() override
    {
        // The job drops its timer while the clock is still driven, so none is left waiting when
        // the clock is released. The settings are removed rather than set to a value, because one
        // test depends on finding them unset.
        m_job->unschedule();
        VLClock::sharedClock().stopDriving();
        for (const QString &key :
             {VLScheduledPublishJob::RetryAfterErrorKey, VLScheduledPublishJob::RetryCountKey,
              VLScheduledPublishJob::RetryMinutesIntervalKey})
            VLUserDefaults::standardUserDefaults().removeObjectForKey(key);
        VLScheduledPublishJobTests::TearDown();
    }

    // Takes the key first, the other way round from setObject, which wants the value first.
    static void setDefault(const QString &key, const QVariant &value)
    {
        VLUserDefaults::standardUserDefaults().setObject(value, key);
    }

    const QDateTime Now = QDateTime(QDate(2031, 3, 30), QTime(10, 0), Qt::UTC);
    std::shared_ptr<VLScheduledPublishJob> m_job;
};

TEST_F(VLScheduledPublishJobArmingTests, ArmsForTheFireDateOrFiveSecondsAfterAPassedOne)
{
    struct Case
    {
        const char *name;
        qint64 secondsFromNow;
        qint64 firesAfterSeconds;
        bool missed;
    };
    // A date that is past, or exactly now, counts as missed and fires 5 seconds from now. Sixty
    // days are 5,184,000,000 milliseconds, more than a 32-bit number holds, so a timer that
    // counted in one would come out with the wrong date.
    const Case cases[] = {
        {"ahead", 90, 90, false},
        {"sixty days ahead", 60 * 24 * 3600, 60 * 24 * 3600, false},
        {"now", 0, 5, true},
        {"an hour ago", -3600, 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime fireDate = Now.addSecs(c.secondsFromNow);
        auto job = std::make_shared<VLScheduledPublishJob>();
        job->setFeed(m_feed);
        job->setFireDate(fireDate);
        // Capturing begins before schedule, so that the message written during the call is caught.
        VLLogCapture log;
        job->schedule();
        ASSERT_TRUE(job->timer());
        const QDateTime moment = Now.addSecs(c.firesAfterSeconds);
        EXPECT_EQ(job->timer()->fireDate(), moment);
        EXPECT_EQ(job->isRescheduledForMissedDate(), c.missed);
        // Only the timer moves to the later moment; the job keeps its own date even when that was
        // missed.
        EXPECT_EQ(job->fireDate(), fireDate);
        EXPECT_TRUE(log.contains(
            QStringLiteral("Scheduled publish job for Morning Show: %1").arg(moment.toString(Qt::ISODate))));
        job->unschedule();
        EXPECT_FALSE(job->timer());
    }
}

TEST_F(VLScheduledPublishJobArmingTests, WithoutAFireDateScheduleOnlyDisarms)
{
    m_job->setFireDate(Now.addSecs(600));
    m_job->schedule();
    ASSERT_TRUE(m_job->timer());
    // The job is armed already when its date is taken away. Calling schedule must drop the old
    // timer even though it has no new date to arm, or the job would still fire at the old one.
    m_job->setFireDate(QDateTime());
    VLLogCapture log;
    m_job->schedule();
    EXPECT_FALSE(m_job->timer());
    EXPECT_TRUE(log.contains(QStringLiteral("Invalidated timer for publish job for Morning Show")));
}

TEST_F(VLScheduledPublishJobArmingTests, ARetryIsArmedAfterTheUsersInterval)
{
    setDefault(VLScheduledPublishJob::RetryMinutesIntervalKey, 7);
    m_job->setFireDate(Now.addSecs(-60));
    int rescheduled = 0;
    // Registered for this job alone; the handler runs during reschedule and reads nextRetryDate,
    // so the job must have set that date before it posts the notification.
    const auto token = VLNotificationCenter::defaultCenter().addObserver(
        VLScheduledPublishJobRescheduledNotification, m_job.get(), [&](const VLNotification &) {
            // Observers read the retry time from the job.
            EXPECT_EQ(m_job->nextRetryDate(), Now.addSecs(7 * 60));
            ++rescheduled;
        });
    VLLogCapture log;
    m_job->reschedule();
    // The handler refers to local variables of this test, so it is taken out as soon as the call
    // under test is done.
    VLNotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(rescheduled, 1);
    ASSERT_TRUE(m_job->timer());
    // The interval counts from now, not from the missed date: 10:00 plus 7 minutes is 10:07, where
    // the fire date of 9:59 would have given 10:06.
    EXPECT_EQ(m_job->timer()->fireDate(), Now.addSecs(7 * 60));
    EXPECT_TRUE(log.contains(
        QStringLiteral("Rescheduled publish job for %1").arg(Now.addSecs(7 * 60).toString(Qt::ISODate))));
    EXPECT_EQ(m_job->fireDate(), Now.addSecs(-60));
}

TEST_F(VLScheduledPublishJobArmingTests, RetriesFollowTheUsersSettings)
{
    struct Case
    {
        const char *name;
        QVariant retryAfterError;
        QVariant retryCount;
        qint64 retriesMade;
        bool canRetry;
    };
    // A job may retry while the retries made are fewer than the allowed count: 4 against 5 passes,
    // 0 against 0 does not. With nothing set the limit works out as 3, since 2 made still passes
    // and 3 does not. Turning retries off wins over any count.
    const Case cases[] = {
        {"first launch values while unset", {}, {}, 2, true},
        {"all retries made", {}, {}, 3, false},
        {"count of the user", true, 5, 4, true},
        {"no retries", true, 0, 0, false},
        {"retrying turned off", false, 3, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &[key, value] :
             {std::pair{VLScheduledPublishJob::RetryAfterErrorKey, c.retryAfterError},
              std::pair{VLScheduledPublishJob::RetryCountKey, c.retryCount}}) {
            // An empty variant means that the key is to be absent, which is not the same as
            // storing 0 or false. Removing it also clears what an earlier row has set.
            if (value.isValid())
                setDefault(key, value);
            else
                VLUserDefaults::standardUserDefaults().removeObjectForKey(key);
        }
        m_job->setRetryCount(c.retriesMade);
        EXPECT_EQ(m_job->canRetry(), c.canRetry);
    }
}

} // namespace
