/*
 * Follows one publish job through notifications and shows it as a progress view or as one of two
 * error views. setJob drops the observers of the former job, registers new ones and puts up the
 * progress view; from then on the handlers drive the row. One bar serves bytes, posts and
 * announcements in turn, and its own value doubles as the counter of posts and announcements sent.
 * A failure fills both error views with the same texts and then picks one.
 */
#include "VLPublishActivityItemView.h"

#include "VLActivityLayout.h"
#include "VLJobProgressBar.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "platform/VLClock.h"
#include "platform/VLError.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"
#include "publishing/VLPublishManager.h"
#include "publishing/VLPublishProgressStage.h"
#include "publishing/VLPublishTimeRemaining.h"
#include "publishing/VLScheduledPublishJob.h"
#include "weblogs/VLWeblog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The height of the failed scheduled job's view, which has room for the retry line.
constexpr int PublishScheduledErrorViewHeight = 98;
// Milliseconds between two redraws of the time line while bytes are sent.
constexpr qint64 PublishRowTimeLineInterval = 250;

QString feedNameOfPublishJob(const VLPublishJob &job)
{
    return job.feed() ? job.feed()->name() : QString();
}

} // namespace

// m_progressView is declared before the labels, the bar and the stop button, and members are
// initialised in declaration order, so it exists when they take it as parent. Moving it below them
// in the header would hand them an uninitialised pointer.
VLPublishActivityItemView::VLPublishActivityItemView(QWidget *parent)
    : VLActivityItemView(parent), m_progressView(new QWidget(this)), m_statusLabel(makeRowLabel(m_progressView)),
      m_progressBar(new VLJobProgressBar(m_progressView)), m_timeRemainingLabel(makeRowLabel(m_progressView)),
      m_stopButton(makeRowToolButton(m_progressView, QStyle::SP_BrowserStop, tr("Stop"), QStringLiteral("stopButton"))),
      m_error(makeErrorView(QStringLiteral("errorView"))),
      m_scheduledError(makeErrorView(QStringLiteral("scheduledErrorView")))
{
    m_progressView->setObjectName(QStringLiteral("progressView"));
    m_progressView->setFixedHeight(VLActivityLayout::RowHeight);
    connect(m_stopButton, &QToolButton::clicked, this, &VLPublishActivityItemView::stopJob);
    auto *barRow = new QHBoxLayout;
    barRow->addWidget(m_progressBar, 1);
    barRow->addWidget(m_stopButton);
    auto *layout = new QVBoxLayout(m_progressView);
    setRowLayoutMargins(layout);
    layout->addWidget(m_statusLabel);
    layout->addLayout(barRow);
    layout->addWidget(m_timeRemainingLabel);

    m_scheduledError.view->setFixedHeight(PublishScheduledErrorViewHeight);
    m_progressView->hide();
}

VLPublishActivityItemView::~VLPublishActivityItemView()
{
    // The observers hold a plain this, so they are removed before the members their handlers use
    // are destroyed.
    stopObserving();
}

VLActivityItemView::RowErrorView VLPublishActivityItemView::makeErrorView(const QString &name)
{
    const RowErrorView error = makeRowErrorView(this, name, tr("Retry"), QStringLiteral("retryButton"));
    connect(error.retryButton, &QPushButton::clicked, this, &VLPublishActivityItemView::retryJob);
    connect(error.dismissButton, &QToolButton::clicked, this, &VLPublishActivityItemView::cancelErrorJob);
    return error;
}

// Expects the variant to hold a publish job: std::get throws std::bad_variant_access for another
// alternative. A null job is accepted and leaves the row without observers.
void VLPublishActivityItemView::setJob(const VLActivityJob &job)
{
    // Without this the old job's notifications would still run handlers, which read the new
    // m_publishJob.
    stopObserving();
    VLActivityItemView::setJob(job);
    m_publishJob = std::get<std::shared_ptr<VLPublishJob>>(job);
    if (!m_publishJob)
        return;
    observeJob();
    prepareProgressView();
}

// Asks the manager at each call and keeps no pointer, so the answer follows the manager's present
// state. Null means no job or a plain one.
std::shared_ptr<VLScheduledPublishJob> VLPublishActivityItemView::scheduledJob() const
{
    return m_publishJob ? VLPublishManager::sharedManager().scheduledJobForPublishJob(m_publishJob.get()) : nullptr;
}

