/*
 * Shows the progress of one publishing job in a popover with a status line, a bar, a time line and
 * a stop button. setJob attaches the controller to a job: it subscribes to that job's
 * notifications and then draws the stage the job has already reached. From then on each
 * notification has a handler that changes the message, the bar or both. The bar's maximum and
 * value are kept in the job's own units, which are bytes while files are sent and posts or
 * announcements later, and setBarValue scales them for the widget. When the job ends or is
 * cancelled, setJob(nullptr) detaches the controller and hides the popover.
 */
#include "VLPublishProgressController.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "platform/VLClock.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"
#include "publishing/VLPublishProgressStage.h"
#include "publishing/VLPublishTimeRemaining.h"
#include "weblogs/VLWeblog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// QProgressBar counts in int; jobs count bytes beyond that, so the bar shows them in this many steps.
constexpr int PublishProgressBarSteps = 10000;
// Milliseconds between two redraws of the bar and the time line while bytes are sent.
constexpr qint64 TimeLineUpdateInterval = 250;

QLabel *makePublishProgressLabel()
{
    auto *label = new QLabel;
    // File, feed and weblog names come from the library and from servers: never markup.
    label->setTextFormat(Qt::PlainText);
    // Keeps the popover from shrinking and growing with each short or long message.
    label->setMinimumWidth(280);
    return label;
}

} // namespace

// The popover is a window of type Qt::Popup, so a click outside closes it while the job goes on.
// The labels, the bar and the button are created without a parent and get one when their layouts
// are installed on the popover.
VLPublishProgressController::VLPublishProgressController(QWidget *parentWindow)
    : QObject(parentWindow), m_popover(new QFrame(parentWindow, Qt::Popup)), m_statusLabel(makePublishProgressLabel()),
      m_progressBar(new QProgressBar), m_timeRemainingLabel(makePublishProgressLabel()), m_stopButton(new QToolButton)
{
    m_popover->setObjectName(QStringLiteral("PublishProgressView"));
    m_popover->setFrameShape(QFrame::StyledPanel);
    m_progressBar->setTextVisible(false);
    m_stopButton->setIcon(m_popover->style()->standardIcon(QStyle::SP_BrowserStop));
    m_stopButton->setToolTip(tr("Stop Publishing"));
    m_stopButton->setAutoRaise(true);
    connect(m_stopButton, &QToolButton::clicked, this, &VLPublishProgressController::cancelJob);

    auto *barRow = new QHBoxLayout;
    barRow->addWidget(m_progressBar, 1);
    barRow->addWidget(m_stopButton);
    auto *layout = new QVBoxLayout(m_popover);
    layout->addWidget(m_statusLabel);
    layout->addLayout(barRow);
    layout->addWidget(m_timeRemainingLabel);
    // Gives the bar's members defined values before the first job: busy, with maximum and value 0.
    setBar(true, 0, 0);
}

VLPublishProgressController::~VLPublishProgressController()
{
    stopObservingJob();
    // The popover's parent is the window and not this object, so deleting the controller alone
    // would leave it behind.
    delete m_popover;
}

// Replaces the followed job; null means none. The old observers go first, so that no notification
// of the former job reaches a handler that already reads the new one.
void VLPublishProgressController::setJob(const std::shared_ptr<VLPublishJob> &job)
{
    stopObservingJob();
    // The job may be telling its end right now, with this the last hold on it: let go once that is over.
    if (std::shared_ptr<VLPublishJob> previous = std::exchange(m_job, job))
        QMetaObject::invokeMethod(this, [previous] {}, Qt::QueuedConnection);
    if (!m_job) {
        closePopover();
        return;
    }
    observeJob();
    // Notifications tell only of what is still to come, so a job that is already under way has to
    // be read once from its present state.
    updateViewForJob();
}

