#pragma once

#include <QList>
#include <QString>

#include <memory>

class VLOperationQueue;
class VLSharingJob;

// Posted with the job as sender.
extern const QString VLSharingManagerDidAddJobNotification;
extern const QString VLSharingManagerDidRemoveJobNotification;

// Queues the sharing jobs of the process (several may run at once) and keeps every job added, so that
// the activity window can show it. Main thread only.
class VLSharingManager
{
public:
    static VLSharingManager &sharedManager();
    VLSharingManager();
    ~VLSharingManager();

    const QList<std::shared_ptr<VLSharingJob>> &jobs() const { return m_jobs; }
    // Appends, tells, queues.
    void addJob(const std::shared_ptr<VLSharingJob> &job);
    // Takes the job out of the list and tells; the job is not cancelled.
    void removeJob(const std::shared_ptr<VLSharingJob> &job);
    // Adds the job's rerun job, when it has one.
    void rerunJob(const std::shared_ptr<VLSharingJob> &job);

    VLOperationQueue &operationQueue() { return *m_operationQueue; }

private:
    QList<std::shared_ptr<VLSharingJob>> m_jobs;
    std::unique_ptr<VLOperationQueue> m_operationQueue;
};
