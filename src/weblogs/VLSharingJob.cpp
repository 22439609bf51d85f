/*
 * Carries a sharing job from the operation queue to the main thread and through to its end. The
 * queue's callback is stored, the subclass's start() runs, and every failure passes through
 * failWithError to endJob, which gives the queue its place back. Delegate calls are posted to the
 * main queue and hold the job alive until they have run.
 */
#include "VLSharingJob.h"

#include "VLFeedSharingSettings.h"

#include "platform/VLMainQueue.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLOperationQueue.h"

#include <QCoreApplication>

const QString VLSharingJobDidStartNotification = QStringLiteral("VLSharingJobDidStartNotification");
const QString VLSharingJobDidEndNotification = QStringLiteral("VLSharingJobDidEndNotification");
const QString VLSharingJob::ErrorDomain = QStringLiteral("VLAnnouncementJob");

VLSharingJob::~VLSharingJob() = default;

void VLSharingJob::addToQueue(VLOperationQueue &queue)
{
    queue.addAsynchronousOperation([job = shared_from_this()](const std::function<void()> &reportFinished) {
        // The connection lives on the main thread: the work starts there.
        VLMainQueue::post([job, reportFinished] {
            // The callback is stored before start(), which may end the job at once; the queue
            // would otherwise never hear that it finished.
            job->m_reportFinished = reportFinished;
            job->start();
        });
    });
}

std::weak_ptr<VLSharingConnectionDelegate> VLSharingJob::weakConnectionDelegate()
{
    // This needs a job already owned by a shared pointer, so a constructor cannot call it.
    return std::static_pointer_cast<VLSharingConnectionDelegate>(shared_from_this());
}

QString VLSharingJob::localizedServiceName() const
{
    return m_connection && m_connection->settings() ? m_connection->settings()->localizedServiceName() : QString();
}

void VLSharingJob::tellDelegate(std::function<void(VLSharingJobDelegate &, VLSharingJob &)> call)
{
    VLMainQueue::post([job = shared_from_this(), call = std::move(call)] {
        if (const auto delegate = job->delegate())
            call(*delegate, *job);
    });
}

void VLSharingJob::setJobIsExecuting(bool executing)
{
    m_jobIsExecuting = executing;
    if (!executing)
        return;
    // The delegate's call is queued while the notification is posted right here, so observers must
    // not expect the delegate to have been told first.
    tellDelegate([](VLSharingJobDelegate &delegate, VLSharingJob &job) { delegate.sharingJobDidStart(job); });
    VLNotificationCenter::defaultCenter().postNotification(VLSharingJobDidStartNotification, this);
}

void VLSharingJob::setJobIsFinished(bool finished)
{
    m_jobIsFinished = finished;
    if (!finished)
        return;
    VLMainQueue::post([job = shared_from_this()] {
        if (const auto delegate = job->delegate())
            delegate->sharingJobDidEnd(*job);
        VLNotificationCenter::defaultCenter().postNotification(VLSharingJobDidEndNotification, job.get());
    });
    // Taking the callback out leaves the member empty, so the queue is told at most once; a job
    // that was never queued has none to call.
    if (const auto reportFinished = std::exchange(m_reportFinished, {}))
        reportFinished();
}

void VLSharingJob::endJob()
{
    // A job that has already finished stays as it is, so a late second end sends no further end
    // reports.
    if (m_jobIsFinished)
        return;
    setJobIsExecuting(false);
    setJobIsFinished(true);
}

void VLSharingJob::failWithError(const VLError &error)
{
    // The flag is set before the job ends, so whoever hears of the end can already read isError().
    m_isError = true;
    tellDelegate([error](VLSharingJobDelegate &delegate, VLSharingJob &job) {
        delegate.sharingJobDidEncounterError(job, error);
    });
    endJob();
}

void VLSharingJob::reportAuthorizationError()
{
    failWithError(VLError::withDescription(
        ErrorDomain, AuthorizationError,
        QCoreApplication::translate("VLSharingJob",
                                    "Velmor requires authorization from %1 to post updates. Check the settings in "
                                    "the Sharing section of the Settings view and try again.")
            .arg(localizedServiceName())));
}

void VLSharingJob::sharingConnectionDidEncounterAuthorizationError(VLSharingConnection &, const VLError &)
{
    // The connection's own error is dropped in favour of the job's message, which names the
    // service and points to the settings.
    reportAuthorizationError();
}

void VLSharingJob::sharingConnectionDidEncounterError(VLSharingConnection &, const VLError &error)
{
    failWithError(error);
}