void VLPublishProgressController::showRelativeToButton(QWidget *button)
{
    // The size must be settled first because the position depends on the width. With the button's
    // centre at x = 520 and a popover 300 wide, the left edge goes to 370, just below the button.
    m_popover->adjustSize();
    const QPoint below = button->mapToGlobal(QPoint(button->width() / 2, button->height()));
    m_popover->move(below.x() - m_popover->width() / 2, below.y());
    m_popover->show();
}

// Needs a job in m_job: the handlers dereference it without checking, which holds because setJob
// subscribes only for a job that is set and unsubscribes before replacing it.
void VLPublishProgressController::observeJob()
{
    using Handler = void (VLPublishProgressController::*)(const VLNotification &);
    const std::pair<const QString &, Handler> handlers[] = {
        {VLPublishJobWillStartNotification, &VLPublishProgressController::publishJobWillStart},
        {VLPublishJobDidStartNotification, &VLPublishProgressController::publishJobDidStart},
        {VLPublishJobWillStartUploadingFileNotitication, &VLPublishProgressController::publishJobWillStartUploadingFile},
        {VLPublishJobDidUpdateProgressNotification, &VLPublishProgressController::publishJobDidUpdateProgress},
        {VLPublishJobWillRefreshWeblogNotification, &VLPublishProgressController::publishJobWillRefreshWeblog},
        {VLPublishJobWillUpdateWeblogNotification, &VLPublishProgressController::publishJobWillUpdateWeblog},
        {VLPublishJobWillUpdateWeblogEntryNotification, &VLPublishProgressController::publishJobWillUpdateWeblogEntry},
        {VLPublishJobDidUpdateWeblogEntryNotification, &VLPublishProgressController::publishJobDidUpdateWeblogEntry},
        {VLPublishJobDidWillRestartAfterUpdatingWeblogNotification,
         &VLPublishProgressController::publishJobWillRestartAfterUpdatingWeblog},
        {VLPublishJobWillStartSendingAnnouncementsNotification,
         &VLPublishProgressController::publishJobWillStartSendingAnnouncements},
        {VLPublishJobDidSendAnnouncementNotification, &VLPublishProgressController::publishJobDidSendAnnouncement},
        {VLPublishJobWillSendPingsNotification, &VLPublishProgressController::publishJobWillSendPings},
        {VLPublishJobWillCancelNotification, &VLPublishProgressController::publishJobWillCancel},
        {VLPublishJobDidCancelNotification, &VLPublishProgressController::publishJobDidCancel},
        {VLPublishJobDidEncounterErrorNotification, &VLPublishProgressController::publishJobDidEncounterError},
        {VLPublishJobDidEndNotification, &VLPublishProgressController::publishJobWillEnd},
    };
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    for (const auto &[name, handler] : handlers) {
        // Passing the job as the object ties the observer to this job. The closure copies the
        // member pointer, as the table above is gone by the time a notification arrives.
        m_observers.append(center.addObserver(name, m_job.get(), [this, handler](const VLNotification &notification) {
            (this->*handler)(notification);
        }));
    }
}

void VLPublishProgressController::stopObservingJob()
{
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    for (const VLNotificationCenter::Token token : std::as_const(m_observers))
        center.removeObserver(token);
    // Emptying the list makes a second call harmless, as when the destructor runs after
    // setJob(nullptr).
    m_observers.clear();
}

// Draws the popover from the job's state instead of from a notification. A stage that is not to be
// shown closes the popover and leaves the bar and messages untouched.
void VLPublishProgressController::updateViewForJob()
{
    const VLPublishProgressStage stage =
        VLPublishProgressStage::forJob(VLPublishProgressStage::valuesOfJob(*m_job));
    if (!stage.shown) {
        closePopover();
        return;
    }
    setBar(stage.indeterminate, stage.maximum, stage.value);
    setStatusMessage(stage.statusMessage);
    if (stage.updatesTimeRemaining)
        updateTimeRemaining();
}