void VLPublishActivityItemView::observeJob()
{
    using Handler = void (VLPublishActivityItemView::*)(const VLNotification &);
    // Pairs each notification with its handler so that one loop registers them; a new stage needs
    // a row here and a method. The pairs refer to the name constants and do not copy them.
    const std::pair<const QString &, Handler> handlers[] = {
        {VLPublishJobWillStartNotification, &VLPublishActivityItemView::publishJobWillStart},
        {VLPublishJobDidStartNotification, &VLPublishActivityItemView::publishJobDidStart},
        {VLPublishJobWillStartUploadingFileNotitication, &VLPublishActivityItemView::publishJobWillStartUploadingFile},
        {VLPublishJobDidUpdateProgressNotification, &VLPublishActivityItemView::publishJobDidUpdateProgress},
        {VLPublishJobWillRefreshWeblogNotification, &VLPublishActivityItemView::publishJobWillRefreshWeblog},
        {VLPublishJobWillUpdateWeblogNotification, &VLPublishActivityItemView::publishJobWillUpdateWeblog},
        {VLPublishJobWillUpdateWeblogEntryNotification, &VLPublishActivityItemView::publishJobWillUpdateWeblogEntry},
        {VLPublishJobDidUpdateWeblogEntryNotification, &VLPublishActivityItemView::publishJobDidUpdateWeblogEntry},
        {VLPublishJobDidUpdateWeblogNotification, &VLPublishActivityItemView::publishJobDidUpdateWeblog},
        {VLPublishJobDidWillRestartAfterUpdatingWeblogNotification,
         &VLPublishActivityItemView::publishJobWillRestartAfterUpdatingWeblog},
        {VLPublishJobWillStartSendingAnnouncementsNotification,
         &VLPublishActivityItemView::publishJobWillStartSendingAnnouncements},
        {VLPublishJobDidSendAnnouncementNotification, &VLPublishActivityItemView::publishJobDidSendAnnouncement},
        {VLPublishJobWillSendPingsNotification, &VLPublishActivityItemView::publishJobWillSendPings},
        {VLPublishJobWillCancelNotification, &VLPublishActivityItemView::publishJobWillCancel},
        {VLPublishJobDidEndNotification, &VLPublishActivityItemView::publishJobWillEnd},
        {VLPublishJobDidEncounterErrorNotification, &VLPublishActivityItemView::publishJobDidEncounterError},
    };
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    for (const auto &[name, handler] : handlers) {
        // The member pointer is captured by value because the lambda outlives the table. The token
        // is kept so that stopObserving can remove the observer.
        m_observers.append(center.addObserver(name, m_publishJob.get(), [this, handler](const VLNotification &n) {
            (this->*handler)(n);
        }));
    }
    // Rescheduling is announced on the scheduled job, not on the publish job, so it needs its own
    // registration, made only if the manager knows such a job now. A plain job ends up with
    // sixteen observers, a scheduled one with seventeen.
    if (const auto scheduled = scheduledJob()) {
        m_observers.append(center.addObserver(VLScheduledPublishJobRescheduledNotification, scheduled.get(),
                                              [this](const VLNotification &n) { publishJobRescheduled(n); }));
    }
}

void VLPublishActivityItemView::stopObserving()
{
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    for (const VLNotificationCenter::Token token : std::as_const(m_observers))
        center.removeObserver(token);
    m_observers.clear();
}

QString VLPublishActivityItemView::informativeText() const
{
    const auto scheduled = scheduledJob();
    if (!scheduled || !scheduled->nextRetryDate().isValid())
        return m_informativeText;
    // The two-argument arg replaces both markers in one pass, so a %2 inside the error's own
    // description stays as text; chained calls would put the retry line there.
    return QStringLiteral("%1\n\n%2").arg(m_informativeText, tr("The job will retry at %1").arg(retryTimeString()));
}

QString VLPublishActivityItemView::retryTimeString() const
{
    return QLocale().toString(m_retryTime.toLocalTime().time(), QLocale::ShortFormat);
}

// The answer changes as the job starts and ends, so the handlers for those moments call
// updateControls to ask again.
bool VLPublishActivityItemView::canCancelJob() const
{
    return m_publishJob && m_publishJob->isRunning() && scheduledJob() != nullptr;
}

void VLPublishActivityItemView::stopJob()
{
    // A scheduled job's own cancel only disarms its timer: the run itself is what stops.
    if (m_publishJob)
        m_publishJob->cancel();
}

// The local copy keeps the job alive through the call, even if this row and its m_publishJob go
// away meanwhile.
void VLPublishActivityItemView::retryJob()
{
    // The manager replaces the job by its retry: this row goes, the new job gets its own.
    if (const std::shared_ptr<VLPublishJob> job = m_publishJob)
        VLPublishManager::sharedManager().retryJob(job);
}

