/*
 * Turns the state of a publish job into what a progress display needs: the range and value of a
 * bar, a status line and whether to show anything. Values are first copied out of the job into a
 * plain struct, and the stage is then worked out from that copy alone, so no live job is needed
 * for the second step. The status texts come from small static functions that can also be called
 * on their own.
 */
#include "VLPublishProgressStage.h"

#include "VLPublishJob.h"
#include "model/VLFeed.h"

#include <QCoreApplication>

namespace {

QString progressStageText(const char *text)
{
    return QCoreApplication::translate("VLPublishProgressController", text);
}

} // namespace

VLPublishProgressStage::JobValues VLPublishProgressStage::valuesOfJob(const VLPublishJob &job)
{
    JobValues values;
    values.status = job.status();
    // A job without a feed gives a null name, which leaves the quotes in the preparing message
    // empty.
    values.feedName = job.feed() ? job.feed()->name() : QString();
    values.bytesWritten = job.bytesWritten();
    values.bytesToWrite = job.bytesToWrite();
    values.currentFilename = job.currentFilename();
    // The job posts to no weblog and sends no announcements yet, so those counts stay 0.
    return values;
}

VLPublishProgressStage VLPublishProgressStage::forJob(const JobValues &job)
{
    VLPublishProgressStage stage;
    switch (job.status) {
    case VLPublishJob::VLPublishJobStatusInitial:
        // maximum and value stay 0 here, so the display has to look at indeterminate before it
        // uses them.
        stage.indeterminate = true;
        stage.statusMessage = preparingToPublishMessage(job.feedName);
        break;
    case VLPublishJob::VLPublishJobStatusUploading:
        stage.maximum = job.bytesToWrite;
        stage.value = job.bytesWritten;
        stage.statusMessage = uploadingMessage(job.currentFilename);
        // Only this stage counts in bytes, which the line of rate and time remaining is made from.
        stage.updatesTimeRemaining = true;
        break;
    case VLPublishJob::VLPublishJobStatusUpdatingWeblog:
        stage.maximum = qint64(job.numberOfWeblogPostsToUpdate);
        stage.value = qint64(job.numberOfWeblogPostsUpdated);
        stage.statusMessage = sendingPostsMessage(1, qint64(job.numberOfWeblogPostsToUpdate));
        break;
    case VLPublishJob::VLPublishJobStatusSendingAnnouncements:
        stage.maximum = qint64(job.numberOfItemsToAnnounce);
        stage.value = qint64(job.numberOfItemsAnnounced);
        stage.statusMessage = sendingAnnouncementsMessage(progressStageText("Twitter"));
        break;
    case VLPublishJob::VLPublishJobStatusSendingPings:
        stage.indeterminate = true;
        stage.statusMessage = progressStageText("Sending Pings");
        break;
    default:
        // A script running, an error or a cancel: what the popover last said is no longer true.
        stage.shown = false;
        break;
    }
    return stage;
}

QString VLPublishProgressStage::preparingToPublishMessage(const QString &feedName)
{
    return progressStageText("Preparing to publish \"%1\"...").arg(feedName);
}

QString VLPublishProgressStage::uploadingMessage(const QString &filename)
{
    if (filename.isEmpty())
        return progressStageText("Preparing to upload\u2026");
    return progressStageText("Uploading \"%1\"").arg(filename);
}

QString VLPublishProgressStage::sendingPostsMessage(qint64 post, qint64 count)
{
    // The first arg fills %1 and the second %2, so post 2 of 5 reads "Sending 2 of 5 posts".
    return progressStageText("Sending %1 of %2 posts").arg(post).arg(count);
}

QString VLPublishProgressStage::sendingAnnouncementsMessage(const QString &serviceName)
{
    return progressStageText("Sending announcements to %1").arg(serviceName);
}
