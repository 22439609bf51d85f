/*
 * Runs weblog jobs on an operation queue and parks those whose host cannot be reached. The
 * observers set up in the constructor drive it: a loaded feed leads to a categories job, an ended
 * job leaves the list, and changed categories are merged into the feeds that use the weblog. A job
 * that fails for lack of network comes back through the handler that addJob installs; a fresh job
 * then waits in m_networkPendingJobs until a reachability watch sees the host and hands it to
 * addJob. The lists and watches have no lock, so they rely on the main thread.
 */
#include "VLWeblogManager.h"

#include "VLDeletePostsWeblogJob.h"
#include "VLWeblog.h"
#include "VLWeblogCategoryMerge.h"
#include "VLWeblogConnection.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLReachability.h"

const QString VLWeblogManagerDidAddJobNotification = QStringLiteral("VLWeblogManagerDidAddJobNotification");
const QString VLWeblogManagerDidRemoveJobNotification = QStringLiteral("VLWeblogManagerDidRemoveJobNotification");

VLWeblogManager &VLWeblogManager::sharedManager()
{
    // Constructing the manager is what registers its observers, so feeds that load before the
    // first call here go unnoticed.
    static VLWeblogManager manager;
    return manager;
}

// The token holds a plain pointer and owns nothing; only its expiry matters. As the last member
// declared it is destroyed first, so weak copies have expired before the lists and the queue go.
VLWeblogManager::VLWeblogManager() : m_lifetime(std::make_shared<VLWeblogManager *>(this))
{
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    // A feed may load on a publish job's thread: its weblog is taken there, the rest runs on the main thread.
    for (const QString &name : {VLFeedDidLoadNotification, VLFeedDidReloadNotification,
                                VLFeedWeblogDidChangeNotification}) {
        m_observers.append(center.addObserver(name, nullptr, [this](const VLNotification &notification) {
            const VLFeedAttributes *attributes = notification.objectAs<VLFeed>()->feedAttributes().get();
            // The block captures this shared pointer, so the weblog stays alive until the main
            // thread gets to it, even if the feed has dropped it by then.
            std::shared_ptr<VLWeblog> weblog = attributes ? attributes->weblog() : nullptr;
            if (weblog)
                onMainThread([this, weblog] { refreshWeblogCategories(weblog); });
        }));
    }
    m_observers.append(center.addObserver(VLWeblogJobDidEndNotification, nullptr, [this](const VLNotification &note) {
        const auto *ended = note.objectAs<VLWeblogJob>();
        for (const auto &job : std::as_const(m_jobs)) {
            if (job.get() == ended) {
                // Removing the job changes the list being iterated, so the loop must be left at
                // once.
                removeJob(job);
                return;
            }
        }
    }));
    m_observers.append(center.addObserver(VLWeblogCategoriesDidChangeNotification, nullptr,
                                          [this](const VLNotification &notification) {
                                              weblogCategoriesDidChange(*notification.objectAs<VLWeblog>());
                                          }));
    m_observers.append(center.addObserver(VLLibraryWillRemoveWeblogNotification, nullptr,
                                          [this](const VLNotification &notification) {
                                              libraryWillRemoveWeblog(notification.objectAs<VLWeblog>());
                                          }));
}