// Restarts m_timeLineUpdated, against which publishJobDidUpdateProgress measures its pause, so an
// update made for another reason also delays the next redraw.
void VLPublishProgressController::updateTimeRemaining()
{
    m_timeLineUpdated.start();
    // Elapsed time is in seconds: 2500 ms since the start give 2.5. A job without a valid start
    // date counts as 0.
    const double elapsed =
        m_job->startDate().isValid() ? double(m_job->startDate().msecsTo(VLClock::now())) / 1000.0 : 0.0;
    setTimeRemainingMessage(VLPublishTimeRemaining::message(m_job->bytesWritten(), m_job->bytesToWrite(), elapsed,
                                                            m_job->weblogTimeInterval()));
}

// Only asks the job to stop. The popover changes when the job's cancel notifications come in.
void VLPublishProgressController::cancelJob()
{
    if (m_job)
        m_job->cancel();
}

void VLPublishProgressController::setStatusMessage(const QString &message)
{
    m_statusMessage = message;
    m_statusLabel->setText(message);
}

void VLPublishProgressController::setTimeRemainingMessage(const QString &message)
{
    m_timeRemainingMessage = message;
    m_timeRemainingLabel->setText(message);
}

// Switches between a busy bar and a measured one. A range of 0 to 0 is how QProgressBar shows that
// the end is unknown; the value passed in is then ignored and 0 is stored.
void VLPublishProgressController::setBar(bool indeterminate, qint64 maximum, qint64 value)
{
    m_barIndeterminate = indeterminate;
    m_barMaximum = maximum;
    if (indeterminate) {
        m_barValue = 0;
        m_progressBar->setRange(0, 0);
        return;
    }
    m_progressBar->setRange(0, PublishProgressBarSteps);
    setBarValue(value);
}

// Stores the value in the job's units and moves the bar by its share. For 3 of 8 the share is
// 0.375 and the bar stands at 3750 of 10000. A maximum of 0 gives an empty bar instead of a
// division by zero, and a value beyond the maximum stops at full.
void VLPublishProgressController::setBarValue(qint64 value)
{
    m_barValue = value;
    if (m_barIndeterminate)
        return;
    const double share = m_barMaximum > 0 ? std::clamp(double(value) / double(m_barMaximum), 0.0, 1.0) : 0.0;
    m_progressBar->setValue(int(share * PublishProgressBarSteps));
}

// Turns a busy bar into a still one and leaves a measured bar alone. Since a busy bar holds the
// value 0, the result is empty.
void VLPublishProgressController::stopBarAnimation()
{
    if (m_barIndeterminate)
        setBar(false, m_barMaximum, m_barValue);
}

void VLPublishProgressController::closePopover()
{
    m_popover->hide();
}

void VLPublishProgressController::publishJobWillStart(const VLNotification &)
{
    setBar(true, 0, 0);
    setStatusMessage(VLPublishProgressStage::preparingToPublishMessage(m_job->feed() ? m_job->feed()->name() : QString()));
}

// Replaces the busy bar of the preparation with one measured in bytes, starting from 0.
void VLPublishProgressController::publishJobDidStart(const VLNotification &)
{
    setBar(false, m_job->bytesToWrite(), 0);
}

void VLPublishProgressController::publishJobWillStartUploadingFile(const VLNotification &notification)
{
    setStatusMessage(VLPublishProgressStage::uploadingMessage(notification.userInfo.value(VLPublishJobFilename).toString()));
    updateTimeRemaining();
}

void VLPublishProgressController::publishJobDidUpdateProgress(const VLNotification &)
{
    // Progress comes for every few kilobytes; the bar and the line are redrawn a few times a second, which is
    // all a reader can follow, so that the popover never slows the upload it shows.
    m_barValue = m_job->bytesWritten();
    // The timer is invalid until its first start, so the first progress is drawn at once. After
    // that, a report 100 ms after the last update only stores the value, and one at 250 ms draws
    // it.
    if (m_timeLineUpdated.isValid() && m_timeLineUpdated.elapsed() < TimeLineUpdateInterval)
        return;
    setBarValue(m_barValue);
    updateTimeRemaining();
}

