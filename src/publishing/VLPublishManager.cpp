#include "VLPublishManager.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "publishing/VLScheduledPublishJob.h"

namespace {

// Action 2 of publishFutureItemsAction: future items are left out and published at their dates.
constexpr qint32 PublishFutureItemsAtTheirDates = 2;

// Whether the item earns a scheduled publish: its feed publishes future items at their dates, has a server
// to publish to, and the item's date lies ahead.
bool qualifiesForSchedule(const VLFeedItem &item)
{
    const std::shared_ptr<VLFeed> feed = item.feed();
    if (!feed)
        return false;
    const VLFeedAttributes &record = *feed->feedAttributes();
    return record.publishFutureItemsAction() == PublishFutureItemsAtTheirDates && record.server() &&
           item.hasFuturePubDate();
}

void takeItem(VLScheduledPublishJob &job, const VLFeedItem &item)
{
    job.setFeed(item.feed());
    job.setItemGUID(item.guid());
    job.setFireDate(item.pubDate());
}

VLLibrary *currentLibrary()
{
    return VLLibraryManager::sharedManager().library().get();
}

} // namespace

VLPublishManager &VLPublishManager::sharedManager()
{
    static VLPublishManager manager;
    return manager;
}

void VLPublishManager::addScheduleForItem(const std::shared_ptr<VLFeedItem> &item)
{
    if (!item || !qualifiesForSchedule(*item))
        return;
    auto job = std::make_shared<VLScheduledPublishJob>();
    takeItem(*job, *item);
    addScheduledJob(job);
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
    if (!job) {
        addScheduleForItem(item);
        return;
    }
    takeItem(*job, *item);
    // An armed job follows its item's new date.
    if (job->timer())
        job->schedule();
    // The job's new GUID and date belong in the library data file.
    if (VLLibrary *library = currentLibrary())
        library->dataDidChange();
}

void VLPublishManager::removeScheduleForItem(const std::shared_ptr<VLFeedItem> &item)
{
    if (const std::shared_ptr<VLScheduledPublishJob> job = scheduledJobForItem(item))
        removeScheduledJob(job);
}

void VLPublishManager::cancelJobsForFeed(const std::shared_ptr<VLFeed> &feed)
{
    // Publish jobs that run do not exist yet; only the scheduled ones can be there to remove.
    for (const auto &job : scheduledJobsForFeed(feed))
        removeScheduledJob(job);
}

QList<std::shared_ptr<VLScheduledPublishJob>>
VLPublishManager::scheduledJobsForFeed(const std::shared_ptr<VLFeed> &feed) const
{
    QList<std::shared_ptr<VLScheduledPublishJob>> jobs;
    const VLLibrary *library = currentLibrary();
    if (!library || !feed)
        return jobs;
    for (const auto &job : library->scheduledJobs()) {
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
    for (const auto &job : scheduledJobsForFeed(item->feed())) {
        if (job->itemGUID() == item->guid())
            return job;
    }
    return nullptr;
}

void VLPublishManager::addScheduledJob(const std::shared_ptr<VLScheduledPublishJob> &job)
{
    if (VLLibrary *library = currentLibrary())
        library->addScheduledJob(job);
}

void VLPublishManager::removeScheduledJob(const std::shared_ptr<VLScheduledPublishJob> &job)
{
    // A job the library armed must not fire once it has left the schedule.
    job->unschedule();
    if (VLLibrary *library = currentLibrary())
        library->removeScheduledJob(job);
}
