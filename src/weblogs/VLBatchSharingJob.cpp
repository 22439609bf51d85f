/*
 * Runs a batch as a chain: start posts the first item, and each end reported by the connection
 * posts the item after the current one, until the list is used up or the job is cancelled.
 * m_currentItem is the only record of progress: it tells both where the chain goes on and where a
 * rerun begins. The items must be set before start.
 */
#include "VLBatchSharingJob.h"

#include "VLFeedItemSharing.h"
#include "VLTwitterConnection.h"
#include "VLTwitterSettings.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"

std::shared_ptr<VLBatchSharingJob> VLBatchSharingJob::twitterSharingJobForFeed(
    const VLFeed &feed, const QList<std::shared_ptr<VLFeedItem>> &items)
{
    auto job = VLTwitterBatchSharingJob::jobWithSettings(feed.feedAttributes()->twitterSettings());
    job->setItemsToPost(items);
    return job;
}

std::shared_ptr<VLSharingJob> VLBatchSharingJob::jobToRerunFailedItems() const
{
    // Before the first post there is no current item, so the position is -1 and there is nothing
    // to rerun.
    const qsizetype position = m_currentItem ? m_itemsToPost.indexOf(m_currentItem) : -1;
    if (position < 0 || !connection())
        return nullptr;
    auto job = makeJobWithSettings(connection()->settings());
    // The failed item itself is included: when B of A, B and C fails, the rerun posts B and C.
    job->setItemsToPost(m_itemsToPost.mid(position));
    job->setDelegate(delegate());
    return job;
}

void VLBatchSharingJob::start()
{
    setJobIsExecuting(true);
    tellDelegate([count = m_itemsToPost.size()](VLSharingJobDelegate &delegate, VLSharingJob &job) {
        delegate.sharingJobWillPostUpdates(job, count);
    });
    // postItem needs a first item, so an empty batch ends here, after the delegate has heard a
    // count of 0.
    if (m_itemsToPost.isEmpty()) {
        endJob();
        return;
    }
    postItem(m_itemsToPost.first());
}

void VLBatchSharingJob::postItem(const std::shared_ptr<VLFeedItem> &item)
{
    if (isCancelled()) {
        endJob();
        return;
    }
    tellDelegate([item](VLSharingJobDelegate &delegate, VLSharingJob &job) {
        delegate.sharingJobWillPostUpdateForItem(job, item);
    });
    // Set before sharing starts, because sharingConnectionDidEnd finds the next item by the
    // position of this one.
    m_currentItem = item;
    VLError error;
    if (!connection()->shareText(item->title(), VLFeedItemSharing::linkForSharing(*item),
                                 VLFeedItemSharing::defaultThumbnailForSharing(*item), &error))
        failWithError(error);
}

void VLBatchSharingJob::sharingConnectionDidEnd(VLSharingConnection &)
{
    // An end reported once the job has finished must not post another item.
    if (isFinished())
        return;
    if (!isCancelled()) {
        tellDelegate([item = m_currentItem](VLSharingJobDelegate &delegate, VLSharingJob &job) {
            delegate.sharingJobDidPostUpdateForItem(job, item);
        });
    }
    const qsizetype position = m_itemsToPost.indexOf(m_currentItem);
    if (!isCancelled() && position >= 0 && position + 1 < m_itemsToPost.size())
        postItem(m_itemsToPost.at(position + 1));
    else
        endJob();
}

std::shared_ptr<VLTwitterBatchSharingJob> VLTwitterBatchSharingJob::jobWithSettings(
    std::shared_ptr<VLTwitterSettings> settings)
{
    std::shared_ptr<VLTwitterBatchSharingJob> job(new VLTwitterBatchSharingJob);
    // The job has to exist before its connection, which is given the job's weak delegate.
    job->setConnection(VLTwitterConnection::connectionWithDelegate(job->weakConnectionDelegate(), std::move(settings)));
    return job;
}

std::shared_ptr<VLBatchSharingJob> VLTwitterBatchSharingJob::makeJobWithSettings(
    const std::shared_ptr<VLFeedSharingSettings> &settings) const
{
    return jobWithSettings(std::static_pointer_cast<VLTwitterSettings>(settings));
}
