/*
 * Checks the two calculations behind the progress display: a job's values turned into a bar with a
 * status line, and byte counts with seconds turned into a line about the time remaining. Both take
 * plain values, so no job, upload or clock runs here. The tests go through tables in which a row
 * gives the input next to the expected result.
 */
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishProgressStage.h"
#include "publishing/VLPublishTimeRemaining.h"

#include <gtest/gtest.h>

TEST(VLPublishProgressStageTests, EachShownStatusSetsItsBarAndLine)
{
    // The counters of all stages are filled in together with different numbers, so a stage that
    // read another's counters would give a wrong maximum: 1200 bytes, 4 posts or 3 announcements.
    VLPublishProgressStage::JobValues job;
    job.feedName = QStringLiteral("Daily");
    job.bytesWritten = 300;
    job.bytesToWrite = 1200;
    job.numberOfWeblogPostsToUpdate = 4;
    job.numberOfWeblogPostsUpdated = 2;
    job.numberOfItemsToAnnounce = 3;
    job.numberOfItemsAnnounced = 1;

    const struct
    {
        quint64 status;
        bool indeterminate;
        qint64 maximum;
        qint64 value;
        QString statusMessage;
        bool updatesTimeRemaining;
    } rows[] = {
        {VLPublishJob::VLPublishJobStatusInitial, true, 0, 0, QStringLiteral("Preparing to publish \"Daily\"..."),
         false},
        {VLPublishJob::VLPublishJobStatusUploading, false, 1200, 300, QStringLiteral("Preparing to upload\u2026"),
         true},
        {VLPublishJob::VLPublishJobStatusUpdatingWeblog, false, 4, 2, QStringLiteral("Sending 1 of 4 posts"), false},
        {VLPublishJob::VLPublishJobStatusSendingAnnouncements, false, 3, 1,
         QStringLiteral("Sending announcements to Twitter"), false},
        {VLPublishJob::VLPublishJobStatusSendingPings, true, 0, 0, QStringLiteral("Sending Pings"), false},
    };
    for (const auto &row : rows) {
        job.status = row.status;
        const VLPublishProgressStage stage = VLPublishProgressStage::forJob(job);
        EXPECT_TRUE(stage.shown) << row.status;
        EXPECT_EQ(stage.indeterminate, row.indeterminate) << row.status;
        EXPECT_EQ(stage.maximum, row.maximum) << row.status;
        EXPECT_EQ(stage.value, row.value) << row.status;
        EXPECT_EQ(stage.statusMessage, row.statusMessage) << row.status;
        EXPECT_EQ(stage.updatesTimeRemaining, row.updatesTimeRemaining) << row.status;
    }

    job.status = VLPublishJob::VLPublishJobStatusUploading;
    // Without a current file name the uploading stage only says that it is preparing. With one it
    // names the file, and the angle brackets come through unchanged.
    job.currentFilename = QStringLiteral("<b>ep1</b>.mp3");
    EXPECT_EQ(VLPublishProgressStage::forJob(job).statusMessage, QStringLiteral("Uploading \"<b>ep1</b>.mp3\""));
}

TEST(VLPublishProgressStageTests, AScriptAnErrorOrACancelIsNotShown)
{
    VLPublishProgressStage::JobValues job;
    // The bare 42 stands beside the named statuses to check that a number without a stage of its
    // own is hidden as well.
    const quint64 hidden[] = {VLPublishJob::VLPublishJobStatusRunningScript, VLPublishJob::VLPublishJobStatusError,
                              VLPublishJob::VLPublishJobStatusCancelled, 42};
    for (const quint64 status : hidden) {
        job.status = status;
        EXPECT_FALSE(VLPublishProgressStage::forJob(job).shown) << status;
    }
}

TEST(VLPublishProgressStageTests, TimeRemainingLeavesTheWeblogTimeOut)
{
    const QString estimating = QStringLiteral("Estimating time remaining...");
    // Weblog time is taken off first: 12.5 - 2.5 leaves 10 seconds for 1,000,000 bytes, or 100,000
    // a second, and the 4,000,000 bytes left then need 40 seconds. Sizes count in thousands.
    EXPECT_EQ(VLPublishTimeRemaining::message(1'000'000, 5'000'000, 12.5, 2.5),
              QStringLiteral("1.0 MB of 5.0 MB (100.0 kB/sec) - 40 seconds remaining"));
    // Two outcomes are kept apart: the estimating line while no usable speed exists, and a null
    // string once everything is written. Three bytes in 10 seconds are 0.3 a second, too slow for
    // an estimate; 10 - 20 gives a negative time.
    const struct
    {
        qint64 written;
        qint64 toWrite;
        double elapsed;
        double weblog;
        QString expected;
    } rows[] = {
        {0, 5000, 10, 0, estimating},         // nothing written yet
        {100, 5000, 2.5, 2.5, estimating},    // all the time went to the weblog
        {100, 0, 10, 0, estimating},          // nothing to write
        {5000, 5000, 10, 0, QString()},       // everything written: no line
        {3, 5000, 10, 0, estimating},         // under one byte a second
        {100, 5000, 10, 20, estimating},      // the clock went backwards
    };
    for (const auto &row : rows) {
        const QString line = VLPublishTimeRemaining::message(row.written, row.toWrite, row.elapsed, row.weblog);
        EXPECT_EQ(line, row.expected) << row.written << " " << row.elapsed;
        // Qt treats a null and an empty string as equal, so the comparison above cannot tell them
        // apart and this one has to.
        EXPECT_EQ(line.isNull(), row.expected.isNull()) << row.written;
    }
}
