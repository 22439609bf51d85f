#pragma once

#include "platform/VLNotificationCenter.h"
#include "platform/VLOperationQueue.h"

#include <QList>
#include <QString>

#include <memory>

class VLFeed;
class VLFeedItem;
class VLPublishJob;
class VLScheduledPublishJob;

// Posted with the job as object.
inline const QString VLPublishManagerDidAddJobNotification =
    QStringLiteral("VLPublishManagerDidAddJobNotification");
// A failed job was replaced by its retry.
inline const QString VLPublishManagerDidRemoveJobNotification =
    QStringLiteral("VLPublishManagerDidRemoveJobNotification");
// Posted with the scheduled job as object, once it is in the schedule and armed.
inline const QString VLPublishManagerDidAddScheduledJobNotification =
    QStringLiteral("VLPublishManagerDidAddScheduledJobNotification");
// Posted with the scheduled job as object when it is already disarmed and still in the schedule.
inline const QString VLPublishManagerWillRemoveScheduledJobNotification =
    QStringLiteral("VLPublishManagerWillRemoveScheduledJobNotification");

// The process's one owner of publishing work. It runs publish jobs one at a time, finds and cancels a feed's
// jobs and retries failed ones. It also keeps the schedule (the current library's scheduled publish jobs) in
// step with the items dated in the future: a job exists while the item's feed publishes future items at
// their date (action 2), has a publishing server and the item's date lies ahead; the library model calls
// the upkeep functions, and the manager follows changes of a feed's server and action itself. Main thread
// only.
class VLPublishManager
{
public:
    static VLPublishManager &sharedManager();

    // --- Jobs

    // The jobs added that have not finished, waiting and running, in the order added.
    QList<std::shared_ptr<VLPublishJob>> jobs() const;
    void addJob(const std::shared_ptr<VLPublishJob> &job);
    // The first waiting or running job of the feed.
    std::shared_ptr<VLPublishJob> publishJobForFeed(const std::shared_ptr<VLFeed> &feed) const;
    // A job is running; jobs that only wait do not count.
    bool hasJobsInProgress() const;
    // Cancels the feed's waiting and running jobs and removes its scheduled jobs.
    void cancelJobsForFeed(const std::shared_ptr<VLFeed> &feed);
    // Queues a new job for the failed job's feed in its place; a scheduled publication keeps its item and
    // date and counts one more retry.
    void retryJob(const std::shared_ptr<VLPublishJob> &job);
    // Runs the jobs, one at a time.
    VLOperationQueue &operationQueue() { return m_operationQueue; }

    // --- The schedule as a whole

    // The current library's scheduled jobs; none without a library.
    QList<std::shared_ptr<VLScheduledPublishJob>> scheduledJobs() const;
    // Loads the jobs' feeds, then arms (or disarms) every job.
    void schedulePublishJobs();
    void unschedulePublishJobs();
    // Nothing fires while the computer sleeps; dates that passed meanwhile run 5 seconds after waking.
    void systemWillSleep();
    void systemDidWake();

    // --- Schedule upkeep, called by the library model

    // Makes and adds the item's job when it qualifies.
    void addScheduleForItem(const std::shared_ptr<VLFeedItem> &item);
    // Updates, makes or removes the job found for the original item (for the item itself without one).
    void updateScheduleForItem(const std::shared_ptr<VLFeedItem> &item,
                               const std::shared_ptr<VLFeedItem> &originalItem);
    // Removes the item's job, if any.
    void removeScheduleForItem(const std::shared_ptr<VLFeedItem> &item);
    // Brings the job of every item of the feed up to date.
    void updateScheduledJobsForFeed(const std::shared_ptr<VLFeed> &feed);

    // --- Schedule primitives

    QList<std::shared_ptr<VLScheduledPublishJob>>
    scheduledJobsForFeed(const std::shared_ptr<VLFeed> &feed) const;
    // The job of the feed for the item's GUID; none for an item without one.
    std::shared_ptr<VLScheduledPublishJob> scheduledJobForItem(const std::shared_ptr<VLFeedItem> &item) const;
    // The scheduled job whose current or last run is the publish job.
    std::shared_ptr<VLScheduledPublishJob> scheduledJobForPublishJob(const VLPublishJob *job) const;
    // Appends the job to the schedule and arms it.
    void addScheduledJob(const std::shared_ptr<VLScheduledPublishJob> &job);
    // Disarms the job and takes it out of the schedule.
    void removeScheduledJob(const std::shared_ptr<VLScheduledPublishJob> &job);
    // The job takes the item's GUID and exact date and is armed again.
    void updateScheduledJob(const std::shared_ptr<VLScheduledPublishJob> &job, const VLFeedItem &item);

    // --- What the scheduled jobs' timers call

    // The item's date has come: queues a run of the feed.
    void runScheduledJob(const std::shared_ptr<VLScheduledPublishJob> &job);
    // A failed run's pause is over: retries it.
    void rerunScheduledJob(const std::shared_ptr<VLScheduledPublishJob> &job);

private:
    VLPublishManager();
    ~VLPublishManager();
    VLPublishManager(const VLPublishManager &) = delete;
    VLPublishManager &operator=(const VLPublishManager &) = delete;

    void publishJobDidEnd(const VLNotification &notification);
    void publishFutureItemsActionDidChange(const VLNotification &notification);
    void feedServerDidChange(const VLNotification &notification);
    void queueRun(const std::shared_ptr<VLScheduledPublishJob> &scheduledJob);
    void forgetEndedJobs();

    struct QueuedJob
    {
        std::shared_ptr<VLPublishJob> job;
        bool endHandled = false;
    };

    VLOperationQueue m_operationQueue{1};
    QList<QueuedJob> m_queuedJobs;
    QList<VLNotificationCenter::Token> m_observers;
};
