#pragma once

#include "VLSharingConnection.h"

#include "platform/VLError.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class VLFeedItem;
class VLFeedSharingSettings;
class VLOperationQueue;
class VLSharingJob;

// Posted on the main thread with the job as sender.
extern const QString VLSharingJobDidStartNotification;
// Posted after the delegate's sharingJobDidEnd.
extern const QString VLSharingJobDidEndNotification;

// What a sharing job reports, always on the main thread; a delegate overrides what it needs.
class VLSharingJobDelegate
{
public:
    virtual ~VLSharingJobDelegate() = default;
    virtual void sharingJobDidStart(VLSharingJob &job) { Q_UNUSED(job); }
    virtual void sharingJobDidEncounterError(VLSharingJob &job, const VLError &error)
    {
        Q_UNUSED(job);
        Q_UNUSED(error);
    }
    virtual void sharingJobDidEnd(VLSharingJob &job) { Q_UNUSED(job); }
    // The number of updates the job posts: a batch's items, or 1.
    virtual void sharingJobWillPostUpdates(VLSharingJob &job, qsizetype count)
    {
        Q_UNUSED(job);
        Q_UNUSED(count);
    }
    // Batch jobs only.
    virtual void sharingJobWillPostUpdateForItem(VLSharingJob &job, const std::shared_ptr<VLFeedItem> &item)
    {
        Q_UNUSED(job);
        Q_UNUSED(item);
    }
    virtual void sharingJobDidPostUpdateForItem(VLSharingJob &job, const std::shared_ptr<VLFeedItem> &item)
    {
        Q_UNUSED(job);
        Q_UNUSED(item);
    }
};

// Posts updates outside publishing through a sharing connection, as an asynchronous operation of the
// sharing manager's queue: the queue starts it, everything after runs on the main thread, and the job keeps
// its place until it has ended. A job runs once; a failed one is rerun as a new job. Held by shared
// pointer; the delegate is held weakly.
class VLSharingJob : public VLSharingConnectionDelegate, public std::enable_shared_from_this<VLSharingJob>
{
public:
    // "VLAnnouncementJob"; 10001: the service's authorization is missing or refused.
    static const QString ErrorDomain;
    static constexpr qint64 AuthorizationError = 10001;

    ~VLSharingJob() override;

    void addToQueue(VLOperationQueue &queue);

    const std::shared_ptr<VLSharingConnection> &connection() const { return m_connection; }
    std::shared_ptr<VLSharingJobDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<VLSharingJobDelegate> delegate) { m_delegate = std::move(delegate); }

    bool isExecuting() const { return m_jobIsExecuting; }
    bool isFinished() const { return m_jobIsFinished; }
    bool isError() const { return m_isError; }
    bool isCancelled() const { return m_cancelled; }
    // Looked at between the items of a batch and when an update has been posted; the request under way
    // goes on.
    void cancel() { m_cancelled = true; }

    QString localizedServiceName() const;
    // A new job for what failed; none in the base.
    virtual std::shared_ptr<VLSharingJob> jobToRerunFailedItems() const { return nullptr; }

    // The connection's reports (main thread).
    void sharingConnectionDidEncounterAuthorizationError(VLSharingConnection &connection,
                                                         const VLError &error) override;
    void sharingConnectionDidEncounterError(VLSharingConnection &connection, const VLError &error) override;

protected:
    VLSharingJob() = default;
    // The connection of the job's service; made once the job is held by its shared pointer.
    void setConnection(std::shared_ptr<VLSharingConnection> connection) { m_connection = std::move(connection); }
    std::weak_ptr<VLSharingConnectionDelegate> weakConnectionDelegate();

    // The job's work, on the main thread.
    virtual void start() = 0;

    // Reports to the delegate on the main queue, later.
    void tellDelegate(std::function<void(VLSharingJobDelegate &, VLSharingJob &)> call);
    void setJobIsExecuting(bool executing);
    void setJobIsFinished(bool finished);
    // Not executing, then finished.
    void endJob();
    // isError, the error to the delegate, the end.
    void failWithError(const VLError &error);
    // failWithError with the "VLAnnouncementJob" 10001 error naming the service.
    void reportAuthorizationError();

private:
    std::shared_ptr<VLSharingConnection> m_connection;
    std::weak_ptr<VLSharingJobDelegate> m_delegate;
    std::atomic<bool> m_jobIsExecuting{false};
    std::atomic<bool> m_jobIsFinished{false};
    bool m_isError = false;
    std::atomic<bool> m_cancelled{false};
    std::function<void()> m_reportFinished;
};
