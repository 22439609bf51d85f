#pragma once

#include <QList>

#include <memory>

class VLFeed;
class VLFeedItem;
class VLScheduledPublishJob;

// The process's one publish manager. For now it keeps the scheduled publish jobs of items dated in the
// future in step with the items: a job exists while the item's feed publishes future items at their date
// (action 2), the item's date lies ahead and the feed has a publishing server. The jobs live in the
// library's list of scheduled jobs. Main thread only.
class VLPublishManager
{
public:
    static VLPublishManager &sharedManager();

    // Makes and adds the item's job when the conditions hold; otherwise nothing.
    void addScheduleForItem(const std::shared_ptr<VLFeedItem> &item);
    // Updates, makes or removes the job found for the original item (for the item itself without one).
    void updateScheduleForItem(const std::shared_ptr<VLFeedItem> &item,
                               const std::shared_ptr<VLFeedItem> &originalItem);
    // Removes the item's job, if any.
    void removeScheduleForItem(const std::shared_ptr<VLFeedItem> &item);
    // Removes every scheduled job of the feed.
    void cancelJobsForFeed(const std::shared_ptr<VLFeed> &feed);

    QList<std::shared_ptr<VLScheduledPublishJob>>
    scheduledJobsForFeed(const std::shared_ptr<VLFeed> &feed) const;
    // The job of the feed for the item's GUID; none for an item without one.
    std::shared_ptr<VLScheduledPublishJob> scheduledJobForItem(const std::shared_ptr<VLFeedItem> &item) const;
    void addScheduledJob(const std::shared_ptr<VLScheduledPublishJob> &job);
    void removeScheduledJob(const std::shared_ptr<VLScheduledPublishJob> &job);

private:
    VLPublishManager() = default;
};
