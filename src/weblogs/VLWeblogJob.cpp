/*
 * Runs a weblog job from the queue's start call to its single end. start moves to the main thread,
 * didStartExecuting announces the job and sends the host test to the job's own queue, and the
 * answer returns to the main thread, where the job either opens its connection or ends quietly.
 * Failures, cancellation and an unreachable host all finish in endJob. Since a cancel can fall
 * between these steps, those that resume later check hasEnded first.
 */
#include "VLWeblogJob.h"

#include "VLDeletePostsWeblogJob.h"
#include "VLGetCategoriesWeblogJob.h"
#include "VLWeblog.h"
#include "VLWeblogConnection.h"

#include "platform/VLCredentialsRequest.h"
#include "platform/VLMainQueue.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLOperationQueue.h"
#include "platform/VLReachability.h"

#include <QCoreApplication>

const QString VLWeblogJobDidStartNotification = QStringLiteral("VLWeblogJobDidStartNotification");
const QString VLWeblogJobDidEndNotification = QStringLiteral("VLWeblogJobDidEndNotification");

std::shared_ptr<VLWeblogJob> VLWeblogJob::weblogJobToGetCategoriesFromWeblog(const std::shared_ptr<VLWeblog> &weblog)
{
    return std::make_shared<VLGetCategoriesWeblogJob>(weblog);
}

std::shared_ptr<VLWeblogJob> VLWeblogJob::weblogJobToDeletePostsWithIDs(const QStringList &postIDs,
                                                                      const std::shared_ptr<VLWeblog> &weblog)
{
    return std::make_shared<VLDeletePostsWeblogJob>(postIDs, weblog);
}

VLWeblogJob::VLWeblogJob(const std::shared_ptr<VLWeblog> &weblog, qint32 requestType)
    : m_weblog(weblog), m_requestType(requestType)
{
}

// Defined here because the unique pointer needs the complete VLOperationQueue to destroy it, and
// the header only declares that class.
VLWeblogJob::~VLWeblogJob() = default;

std::shared_ptr<VLWeblogJobDelegate> VLWeblogJob::delegate() const
{
    return hasEnded() ? nullptr : m_delegate.lock();
}

void VLWeblogJob::start(std::function<void()> reportFinished)
{
    m_reportFinished = std::move(reportFinished);
    m_jobIsExecuting = true;
    // The captured shared pointer keeps the job alive until the main thread gets to it.
    VLMainQueue::post([self = shared_from_this()] { self->didStartExecuting(); });
}

void VLWeblogJob::didStartExecuting()
{
    if (const auto receiver = delegate())
        receiver->weblogJobDidStart(*this);
    VLNotificationCenter::defaultCenter().postNotification(VLWeblogJobDidStartNotification, this);
    // The delegate or an observer of the notification may have cancelled the job just now.
    if (hasEnded())
        return;
    // The record is read here, on the main thread; only the blocking test runs on the job's own queue.
    const QString hostName = m_weblog->endpointURL().host();
    if (!m_operationQueue)
        m_operationQueue = std::make_unique<VLOperationQueue>(1);
    // Takes the host name by value, so the worker thread never touches the weblog record.
    m_operationQueue->addOperation([self = shared_from_this(), hostName] {
        const bool reachable = VLReachability::shared().hostIsReachable(hostName);
        VLMainQueue::post([self, reachable] {
            if (self->hasEnded())
                return;
            if (reachable)
                self->startAfterReachabilityCheck();
            else
                self->informWeblogManagerDidFailReachabilityCheck();
        });
    });
}

void VLWeblogJob::startAfterReachabilityCheck()
{
    m_weblogConnection = VLWeblogConnection::initWithWeblog(m_weblog);
    // Set before the request starts, because the connection may ask for credentials synchronously
    // inside it. The connection holds the job weakly, so the two do not keep each other alive.
    m_weblogConnection->setDelegate(std::weak_ptr<VLWeblogConnectionDelegate>(shared_from_this()));
    VLError error;
    if (!startRequest(&error)) {
        // The order matters: once endJob has run, delegate() returns nothing and the error would
        // reach nobody.
        reportError(error, true);
        endJob();
    }
}

void VLWeblogJob::informWeblogManagerDidFailReachabilityCheck()
{
    // The handler receives a job that has not ended yet and is not marked as failed; the end
    // follows directly after.
    if (m_reachabilityFailureHandler)
        m_reachabilityFailureHandler(shared_from_this());
    endJob();
}

bool VLWeblogJob::startRequest(VLError *)
{
    return false;
}

void VLWeblogJob::reportError(const VLError &error, bool markFailed)
{
    if (markFailed)
        m_isError = true;
    if (const auto receiver = delegate())
        receiver->weblogJobDidEncounterError(*this, error);
}

void VLWeblogJob::endJob()
{
    if (hasEnded())
        return;
    // The flags change before anyone is told, so a cancel from within the callbacks below returns
    // at the check above and the end is announced once.
    m_jobIsExecuting = false;
    m_jobIsFinished = true;
    // Locks the member directly, since delegate() already answers none at this point.
    if (const auto receiver = m_delegate.lock())
        receiver->weblogJobDidEnd(*this);
    // Held while the notification runs: the manager drops its reference there.
    const auto keepAlive = shared_from_this();
    VLNotificationCenter::defaultCenter().postNotification(VLWeblogJobDidEndNotification, this);
    if (m_reportFinished)
        std::exchange(m_reportFinished, {})();
}

void VLWeblogJob::cancel()
{
    // Before the host test has passed there is no connection; the job just ends, and the test's
    // late answer is dropped.
    if (m_weblogConnection)
        m_weblogConnection->cancel();
    endJob();
}

std::optional<VLWeblogConnectionDelegate::AuthenticationDetails>
VLWeblogJob::weblogConnectionNeedsAuthenticationDetailsForWeblog(VLWeblogConnection &, VLWeblog &weblog)
{
    VLCredentialsRequest request;
    request.message =
        QCoreApplication::translate("VLWeblogJob", "Enter the user name and password for \"%1\":").arg(weblog.name());
    request.userName = weblog.userName();
    // Any answer but Continue gives the connection no details. The entered values go back to the
    // connection only; the weblog record is not changed here.
    if (request.runModal() != VLCredentialsRequest::Continue)
        return std::nullopt;
    return AuthenticationDetails{request.userName, request.password};
}

void VLWeblogJob::weblogConnectionDidEncounterError(VLWeblogConnection &, const VLError &error)
{
    if (hasEnded())
        return;
    reportError(error, true);
    endJob();
}