VLWeblogManager::~VLWeblogManager()
{
    // The observers capture a plain this, so they have to be gone before the manager is.
    for (const VLNotificationCenter::Token token : std::as_const(m_observers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
}

void VLWeblogManager::onMainThread(std::function<void()> block)
{
    // On the main thread the block has finished when this returns; from another thread it has only
    // been queued.
    if (VLMainQueue::isMainThread()) {
        block();
        return;
    }
    VLMainQueue::post([lifetime = std::weak_ptr<VLWeblogManager *>(m_lifetime), block = std::move(block)] {
        if (lifetime.lock())
            block();
    });
}

QStringList VLWeblogManager::watchedEndpoints() const
{
    // The map is ordered by its keys, so the endpoints come out sorted, not in the order their
    // watches began.
    QStringList endpoints;
    for (const auto &[endpoint, watch] : m_watches)
        endpoints.append(endpoint);
    return endpoints;
}

void VLWeblogManager::addJob(const std::shared_ptr<VLWeblogJob> &job)
{
    VLNotificationCenter::defaultCenter().postNotification(VLWeblogManagerDidAddJobNotification, job.get());
    // Set before the job is queued, because it may start and fail at once. The handler keeps only
    // the weak token, since a job may outlive the manager.
    job->setReachabilityFailureHandler(
        [lifetime = std::weak_ptr<VLWeblogManager *>(m_lifetime)](const std::shared_ptr<VLWeblogJob> &failed) {
            if (const auto manager = lifetime.lock())
                (*manager)->weblogJobDidFailDueToNetworkAvailabilityProblem(failed);
        });
    m_jobs.append(job);
    // The closure holds its own reference, so taking a job out of m_jobs does not destroy it while
    // the queue still needs it.
    m_operationQueue.addAsynchronousOperation(
        [job](const std::function<void()> &reportFinished) { job->start(reportFinished); });
}

void VLWeblogManager::removeJob(const std::shared_ptr<VLWeblogJob> &job)
{
    // Held until the notification has gone out: the list may have held the last reference.
    const std::shared_ptr<VLWeblogJob> removed = job;
    // A job that is not listed posts nothing, so removing it twice is harmless. The argument may
    // refer to the very list element that goes away here, as it does when the end observer calls.
    if (!m_jobs.removeOne(removed))
        return;
    VLNotificationCenter::defaultCenter().postNotification(VLWeblogManagerDidRemoveJobNotification, removed.get());
}

std::shared_ptr<VLWeblogJob> VLWeblogManager::jobForWeblog(const VLWeblog *weblog) const
{
    for (const auto &job : m_jobs) {
        if (job->weblog().get() == weblog)
            return job;
    }
    return nullptr;
}

void VLWeblogManager::refreshWeblogCategories(const std::shared_ptr<VLWeblog> &weblog)
{
    // Any listed job blocks the refresh, a delete job included. Jobs waiting in
    // m_networkPendingJobs are not looked at and do not block it.
    if (weblog && weblog->canGetCategories() && !jobForWeblog(weblog.get()))
        addJob(VLWeblogJob::weblogJobToGetCategoriesFromWeblog(weblog));
}

void VLWeblogManager::removePostsWithIDs(const QStringList &postIDs, const std::shared_ptr<VLWeblog> &weblog)
{
    // Queued without a check for other jobs, so two delete jobs of one weblog can be listed
    // together.
    addJob(VLWeblogJob::weblogJobToDeletePostsWithIDs(postIDs, weblog));
}

void VLWeblogManager::rerunJob(const std::shared_ptr<VLWeblogJob> &job)
{
    // A job is not started a second time; a new one is built from its weblog, even if that weblog
    // already has a job listed.
    if (job->requestType() == VLWeblogConnection::GetCategoriesRequest) {
        addJob(VLWeblogJob::weblogJobToGetCategoriesFromWeblog(job->weblog()));
        return;
    }
    // A failed delete job still owes the user the posts it did not delete.
    const auto *deleteJob = dynamic_cast<const VLDeletePostsWeblogJob *>(job.get());
    // If 2 of 5 posts were deleted before the error, the new job gets the other 3. A delete job
    // that ended without an error, or with nothing left, is not run again.
    if (deleteJob && deleteJob->isError() && !deleteJob->remainingPostIDs().isEmpty())
        addJob(VLWeblogJob::weblogJobToDeletePostsWithIDs(deleteJob->remainingPostIDs(), job->weblog()));
}

void VLWeblogManager::libraryWillRemoveWeblog(const VLWeblog *weblog)
{
    // Otherwise the waiting job would be queued once the host returns, for a weblog the library
    // has given up. The endpoint's watch stays and simply finds nothing due for it.
    m_networkPendingJobs.removeIf([weblog](const auto &job) { return job->weblog().get() == weblog; });
}

std::shared_ptr<VLWeblogJob> VLWeblogManager::pendingJobLike(const VLWeblogJob &job) const
{
    for (const auto &pending : m_networkPendingJobs) {
        if (pending->weblog() == job.weblog() && pending->requestType() == job.requestType())
            return pending;
    }
    return nullptr;
}

void VLWeblogManager::weblogJobDidFailDueToNetworkAvailabilityProblem(const std::shared_ptr<VLWeblogJob> &job)
{
    const QUrl endpointURL = job->weblog()->endpointURL();
    const QString hostName = endpointURL.host();
    // Watches are kept per endpoint address, not per host, so two endpoints on one host have a
    // watch each. A second failure at the same endpoint shares the existing watch.
    if (!hostName.isEmpty() && !m_watches.count(endpointURL.toString())) {
        std::unique_ptr<VLReachabilityWatch> watch = VLReachability::shared().watchHostName(
            hostName, [this, hostName, endpoint = endpointURL.toString()](bool reachable) {
                if (!reachable)
                    return;
                // Selected by host, so waiting jobs of other weblogs on the same host are queued
                // too.
                runPendingJobsForHostName(hostName);
                // The watch is let go after its callback has returned.
                VLMainQueue::post([lifetime = std::weak_ptr<VLWeblogManager *>(m_lifetime), endpoint] {
                    // With the entry gone, a later failure at this endpoint can set up a new
                    // watch.
                    if (const auto manager = lifetime.lock())
                        (*manager)->m_watches.erase(endpoint);
                });
            });
        // Without a watch nothing would wake the job for this endpoint, so it is not kept.
        if (!watch) {
            VLLog::log("Unable to schedule the network reachability request for %@", hostName);
            return;
        }
        m_watches.emplace(endpointURL.toString(), std::move(watch));
    }
    const std::shared_ptr<VLWeblogJob> pending = pendingJobLike(*job);
    if (job->requestType() == VLWeblogConnection::GetCategoriesRequest) {
        // A categories job carries nothing but its weblog, so one already waiting serves just as
        // well.
        if (!pending)
            m_networkPendingJobs.append(VLWeblogJob::weblogJobToGetCategoriesFromWeblog(job->weblog()));
        return;
    }
    // Deletions wait as well: one job per weblog, with every identifier still to delete.
    QStringList postIDs = pending ? static_cast<const VLDeletePostsWeblogJob &>(*pending).postIDs() : QStringList();
    for (const QString &identifier : static_cast<const VLDeletePostsWeblogJob &>(*job).remainingPostIDs()) {
        // With 4 and 7 waiting and 7 and 9 left over from the failed job, the new job gets 4, 7
        // and 9.
        if (!postIDs.contains(identifier))
            postIDs.append(identifier);
    }
    const auto waiting = VLWeblogJob::weblogJobToDeletePostsWithIDs(postIDs, job->weblog());
    // The merged job takes over the old one's place, which keeps the waiting order.
    if (pending)
        m_networkPendingJobs.replace(m_networkPendingJobs.indexOf(pending), waiting);
    else
        m_networkPendingJobs.append(waiting);
}

void VLWeblogManager::runPendingJobsForHostName(const QString &hostName)
{
    // Collected first, because the waiting list changes while the jobs are handed over.
    QList<std::shared_ptr<VLWeblogJob>> due;
    for (const auto &job : std::as_const(m_networkPendingJobs)) {
        if (job->weblog()->endpointURL().host() == hostName)
            due.append(job);
    }
    for (const auto &job : std::as_const(due)) {
        // Taken off before it is queued: if it fails again, pendingJobLike must not find this same
        // job still waiting.
        m_networkPendingJobs.removeOne(job);
        addJob(job);
    }
}

void VLWeblogManager::weblogCategoriesDidChange(const VLWeblog &weblog)
{
    const auto &library = VLLibraryManager::sharedManager().library();
    if (!library)
        return;
    for (const auto &feed : library->feedsUsingWeblog(&weblog))
        VLWeblogCategoryMerge::mergeWeblogIntoFeed(weblog, *feed);
}
