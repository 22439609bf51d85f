/*
 * Keeps the list of sharing jobs and hands each added job to one operation queue. Jobs do not
 * leave the list by themselves here: removeJob takes them out, and a rerun is added as a separate
 * job beside the old one.
 */
#include "VLSharingManager.h"

#include "VLSharingJob.h"

#include "platform/VLNotificationCenter.h"
#include "platform/VLOperationQueue.h"

const QString VLSharingManagerDidAddJobNotification = QStringLiteral("VLSharingManagerDidAddJobNotification");
const QString VLSharingManagerDidRemoveJobNotification = QStringLiteral("VLSharingManagerDidRemoveJobNotification");

VLSharingManager &VLSharingManager::sharedManager()
{
    static VLSharingManager manager;
    return manager;
}

VLSharingManager::VLSharingManager() : m_operationQueue(std::make_unique<VLOperationQueue>()) {}

VLSharingManager::~VLSharingManager() = default;

void VLSharingManager::addJob(const std::shared_ptr<VLSharingJob> &job)
{
    // The job is listed before the notification, so observers already find it there, and it is
    // queued only after they were told.
    m_jobs.append(job);
    VLNotificationCenter::defaultCenter().postNotification(VLSharingManagerDidAddJobNotification, job.get());
    job->addToQueue(*m_operationQueue);
}

void VLSharingManager::removeJob(const std::shared_ptr<VLSharingJob> &job)
{
    m_jobs.removeAll(job);
    VLNotificationCenter::defaultCenter().postNotification(VLSharingManagerDidRemoveJobNotification, job.get());
}

void VLSharingManager::rerunJob(const std::shared_ptr<VLSharingJob> &job)
{
    // A null answer means there is nothing to rerun, and nothing is added.
    if (const auto rerun = job->jobToRerunFailedItems())
        addJob(rerun);
}
