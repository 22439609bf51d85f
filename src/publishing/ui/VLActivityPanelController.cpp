/*
 * Turns notifications from the publish, weblog and sharing side into rows of one activity view,
 * and decides when the window around it shows or hides. Added jobs are locked into shared pointers
 * for their rows, while removals pass on the bare address the notification carries. When a publish
 * job ends, or a weblog or sharing job's removal is handled, orderOutWhenEmpty() hides the window
 * if no rows remain and the user did not open it.
 */
#include "VLActivityPanelController.h"

#include "VLActivityView.h"

#include "platform/VLUserDefaults.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"
#include "publishing/VLPublishManager.h"
#include "weblogs/VLSharingJob.h"
#include "weblogs/VLSharingManager.h"
#include "weblogs/VLWeblogJob.h"
#include "weblogs/VLWeblogManager.h"

#include <QCloseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

const QString VLActivityPanelController::FrameAutosaveName = QStringLiteral("ActivityPanel");

namespace {

// The job a notification names, held for its row; none when it is going away already.
template <typename Job> std::shared_ptr<Job> activityJobOfNotification(const VLNotification &notification)
{
    auto *job = notification.objectAs<Job>();
    // shared_from_this() would throw for a job with no owner left; locking the weak pointer gives
    // null instead, which the add handlers test for.
    return job ? job->weak_from_this().lock() : nullptr;
}

} // namespace

VLActivityPanelController &VLActivityPanelController::sharedActivityController()
{
    // The window owns the controller; the application takes the window along when it ends.
    static QPointer<VLActivityPanelController> controller;
    // The QPointer clears itself when the window deletes the controller, so a later call makes a
    // new pair instead of following a dangling pointer.
    if (!controller) {
        auto *window = new QWidget(nullptr, Qt::Tool);
        controller = new VLActivityPanelController(window);
    }
    return *controller;
}

VLActivityPanelController::VLActivityPanelController(QWidget *window)
    : QObject(window), m_window(window), m_activityView(new VLActivityView)
{
    m_window->setObjectName(FrameAutosaveName);
    m_window->setWindowTitle(tr("Activity"));
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the view to the layout makes it a child of the window, which then deletes it.
    layout->addWidget(m_activityView);
    m_window->resize(400, VLActivityLayout::EmptyContentHeight);
    // Comes after the default size so that a stored frame wins. An empty byte array makes
    // restoreGeometry() fail and leaves the 400 by 74 set above.
    m_window->restoreGeometry(VLUserDefaults::standardUserDefaults().objectForKey(FrameAutosaveName).toByteArray());
    m_window->installEventFilter(this);
    // The sharing manager keeps its jobs: a sharing row leaves by itself when its job ends well.
    connect(m_activityView, &VLActivityView::endedJobDidLeave, this, &VLActivityPanelController::orderOutWhenEmpty);

    observe(VLPublishManagerDidAddJobNotification, &VLActivityPanelController::publishManagerDidAddJob);
    observe(VLPublishManagerDidRemoveJobNotification, &VLActivityPanelController::publishManagerDidRemoveJob);
    observe(VLPublishJobDidEndNotification, &VLActivityPanelController::publishJobDidEnd);
    observe(VLPublishJobDidCancelNotification, &VLActivityPanelController::publishJobDidEnd);
    observe(VLWeblogManagerDidAddJobNotification, &VLActivityPanelController::weblogManagerDidAddJob);
    observe(VLWeblogManagerDidRemoveJobNotification, &VLActivityPanelController::weblogManagerDidRemoveJob);
    observe(VLSharingManagerDidAddJobNotification, &VLActivityPanelController::sharingManagerDidAddJob);
    observe(VLSharingManagerDidRemoveJobNotification, &VLActivityPanelController::sharingManagerDidRemoveJob);
}

VLActivityPanelController::~VLActivityPanelController()
{
    // The observers capture a bare this, so they must be gone before the object is; a later
    // notification would call into freed memory.
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    for (const VLNotificationCenter::Token token : std::as_const(m_observers))
        center.removeObserver(token);
}

void VLActivityPanelController::observe(const QString &name,
                                        void (VLActivityPanelController::*handler)(const VLNotification &))
{
    m_observers.append(VLNotificationCenter::defaultCenter().addObserver(
        name, nullptr, [this, handler](const VLNotification &notification) { (this->*handler)(notification); }));
}

void VLActivityPanelController::showPanel()
{
    m_panelShownManually = true;
    // A sharing job may have left this attribute on, and with it show() would not activate the
    // window.
    m_window->setAttribute(Qt::WA_ShowWithoutActivating, false);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool VLActivityPanelController::eventFilter(QObject *watched, QEvent *event)
{
    // Hiding the window sends no close event, so only a real close ends the manual state here. The
    // event is passed on, and the close proceeds.
    if (watched == m_window && event->type() == QEvent::Close) {
        m_panelShownManually = false;
        saveFrame();
    }
    return QObject::eventFilter(watched, event);
}

void VLActivityPanelController::saveFrame() const
{
    VLUserDefaults::standardUserDefaults().setObject(m_window->saveGeometry(), FrameAutosaveName);
}

void VLActivityPanelController::orderOutWhenEmpty()
{
    // Rows still present, a window the user opened, or one already hidden: each leaves everything
    // as it is.
    if (!m_activityView->itemViews().isEmpty() || m_panelShownManually || !m_window->isVisible())
        return;
    saveFrame();
    m_window->hide();
}

void VLActivityPanelController::publishManagerDidAddJob(const VLNotification &notification)
{
    if (auto job = activityJobOfNotification<VLPublishJob>(notification))
        m_activityView->addJob(job);
}

void VLActivityPanelController::publishManagerDidRemoveJob(const VLNotification &notification)
{
    // Takes the row only; among the publish handlers it is publishJobDidEnd() that may hide the
    // window.
    m_activityView->removeJob(notification.object);
}

void VLActivityPanelController::publishJobDidEnd(const VLNotification &notification)
{
    // The manager's removal may have taken the row already. removeJob() ignores an address it does
    // not know, and the window check still runs.
    m_activityView->removeJob(notification.object);
    orderOutWhenEmpty();
}

void VLActivityPanelController::weblogManagerDidAddJob(const VLNotification &notification)
{
    if (auto job = activityJobOfNotification<VLWeblogJob>(notification))
        m_activityView->addJob(job);
}

void VLActivityPanelController::weblogManagerDidRemoveJob(const VLNotification &notification)
{
    // A failed job keeps its row, with its error, until the user acts on it.
    const auto *job = notification.objectAs<VLWeblogJob>();
    if (!job || job->isError())
        return;
    m_activityView->removeJob(notification.object);
    orderOutWhenEmpty();
}

void VLActivityPanelController::sharingManagerDidAddJob(const VLNotification &notification)
{
    auto job = activityJobOfNotification<VLSharingJob>(notification);
    // Stopping at a job that has a row also keeps a repeated notification from reopening a window
    // the user has closed.
    if (!job || m_activityView->hasJob(job.get()))
        return;
    m_activityView->addJob(job);
    if (m_window->isVisible())
        return;
    // Must be set before show(), which is when it takes effect; otherwise the window would take
    // the focus from where the user is typing.
    m_window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    m_window->show();
    m_window->raise();
}

void VLActivityPanelController::sharingManagerDidRemoveJob(const VLNotification &notification)
{
    // Unlike a weblog job's row, this one goes whether or not the job failed.
    m_activityView->removeJob(notification.object);
    orderOutWhenEmpty();
}