void VLPublishActivityItemView::cancelErrorJob()
{
    removeFromActivityView();
}

void VLPublishActivityItemView::updateControls()
{
    m_stopButton->setEnabled(canCancelJob());
}

// Puts the row back to its first state when a job is set, when it is about to start and when a
// weblog update has finished. It needs a non-null m_publishJob: setJob returns early on null, and
// the handlers run only for a job being observed.
void VLPublishActivityItemView::prepareProgressView()
{
    m_progressBar->setIndeterminate();
    setStatusMessage(VLPublishProgressStage::preparingToPublishMessage(feedNameOfPublishJob(*m_publishJob)));
    showView(m_progressView);
    updateControls();
}

void VLPublishActivityItemView::updateTimeRemaining()
{
    // Restarted for a new file as well, so publishJobDidUpdateProgress holds back for a full
    // interval after that too.
    m_timeLineUpdated.start();
    const QDateTime &start = m_publishJob->startDate();
    // Seconds with a fraction: a start 2500 milliseconds ago gives 2.5. A job without a valid
    // start date counts as zero seconds.
    const double elapsed = start.isValid() ? double(start.msecsTo(VLClock::now())) / 1000.0 : 0.0;
    setTimeRemainingMessage(VLPublishTimeRemaining::message(m_publishJob->bytesWritten(), m_publishJob->bytesToWrite(),
                                                            elapsed, m_publishJob->weblogTimeInterval()));
}

void VLPublishActivityItemView::setStatusMessage(const QString &message)
{
    m_statusMessage = message;
    m_statusLabel->setText(message);
}

void VLPublishActivityItemView::setTimeRemainingMessage(const QString &message)
{
    m_timeRemainingMessage = message;
    m_timeRemainingLabel->setText(message);
}

void VLPublishActivityItemView::updateErrorTexts()
{
    // The list copies the structs, but these hold pointers, so the real labels change. Both views
    // are filled because the choice between them is made elsewhere.
    for (const RowErrorView &error : {m_error, m_scheduledError}) {
        error.messageLabel->setText(m_errorMessage);
        error.informativeLabel->setText(informativeText());
    }
}

void VLPublishActivityItemView::publishJobWillStart(const VLNotification &)
{
    prepareProgressView();
}

void VLPublishActivityItemView::publishJobDidStart(const VLNotification &)
{
    m_progressBar->setDeterminate(m_publishJob->bytesToWrite(), 0);
    updateControls();
}

void VLPublishActivityItemView::publishJobWillStartUploadingFile(const VLNotification &notification)
{
    setStatusMessage(
        VLPublishProgressStage::uploadingMessage(notification.userInfo.value(VLPublishJobFilename).toString()));
    updateTimeRemaining();
    // The job counts as started from its first file on.
    updateControls();
}

void VLPublishActivityItemView::publishJobDidUpdateProgress(const VLNotification &)
{
    // Progress comes every few kilobytes; a few redraws a second are all a reader can follow.
    if (m_timeLineUpdated.isValid() && m_timeLineUpdated.elapsed() < PublishRowTimeLineInterval)
        return;
    // Reads the running total from the job, so bytes of skipped updates are included: after a draw
    // at 0 ms, updates at 100 and 200 ms are dropped and one at 260 ms shows them all.
    m_progressBar->setJobValue(m_publishJob->bytesWritten());
    updateTimeRemaining();
}

void VLPublishActivityItemView::publishJobWillRefreshWeblog(const VLNotification &)
{
    const std::shared_ptr<VLFeed> &feed = m_publishJob->feed();
    const std::shared_ptr<VLFeedAttributes> attributes = feed ? feed->feedAttributes() : nullptr;
    const QString weblogName = attributes && attributes->weblog() ? attributes->weblog()->name() : QString();
    // The opening quotation mark has no partner: the text reads as it always has.
    setStatusMessage(tr("Getting recent posts from \"%1").arg(weblogName));
    setTimeRemainingMessage({});
    m_progressBar->setIndeterminate();
}

void VLPublishActivityItemView::publishJobWillUpdateWeblog(const VLNotification &notification)
{
    const qint64 count = notification.userInfo.value(VLPublishJobNumberOfWeblogPosts).toLongLong();
    // The bar now counts posts. With a count of 3 it starts at 0 of 3, while the text already
    // names post 1, the one about to go.
    m_progressBar->setDeterminate(count, 0);
    setStatusMessage(VLPublishProgressStage::sendingPostsMessage(1, count));
}

