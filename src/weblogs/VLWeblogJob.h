#pragma once

#include "VLWeblogConnectionDelegate.h"
#include "VLWeblogJobDelegate.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class VLOperationQueue;
class VLWeblog;
class VLWeblogConnection;

// Posted on the main thread with the job as sender.
extern const QString VLWeblogJobDidStartNotification;
extern const QString VLWeblogJobDidEndNotification;

// One piece of background work on a weblog outside publishing: an asynchronous operation of the weblog
// manager's queue that tests whether the weblog's host can be reached and then runs one connection. The
// queue starts it on a worker thread; the reachability test runs on the job's own serial queue, and
// everything else (the connection, the delegate calls, the notifications, the end) on the main thread. A
// job whose host cannot be reached ends quietly and hands itself to its reachability-failure handler (the
// manager's network wait).
class VLWeblogJob : public VLWeblogConnectionDelegate, public std::enable_shared_from_this<VLWeblogJob>
{
public:
    static std::shared_ptr<VLWeblogJob> weblogJobToGetCategoriesFromWeblog(const std::shared_ptr<VLWeblog> &weblog);
    static std::shared_ptr<VLWeblogJob> weblogJobToDeletePostsWithIDs(const QStringList &postIDs,
                                                                     const std::shared_ptr<VLWeblog> &weblog);

    ~VLWeblogJob() override;
    VLWeblogJob(const VLWeblogJob &) = delete;
    VLWeblogJob &operator=(const VLWeblogJob &) = delete;

    const std::shared_ptr<VLWeblog> &weblog() const { return m_weblog; }
    // The request codes of the weblog connection: 1 for categories, 6 for deletions.
    qint32 requestType() const { return m_requestType; }
    void setDelegate(const std::weak_ptr<VLWeblogJobDelegate> &delegate) { m_delegate = delegate; }
    const std::shared_ptr<VLWeblogConnection> &weblogConnection() const { return m_weblogConnection; }
    using ReachabilityFailureHandler = std::function<void(const std::shared_ptr<VLWeblogJob> &job)>;
    void setReachabilityFailureHandler(ReachabilityFailureHandler handler) { m_reachabilityFailureHandler = std::move(handler); }

    bool isExecuting() const { return m_jobIsExecuting; }
    bool isFinished() const { return m_jobIsFinished; }
    // Whether the job ended with an error the user should see.
    bool isError() const { return m_isError; }

    // Called by the queue on one of its threads; the job calls reportFinished once it has ended.
    void start(std::function<void()> reportFinished);
    // Main thread: cancels the connection's request and ends the job.
    void cancel();

protected:
    VLWeblogJob(const std::shared_ptr<VLWeblog> &weblog, qint32 requestType);

    // The job's first request; NO with the reason when it could not be sent.
    virtual bool startRequest(VLError *error);
    // Marks the job failed when asked, tells the delegate.
    void reportError(const VLError &error, bool markFailed);
    void endJob();
    bool hasEnded() const { return m_jobIsFinished; }
    // The delegate while the job runs; none once it has ended or the delegate has gone.
    std::shared_ptr<VLWeblogJobDelegate> delegate() const;

    std::optional<AuthenticationDetails> weblogConnectionNeedsAuthenticationDetailsForWeblog(VLWeblogConnection &,
                                                                                            VLWeblog &weblog) override;
    void weblogConnectionDidEncounterError(VLWeblogConnection &connection, const VLError &error) override;

private:
    void didStartExecuting();
    void startAfterReachabilityCheck();
    void informWeblogManagerDidFailReachabilityCheck();

    std::shared_ptr<VLWeblog> m_weblog;
    qint32 m_requestType;
    std::weak_ptr<VLWeblogJobDelegate> m_delegate;
    std::shared_ptr<VLWeblogConnection> m_weblogConnection;
    ReachabilityFailureHandler m_reachabilityFailureHandler;
    std::atomic<bool> m_jobIsExecuting = false;
    std::atomic<bool> m_jobIsFinished = false;
    bool m_isError = false;
    std::unique_ptr<VLOperationQueue> m_operationQueue;
    std::function<void()> m_reportFinished;
};
