/*
 * Runs one status update as a sharing job. The factories tie the text, the item and a new
 * connection together, and start() announces one update and hands the text to the connection. The
 * connection's end then reports the item as posted and closes the job, while a refused start goes
 * to failWithError().
 */
#include "VLTwitterSharingJob.h"

#include "VLTwitterConnection.h"
#include "VLTwitterSettings.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"

std::shared_ptr<VLTwitterSharingJob> VLTwitterSharingJob::twitterSharingJobWithText(
    const QString &text, const std::shared_ptr<VLFeedItem> &item)
{
    // Without an item or its feed the job is still made, with null settings.
    const auto feed = item ? item->feed() : nullptr;
    return jobWithSettings(feed ? feed->feedAttributes()->twitterSettings() : nullptr, text, item);
}

std::shared_ptr<VLTwitterSharingJob> VLTwitterSharingJob::jobWithSettings(std::shared_ptr<VLTwitterSettings> settings,
                                                                          const QString &text,
                                                                          const std::shared_ptr<VLFeedItem> &item)
{
    std::shared_ptr<VLTwitterSharingJob> job(new VLTwitterSharingJob);
    job->m_tweetText = text;
    job->m_feedItem = item;
    job->setConnection(VLTwitterConnection::connectionWithDelegate(job->weakConnectionDelegate(), std::move(settings)));
    return job;
}

std::shared_ptr<VLSharingJob> VLTwitterSharingJob::jobToRerunFailedItems() const
{
    // The rerun gets a connection of its own but shares the settings object with this job.
    auto job = jobWithSettings(std::static_pointer_cast<VLTwitterSettings>(connection()->settings()), m_tweetText,
                               m_feedItem);
    job->setDelegate(delegate());
    return job;
}

void VLTwitterSharingJob::start()
{
    setJobIsExecuting(true);
    tellDelegate([](VLSharingJobDelegate &delegate, VLSharingJob &job) { delegate.sharingJobWillPostUpdates(job, 1); });
    VLError error;
    if (!std::static_pointer_cast<VLTwitterConnection>(connection())->sendFullText(m_tweetText, &error))
        failWithError(error);
}

void VLTwitterSharingJob::sharingConnectionDidEnd(VLSharingConnection &)
{
    // A finished job must neither report the post nor end a second time.
    if (isFinished())
        return;
    // A cancelled job still ends, but without reporting the item as posted.
    if (!isCancelled()) {
        tellDelegate([item = m_feedItem](VLSharingJobDelegate &delegate, VLSharingJob &job) {
            delegate.sharingJobDidPostUpdateForItem(job, item);
        });
    }
    endJob();
}
