#include "VLPublishManager.h"

#include "VLPublishJob.h"
#include "VLPublishJobNotifications.h"
#include "VLScheduledPublishJob.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryDevice.h"
#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"

#include <algorithm>

namespace {

QString nameOfFeed(const std::shared_ptr<VLFeed> &feed)
{
    return feed ? feed->name() : QString();
}

} // namespace

VLPublishManager &VLPublishManager::sharedManager()
{
    static VLPublishManager manager;
    return manager;
}

VLPublishManager::VLPublishManager()
{
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    for (const QString &name : {VLPublishJobDidEndNotification, VLPublishJobDidCancelNotification,
                                VLPublishJobDidEncounterErrorNotification})
        m_observers.append(center.addObserver(
            name, nullptr, [this](const VLNotification &notification) { publishJobDidEnd(notification); }));
    m_observers.append(center.addObserver(
        VLFeedPublishFutureItemsDidChangeNotification, nullptr,
        [this](const VLNotification &notification) { publishFutureItemsActionDidChange(notification); }));
    m_observers.append(center.addObserver(
        VLFeedServerDidChangeNotification, nullptr,
        [this](const VLNotification &notification) { feedServerDidChange(notification); }));
}

VLPublishManager::~VLPublishManager()
{
    for (const VLNotificationCenter::Token token : std::as_const(m_observers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
}

// --- Jobs

QList<std::shared_ptr<VLPublishJob>> VLPublishManager::jobs() const
{
    QList<std::shared_ptr<VLPublishJob>> jobs;
    for (const QueuedJob &queued : m_queuedJobs) {
        if (!queued.job->isFinished())
            jobs.append(queued.job);
    }
    return jobs;
}

void VLPublishManager::addJob(const std::shared_ptr<VLPublishJob> &job)
{
    forgetEndedJobs();
    m_queuedJobs.append({job});
    job->addToQueue(m_operationQueue);
    VLNotificationCenter::defaultCenter().postNotification(VLPublishManagerDidAddJobNotification, job.get());
}

std::shared_ptr<VLPublishJob> VLPublishManager::publishJobForFeed(const std::shared_ptr<VLFeed> &feed) const
{
    const QList<std::shared_ptr<VLPublishJob>> current = jobs();
    const auto found =
        std::find_if(current.begin(), current.end(),
                     [&feed](const std::shared_ptr<VLPublishJob> &job) { return job->feed() == feed; });
    return found == current.end() ? nullptr : *found;
}

bool VLPublishManager::hasJobsInProgress() const
{
    return std::any_of(m_queuedJobs.begin(), m_queuedJobs.end(),
                       [](const QueuedJob &queued) { return queued.job->isExecuting(); });
}

void VLPublishManager::cancelJobsForFeed(const std::shared_ptr<VLFeed> &feed)
{
    for (const std::shared_ptr<VLPublishJob> &job : jobs()) {
        if (job->feed() == feed)
            job->cancel();
    }
    for (const std::shared_ptr<VLScheduledPublishJob> &scheduledJob : scheduledJobsForFeed(feed))
        removeScheduledJob(scheduledJob);
}

void VLPublishManager::retryJob(const std::shared_ptr<VLPublishJob> &job)
{
    // A job still under way has not failed; retrying it would publish the feed twice at once.
    if (!job || !job->isFinished())
        return;
    VLLog::log("Retrying job for %@", nameOfFeed(job->feed()));
    const std::shared_ptr<VLPublishJob> retry = VLPublishJob::publishJobWithFeed(job->feed());
    VLNotificationCenter::defaultCenter().postNotification(VLPublishManagerDidRemoveJobNotification,
                                                           job.get());

    if (const std::shared_ptr<VLScheduledPublishJob> failed = scheduledJobForPublishJob(job.get())) {
        // Its retry timer would otherwise run the publication once more later.
        failed->unschedule();
        // The item and its date stay with the publication, so that an edit of the item finds this job and a
        // relaunch arms it again.
        auto replacement = std::make_shared<VLScheduledPublishJob>();
        replacement->setFeed(failed->feed());
        replacement->setItemGUID(failed->itemGUID());
        replacement->setFireDate(failed->fireDate());
        replacement->setRetryCount(failed->retryCount() + 1);
        replacement->setPublishJob(retry);
        if (VLLibrary *library = VLLibraryManager::sharedManager().library().get()) {
            library->removeScheduledJob(failed);
            library->addScheduledJob(replacement);
        }
    }
    addJob(retry);
}

void VLPublishManager::publishJobDidEnd(const VLNotification &notification)
{
    const auto *ended = notification.objectAs<const VLPublishJob>();
    // Only jobs of this queue, each once: a job that is cancelled may still report a failure of its transfer.
    const auto queued =
        std::find_if(m_queuedJobs.begin(), m_queuedJobs.end(), [ended](const QueuedJob &entry) {
            return entry.job.get() == ended && !entry.endHandled;
        });
    if (queued == m_queuedJobs.end())
        return;
    queued->endHandled = true;
    const std::shared_ptr<VLPublishJob> job = queued->job;
    VLLog::log("Job for %@ did end", nameOfFeed(job->feed()));

    if (const std::shared_ptr<VLScheduledPublishJob> scheduledJob = scheduledJobForPublishJob(job.get())) {
        const bool cancelled = notification.name == VLPublishJobDidCancelNotification || job->isCancelled();
        if (!job->isError() || cancelled)
            removeScheduledJob(scheduledJob);
        else if (scheduledJob->canRetry())
            scheduledJob->reschedule();
    }
    // A job that completed is still finishing while its observers run.
    VLMainQueue::post([this] { forgetEndedJobs(); });
}

void VLPublishManager::forgetEndedJobs()
{
    m_queuedJobs.removeIf(
        [](const QueuedJob &queued) { return queued.endHandled && queued.job->isFinished(); });
}

// --- The schedule as a whole

QList<std::shared_ptr<VLScheduledPublishJob>> VLPublishManager::scheduledJobs() const
{
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    return library ? library->scheduledJobs() : QList<std::shared_ptr<VLScheduledPublishJob>>();
}

void VLPublishManager::schedulePublishJobs()
{
    if (const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library())
        library->schedulePublishJobs();
}

void VLPublishManager::unschedulePublishJobs()
{
    if (const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library())
        library->unschedulePublishJobs();
}

void VLPublishManager::systemWillSleep()
{
    const QList<std::shared_ptr<VLScheduledPublishJob>> scheduled = scheduledJobs();
    if (scheduled.isEmpty())
        return;
    VLLog::log("System sleeping with %ld jobs scheduled to be published:", scheduled.size());
    for (const std::shared_ptr<VLScheduledPublishJob> &job : scheduled)
        VLLog::log("%@: %@", nameOfFeed(job->feed()), job->fireDate().toString(Qt::ISODate));
    unschedulePublishJobs();
}

void VLPublishManager::systemDidWake()
{
    const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library();
    if (!library || library->scheduledJobs().isEmpty())
        return;
    VLLog::log("System did wake.");
    // Another computer that runs the library's scheduled jobs publishes them; arming them here as well would
    // publish each twice.
    const std::shared_ptr<VLLibraryDevice> &device = library->deviceForScheduledFeeds();
    if (device && device->isCurrentDevice())
        schedulePublishJobs();
}

// --- What the timers call

void VLPublishManager::runScheduledJob(const std::shared_ptr<VLScheduledPublishJob> &job)
{
    VLLog::log("Running job for %@", nameOfFeed(job->feed()));
    // Its moment has come, whoever called: no timer of it may run it again.
    job->unschedule();
    if (!job->feed() || job->isInProgress())
        return;
    if (const std::shared_ptr<VLPublishJob> queued = publishJobForFeed(job->feed())) {
        // A job that has not started and collects its files when it does will carry the item as well. One
        // that already collected, or was handed its files, went without the item: this run waits behind it.
        if (!queued->isExecuting() && queued->files().isEmpty()) {
            updateScheduledJobsForFeed(job->feed());
            return;
        }
    }
    queueRun(job);
}

void VLPublishManager::rerunScheduledJob(const std::shared_ptr<VLScheduledPublishJob> &job)
{
    if (job->publishJob())
        retryJob(job->publishJob());
}

void VLPublishManager::queueRun(const std::shared_ptr<VLScheduledPublishJob> &scheduledJob)
{
    const std::shared_ptr<VLPublishJob> run = VLPublishJob::publishJobWithFeed(scheduledJob->feed());
    scheduledJob->setPublishJob(run);
    addJob(run);
}
