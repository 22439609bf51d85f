#include "publishing/VLScheduledPublishJob.h"

#include "model/VLFeed.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"
#include "platform/VLPropertyList.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QDateTime FireDate(QDate(2031, 5, 6), QTime(7, 8), Qt::UTC);

// The manager's current library holds one feed, so that jobs can find it.
class VLScheduledPublishJobTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_library = VLLibraryObject::create<VLLibrary>();
        m_feed = VLLibraryObject::create<VLFeed>();
        m_feed->setTitle(QStringLiteral("Morning Show"));
        m_library->rootFolder()->insertObjectInItemsAtIndex(m_feed, 0);
        VLLibraryManager::sharedManager().setLibrary(m_library);
    }

    void TearDown() override { VLLibraryManager::sharedManager().setLibrary(nullptr); }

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
    for (const QVariant &feed : {QVariant(QStringLiteral("0F000000-0000-4000-8000-00000000000F")),
                                 QVariant(QStringLiteral("$VLNULL$")), QVariant(qint64(7))}) {
        VLScheduledPublishJob job;
        job.setValuesFromPropertyListRepresentation(
            VLLibraryObject::dictionaryFromPropertyListSerialization(storedJob(feed)));
        EXPECT_FALSE(job.feed()) << feed.toString().toStdString();
        EXPECT_EQ(job.propertyListRepresentation().value(QStringLiteral("feed")), VLPropertyList::null());
    }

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
    const QVariantMap expected = {
        {QStringLiteral("itemGUID"), VLLibraryObject::NullMarker},
        {QStringLiteral("libraryObjectIdentifier"), VLLibraryObject::NullMarker},
        {QStringLiteral("fireDate"), VLLibraryObject::NullMarker},
        {QStringLiteral("feed"), VLLibraryObject::NullMarker},
    };
    EXPECT_EQ(written, expected);
}

TEST_F(VLScheduledPublishJobTests, ScheduleArmsAndUnscheduleDisarms)
{
    VLScheduledPublishJob job;
    job.setFeed(m_feed);
    job.setFireDate(QDateTime::currentDateTimeUtc().addDays(60));
    VLLogCapture log;
    job.schedule();
    ASSERT_TRUE(job.timer());
    EXPECT_TRUE(job.timer()->isActive());
    // Far beyond what one QTimer interval can count; the timer runs in steps towards it.
    EXPECT_GT(job.timer()->remainingTime(), 0);
    EXPECT_FALSE(job.isRescheduledForMissedDate());
    EXPECT_TRUE(log.contains(QStringLiteral("Scheduled publish job for Morning Show: %1")
                                 .arg(job.fireDate().toString(Qt::ISODate))));

    job.unschedule();
    EXPECT_FALSE(job.timer());
}

TEST_F(VLScheduledPublishJobTests, AMissedDateRunsFiveSecondsLater)
{
    VLScheduledPublishJob job;
    job.setFeed(m_feed);
    job.setFireDate(QDateTime::currentDateTimeUtc().addSecs(-3600));
    job.schedule();
    ASSERT_TRUE(job.timer());
    EXPECT_TRUE(job.isRescheduledForMissedDate());
    EXPECT_GT(job.timer()->remainingTime(), 3000);
    EXPECT_LE(job.timer()->remainingTime(), 5000);
}

TEST_F(VLScheduledPublishJobTests, WithoutAFireDateScheduleOnlyDisarms)
{
    VLScheduledPublishJob job;
    job.setFeed(m_feed);
    job.setFireDate(QDateTime::currentDateTimeUtc().addSecs(600));
    job.schedule();
    ASSERT_TRUE(job.timer());
    job.setFireDate(QDateTime());
    VLLogCapture log;
    job.schedule();
    EXPECT_FALSE(job.timer());
    EXPECT_TRUE(log.contains(QStringLiteral("Invalidated timer for publish job for Morning Show")));
}

} // namespace