void VLPublishProgressController::publishJobWillRefreshWeblog(const VLNotification &)
{
    const std::shared_ptr<VLFeedAttributes> attributes = m_job->feed() ? m_job->feed()->feedAttributes() : nullptr;
    const QString weblogName = attributes && attributes->weblog() ? attributes->weblog()->name() : QString();
    // The opening quotation mark has no partner: the text is kept exactly as it has always read.
    setStatusMessage(tr("Getting recent posts from \"%1").arg(weblogName));
    // The time line and the byte count do not apply while posts are fetched, so the line is
    // emptied and the bar goes busy until publishJobWillUpdateWeblog brings a number of posts.
    setTimeRemainingMessage({});
    setBar(true, 0, 0);
}

// From here the bar counts posts instead of bytes; the two handlers that follow rely on that.
void VLPublishProgressController::publishJobWillUpdateWeblog(const VLNotification &notification)
{
    const qint64 count = notification.userInfo.value(VLPublishJobNumberOfWeblogPosts).toLongLong();
    setBar(false, count, 0);
    setStatusMessage(VLPublishProgressStage::sendingPostsMessage(1, count));
}

void VLPublishProgressController::publishJobWillUpdateWeblogEntry(const VLNotification &)
{
    // m_barValue holds the posts already finished. With 3 posts, the first is announced as 1 of 3;
    // once it is done the value becomes 1, and the next is announced as 2 of 3.
    setStatusMessage(VLPublishProgressStage::sendingPostsMessage(m_barValue + 1, m_barMaximum));
}

void VLPublishProgressController::publishJobDidUpdateWeblogEntry(const VLNotification &)
{
    setBarValue(m_barValue + 1);
}

void VLPublishProgressController::publishJobWillRestartAfterUpdatingWeblog(const VLNotification &)
{
    // Returns the bar from posts to bytes and resumes at what the job has already written, not at
    // 0.
    setBar(false, m_job->bytesToWrite(), m_job->bytesWritten());
}

void VLPublishProgressController::publishJobWillStartSendingAnnouncements(const VLNotification &notification)
{
    // The bar now counts announcements, and publishJobDidSendAnnouncement advances it by one for
    // each.
    setBar(false, qint64(notification.userInfo.value(VLPublishJobNumberOfAnnouncements).toDouble()), 0);
    setStatusMessage(VLPublishProgressStage::sendingAnnouncementsMessage(
        notification.userInfo.value(VLPublishJobAnnouncementsServiceName).toString()));
}

void VLPublishProgressController::publishJobDidSendAnnouncement(const VLNotification &)
{
    setBarValue(m_barValue + 1);
}

void VLPublishProgressController::publishJobWillSendPings(const VLNotification &)
{
    setBar(true, 0, 0);
    setStatusMessage(tr("Sending Pings"));
}

void VLPublishProgressController::publishJobWillCancel(const VLNotification &)
{
    setStatusMessage(tr("Cancelling..."));
    setTimeRemainingMessage({});
    setBar(true, 0, 0);
}

void VLPublishProgressController::publishJobDidCancel(const VLNotification &)
{
    // setJob(nullptr) hides the popover but does not touch the bar, which publishJobWillCancel
    // left busy, so it is stilled here first.
    stopBarAnimation();
    setJob(nullptr);
}

void VLPublishProgressController::publishJobDidEncounterError(const VLNotification &)
{
    // The job stays set, so the popover can be reopened on it until another job is set.
    stopBarAnimation();
    closePopover();
}

// Bound to the notification that the job did end, so by now the job has finished. Dropping it
// hides the popover.
void VLPublishProgressController::publishJobWillEnd(const VLNotification &)
{
    setJob(nullptr);
}
