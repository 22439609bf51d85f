#pragma once

#include "VLWeblogJob.h"

#include "platform/VLNotificationCenter.h"
#include "platform/VLOperationQueue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class VLReachabilityWatch;
class VLWeblog;

// Posted on the main thread with the job as sender: before a job enters jobs and the queue, and after it
// has left jobs.
extern const QString VLWeblogManagerDidAddJobNotification;
extern const QString VLWeblogManagerDidRemoveJobNotification;

// The one owner of the weblog jobs. It fetches a weblog's categories whenever a feed that posts to it loads,
// reloads or is pointed at it, deletes posts when asked, keeps the jobs whose weblog's host could not be
// reached until a watch sees the host again, and merges every change of a weblog's categories and tags into
// the feeds that use it. The queue runs several jobs at once; the lists, the notifications and the job
// delegates are main-thread only (a notification that reaches the manager on another thread is handled on
// the main thread).
class VLWeblogManager
{
public:
    // Made on first use, in the program at launch right after the library has loaded.
    static VLWeblogManager &sharedManager();

    VLWeblogManager();
    ~VLWeblogManager();
    VLWeblogManager(const VLWeblogManager &) = delete;
    VLWeblogManager &operator=(const VLWeblogManager &) = delete;

    // The jobs queued or running, in the order added.
    const QList<std::shared_ptr<VLWeblogJob>> &jobs() const { return m_jobs; }
    // The jobs waiting for their weblog's host; not on the queue. One per weblog and kind.
    const QList<std::shared_ptr<VLWeblogJob>> &networkPendingJobs() const { return m_networkPendingJobs; }
    VLOperationQueue &operationQueue() { return m_operationQueue; }
    // The endpoint addresses whose host is being watched.
    QStringList watchedEndpoints() const;

    void addJob(const std::shared_ptr<VLWeblogJob> &job);
    void removeJob(const std::shared_ptr<VLWeblogJob> &job);
    // The first listed job of the weblog.
    std::shared_ptr<VLWeblogJob> jobForWeblog(const VLWeblog *weblog) const;

    // A categories job for the weblog unless it cannot report categories or already has a job.
    void refreshWeblogCategories(const std::shared_ptr<VLWeblog> &weblog);
    void removePostsWithIDs(const QStringList &postIDs, const std::shared_ptr<VLWeblog> &weblog);
    // A new categories job for a categories job; a failed delete job deletes its remaining posts again.
    void rerunJob(const std::shared_ptr<VLWeblogJob> &job);
    // Drops the weblog's waiting jobs; its running ones finish.
    void libraryWillRemoveWeblog(const VLWeblog *weblog);

    // Keeps one waiting job per weblog and kind and watches the host of the weblog's endpoint.
    void weblogJobDidFailDueToNetworkAvailabilityProblem(const std::shared_ptr<VLWeblogJob> &job);
    // Queues every waiting job whose weblog's endpoint is on the host.
    void runPendingJobsForHostName(const QString &hostName);

    // Brings the item categories and tags of every feed that uses the weblog in line with it.
    void weblogCategoriesDidChange(const VLWeblog &weblog);

private:
    // Runs the block on the main thread: at once there, otherwise queued while the manager lives.
    void onMainThread(std::function<void()> block);
    std::shared_ptr<VLWeblogJob> pendingJobLike(const VLWeblogJob &job) const;

    QList<std::shared_ptr<VLWeblogJob>> m_jobs;
    VLOperationQueue m_operationQueue;
    QList<std::shared_ptr<VLWeblogJob>> m_networkPendingJobs;
    std::map<QString, std::unique_ptr<VLReachabilityWatch>> m_watches;
    QList<VLNotificationCenter::Token> m_observers;
    // Blocks queued to the main thread hold it weakly, so that none runs after the manager has gone.
    std::shared_ptr<VLWeblogManager *> m_lifetime;
};
