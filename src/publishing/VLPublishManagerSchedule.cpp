// The publish manager's upkeep of the schedule: which items earn a scheduled job, and the jobs kept in
// step with the items, the feeds' servers and their future-items action.

#include "VLPublishManager.h"

#include "VLPublishJob.h"
#include "VLScheduledPublishJob.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLClock.h"

namespace {

// Action 2 of publishFutureItemsAction: future items are left out and published at their dates.
constexpr qint32 PublishFutureItemsAtTheirDates = 2;

VLLibrary *currentLibrary()
{
    return VLLibraryManager::sharedManager().library().get();
}

// The scheduled jobs read the same clock, so that both agree on what lies ahead.
bool hasFutureDate(const VLFeedItem &item)
{
    return item.pubDate().isValid() && item.pubDate() > VLClock::now();
}

// Whether the item earns a scheduled publish: its feed publishes future items at their dates, has a server
// to publish to, and the item's date lies ahead.
bool qualifiesForSchedule(const VLFeedItem &item)
{
    const std::shared_ptr<VLFeed> feed = item.feed();
    if (!feed)
        return false;
    const VLFeedAttributes &record = *feed->feedAttributes();
    return record.publishFutureItemsAction() == PublishFutureItemsAtTheirDates && record.server() &&
           hasFutureDate(item);
}

} // namespace

void VLPublishManager::addScheduleForItem(const std::shared_ptr<VLFeedItem> &item)
{
    if (item && qualifiesForSchedule(*item))
        addScheduledJob(VLScheduledPublishJob::scheduledJobWithItem(*item));
}

void VLPublishManager::updateScheduleForItem(const std::shared_ptr<VLFeedItem> &item,
                                             const std::shared_ptr<VLFeedItem> &originalItem)
{
    if (!item)
        return;
    const std::shared_ptr<VLScheduledPublishJob> job =
        scheduledJobForItem(originalItem ? originalItem : item);
    if (!qualifiesForSchedule(*item)) {
        if (job)
            removeScheduledJob(job);
        return;
    }
    if (job)
        updateScheduledJob(job, *item);
    else
        addScheduleForItem(item);
}

void VLPublishManager::removeScheduleForItem(const std::shared_ptr<VLFeedItem> &item)
{
    if (const std::shared_ptr<VLScheduledPublishJob> job = scheduledJobForItem(item))
        removeScheduledJob(job);
}

void VLPublishManager::updateScheduledJobsForFeed(const std::shared_ptr<VLFeed> &feed)
{
    if (!feed)
        return;
    // A copy: whoever hears of a job's removal may change the items.
    const QList<std::shared_ptr<VLFeedItem>> items = feed->items();
    for (const std::shared_ptr<VLFeedItem> &item : items)
        updateScheduleForItem(item, nullptr);
}

QList<std::shared_ptr<VLScheduledPublishJob>>
VLPublishManager::scheduledJobsForFeed(const std::shared_ptr<VLFeed> &feed) const
{
    QList<std::shared_ptr<VLScheduledPublishJob>> jobs;
    if (!feed)
        return jobs;
    for (const std::shared_ptr<VLScheduledPublishJob> &job : scheduledJobs()) {
        if (job->feed() == feed)
            jobs.append(job);
    }
    return jobs;
}

std::shared_ptr<VLScheduledPublishJob>
VLPublishManager::scheduledJobForItem(const std::shared_ptr<VLFeedItem> &item) const
{
    if (!item || item->guid().isEmpty())
        return nullptr;
    for (const std::shared_ptr<VLScheduledPublishJob> &job : scheduledJobsForFeed(item->feed())) {
        if (job->itemGUID() == item->guid())
            return job;
    }
    return nullptr;
}

std::shared_ptr<VLScheduledPublishJob>
VLPublishManager::scheduledJobForPublishJob(const VLPublishJob *job) const
{
    if (!job)
        return nullptr;
    for (const std::shared_ptr<VLScheduledPublishJob> &scheduledJob : scheduledJobs()) {
        if (scheduledJob->publishJob().get() == job)
            return scheduledJob;
    }
    return nullptr;
}

void VLPublishManager::addScheduledJob(const std::shared_ptr<VLScheduledPublishJob> &job)
{
    VLLibrary *library = currentLibrary();
    if (!library)
        return;
    library->addScheduledJob(job);
    job->schedule();
    VLNotificationCenter::defaultCenter().postNotification(VLPublishManagerDidAddScheduledJobNotification,
                                                           job.get());
}

void VLPublishManager::removeScheduledJob(const std::shared_ptr<VLScheduledPublishJob> &job)
{
    // A job must not fire once it has left the schedule.
    job->unschedule();
    VLNotificationCenter::defaultCenter().postNotification(VLPublishManagerWillRemoveScheduledJobNotification,
                                                           job.get());
    if (VLLibrary *library = currentLibrary())
        library->removeScheduledJob(job);
}

void VLPublishManager::updateScheduledJob(const std::shared_ptr<VLScheduledPublishJob> &job,
                                          const VLFeedItem &item)
{
    job->setItemGUID(item.guid());
    job->setFireDate(item.pubDate());
    job->schedule();
    // The job's new GUID and date belong in the library data file.
    if (VLLibrary *library = currentLibrary())
        library->dataDidChange();
}

void VLPublishManager::publishFutureItemsActionDidChange(const VLNotification &notification)
{
    updateScheduledJobsForFeed(notification.objectAs<VLFeed>()->sharedFeed());
}

void VLPublishManager::feedServerDidChange(const VLNotification &notification)
{
    const std::shared_ptr<VLFeed> feed = notification.objectAs<VLFeed>()->sharedFeed();
    const VLFeedAttributes &record = *feed->feedAttributes();
    if (!record.server()) {
        for (const std::shared_ptr<VLScheduledPublishJob> &job : scheduledJobsForFeed(feed))
            removeScheduledJob(job);
        return;
    }
    if (record.publishFutureItemsAction() != PublishFutureItemsAtTheirDates)
        return;
    // A job that exists stays as it is: moving from one server to another leaves one job per item.
    const QList<std::shared_ptr<VLFeedItem>> items = feed->items();
    for (const std::shared_ptr<VLFeedItem> &item : items) {
        if (hasFutureDate(*item) && !scheduledJobForItem(item))
            addScheduleForItem(item);
    }
}