// The bar's value is the number of posts finished, so the one starting is that plus one: with one
// of three done, the text gets 2 and 3. Only publishJobDidUpdateWeblogEntry raises the value.
void VLPublishActivityItemView::publishJobWillUpdateWeblogEntry(const VLNotification &)
{
    setStatusMessage(
        VLPublishProgressStage::sendingPostsMessage(m_progressBar->jobValue() + 1, m_progressBar->jobMaximum()));
}

void VLPublishActivityItemView::publishJobDidUpdateWeblogEntry(const VLNotification &)
{
    m_progressBar->setJobValue(m_progressBar->jobValue() + 1);
}

void VLPublishActivityItemView::publishJobDidUpdateWeblog(const VLNotification &)
{
    prepareProgressView();
}

void VLPublishActivityItemView::publishJobWillRestartAfterUpdatingWeblog(const VLNotification &)
{
    // Returns the bar from posts to bytes and resumes at what is already written: 600 of 1000
    // bytes gives step 6000, where publishJobDidStart would begin at zero.
    m_progressBar->setDeterminate(m_publishJob->bytesToWrite(), m_publishJob->bytesWritten());
}

void VLPublishActivityItemView::publishJobWillStartSendingAnnouncements(const VLNotification &notification)
{
    // The bar now counts announcements, one for each publishJobDidSendAnnouncement. A missing
    // count converts to 0, which keeps the bar empty.
    m_progressBar->setDeterminate(qint64(notification.userInfo.value(VLPublishJobNumberOfAnnouncements).toDouble()), 0);
    setStatusMessage(VLPublishProgressStage::sendingAnnouncementsMessage(
        notification.userInfo.value(VLPublishJobAnnouncementsServiceName).toString()));
}

void VLPublishActivityItemView::publishJobDidSendAnnouncement(const VLNotification &)
{
    m_progressBar->setJobValue(m_progressBar->jobValue() + 1);
}

void VLPublishActivityItemView::publishJobWillSendPings(const VLNotification &)
{
    m_progressBar->setIndeterminate();
    setStatusMessage(tr("Sending Pings"));
}

void VLPublishActivityItemView::publishJobWillCancel(const VLNotification &)
{
    updateControls();
    setStatusMessage(tr("Cancelling..."));
}

// Answers VLPublishJobDidEndNotification, despite the method's name. stopAnimation changes only an
// indeterminate bar; a determinate one keeps its value.
void VLPublishActivityItemView::publishJobWillEnd(const VLNotification &)
{
    updateControls();
    m_progressBar->stopAnimation();
    setStatusMessage(tr("Published \"%1\"").arg(feedNameOfPublishJob(*m_publishJob)));
}

// The short message comes from the error, else from the notification, else from a general sentence
// with the server's name. The description comes from the error or a general sentence. Both members
// must be set before updateErrorTexts, which reads them.
void VLPublishActivityItemView::publishJobDidEncounterError(const VLNotification &notification)
{
    updateControls();
    m_progressBar->stopAnimation();
    const VLError error = notification.userInfo.value(VLPublishJobError).value<VLError>();
    m_errorMessage = error.userInfo().value(VLPublishJobErrorMessage).toString();
    // A feed that would not load names its message beside the error instead.
    if (m_errorMessage.isEmpty())
        m_errorMessage = notification.userInfo.value(VLPublishJobErrorMessage).toString();
    if (m_errorMessage.isEmpty())
        m_errorMessage = tr("Error communicating with \"%1\" server.")
                             .arg(notification.userInfo.value(VLPublishJobErrorServerName).toString());
    m_informativeText = error.userInfo().value(VLError::LocalizedDescriptionKey).toString();
    if (m_informativeText.isEmpty())
        m_informativeText = tr("An unknown error occurred.");
    updateErrorTexts();
    const auto scheduled = scheduledJob();
    // Comes last, when the texts are in place. A scheduled job that cannot retry gets the same
    // view as a plain one.
    showView(scheduled && scheduled->canRetry() ? m_scheduledError.view : m_error.view);
}

// The new time arrives apart from the error, so the texts are written again to show it; which view
// is up does not change here.
void VLPublishActivityItemView::publishJobRescheduled(const VLNotification &notification)
{
    const auto *scheduled = notification.objectAs<VLScheduledPublishJob>();
    m_retryTime = scheduled->nextRetryDate();
    updateErrorTexts();
}
