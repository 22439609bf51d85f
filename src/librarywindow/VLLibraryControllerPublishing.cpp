/*
 * Checks and publishes the selected feed, shows a job's progress and reacts when a job ends or
 * fails. publish() and validate() both go through validateFeed(), which puts up the alert for an
 * invalid feed itself. Job notifications reach the window through the observers added in
 * observePublishJobs(). A job's end refreshes the view buttons and may lead to an offer to submit
 * or subscribe, while an error leads to a retry alert for the selected feed and to the activity
 * panel for another one.
 */
#include "VLLibraryController.h"

#include "VLLibraryPublishAlerts.h"
#include "VLLibraryToolbarController.h"
#include "VLPublishButton.h"
#include "VLSidebarController.h"

#include "controls/VLFeedErrorPanel.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "platform/VLCurrentEvent.h"
#include "platform/VLLog.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"
#include "publishing/VLPublishManager.h"
#include "publishing/ui/VLActivityPanelController.h"
#include "publishing/ui/VLPublishPanel.h"
#include "publishing/ui/VLPublishProgressController.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>

// Made on the first call and then reused, as are the two below; code that must not create one
// tests the member instead.
VLPublishPanel &VLLibraryController::publishPanel()
{
    if (!m_publishPanel)
        m_publishPanel = new VLPublishPanel(this);
    return *m_publishPanel;
}

VLPublishProgressController &VLLibraryController::publishProgressController()
{
    if (!m_publishProgressController)
        m_publishProgressController = new VLPublishProgressController(this);
    return *m_publishProgressController;
}

VLFeedErrorPanel &VLLibraryController::errorPanel()
{
    if (!m_errorPanel)
        m_errorPanel = new VLFeedErrorPanel(this);
    return *m_errorPanel;
}

// True only if a feed is selected, its edits were committed and it validates. After a failed
// validation the alert is already up when this returns false, so callers just stop.
bool VLLibraryController::validateFeed()
{
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    // The commit comes before validate(), so that edits still open in an editor are part of what
    // is checked.
    if (!feed || !commitFeedEditing())
        return false;
    if (feed->validate())
        return true;
    VLLibraryPublishAlerts::invalidFeedAlert().beginSheetModalForWindow(this, [this](const VLAlert::Response &r) {
        // The errors of the feed selected when the button is clicked, which may have changed meanwhile.
        if (r.button == 0) {
            if (const std::shared_ptr<VLFeed> selected = m_sidebarController->selectedFeed())
                errorPanel().showPanelForFeed(selected);
        }
    });
    return false;
}

void VLLibraryController::publish()
{
    if (!validateFeed())
        return;
    publishPanel().showSheetForFeed(m_sidebarController->selectedFeed(), this, nullptr);
}

void VLLibraryController::validate()
{
    if (validateFeed())
        VLLibraryPublishAlerts::validFeedAlert().beginSheetModalForWindow(this, [](const VLAlert::Response &) {});
}

// With no selected feed, or no job for it, this returns before the progress controller is even
// created.
void VLLibraryController::showPublishProgress()
{
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    const std::shared_ptr<VLPublishJob> job = feed ? VLPublishManager::sharedManager().publishJobForFeed(feed) : nullptr;
    if (!job)
        return;
    VLPublishProgressController &controller = publishProgressController();
    controller.setJob(job);
    // A job in a stage the popover does not show has closed it already.
    if (controller.job() == job && job->status() <= VLPublishJob::VLPublishJobStatusSendingPings)
        controller.showRelativeToButton(m_toolbarController->publishButton());
}

// The address goes on the clipboard before the alert opens, so it is there whichever button is
// clicked; button 0 only adds the opening of the web page.
void VLLibraryController::submitToiTunes()
{
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    if (!feed || !feed->feedAttributes())
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(feed->feedAttributes()->sourceURL().toString());
    VLLibraryPublishAlerts::openPodcastsConnectAlert().beginSheetModalForWindow(this, [](const VLAlert::Response &r) {
        if (r.button == 0)
            QDesktopServices::openUrl(VLLibraryPublishAlerts::podcastsConnectURL());
    });
}

void VLLibraryController::showErrorAlertForPublishJob(const std::shared_ptr<VLPublishJob> &job)
{
    // The callback holds a shared pointer, which keeps the job alive for a retry however long the
    // sheet stays open.
    VLLibraryPublishAlerts::errorAlertForPublishJob(*job).beginSheetModalForWindow(
        this, [job](const VLAlert::Response &r) {
            if (r.button == 0)
                VLPublishManager::sharedManager().retryJob(job);
        });
}

void VLLibraryController::observePublishJobs()
{
    // Publish tells an Alt-click from Alt with a key by the event that sent it.
    VLCurrentEvent::follow();
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    // The tokens join m_observers, so stopObservingNotifications() removes these observers with
    // the others. The signal connection below is no token and stays.
    m_observers.append(center.addObserver(VLPublishJobDidEndNotification, nullptr,
                                          [this](const VLNotification &n) { publishJobDidEnd(n); }));
    m_observers.append(center.addObserver(VLPublishJobDidEncounterErrorNotification, nullptr,
                                          [this](const VLNotification &n) { publishJobDidEncounterError(n); }));
    // The popover shows the selected feed's job only.
    connect(m_sidebarController, &VLSidebarController::selectedFeedDidChange, this, [this] {
        // Tests the member rather than calling publishProgressController(), so that a change of
        // selection does not create the controller just to clear it.
        if (m_publishProgressController)
            m_publishProgressController->setJob(nullptr);
    });
}

void VLLibraryController::publishJobDidEnd(const VLNotification &notification)
{
    const VLPublishJob *job = notification.objectAs<VLPublishJob>();
    // A job that belongs to a scheduled job ends without any refresh or offer here.
    if (!job || VLPublishManager::sharedManager().scheduledJobForPublishJob(job))
        return;
    // Comes before the check of the feed, so the buttons are refreshed even if the job no longer
    // has one.
    updateViewButtons();
    const std::shared_ptr<VLFeed> feed = job->feed();
    if (!feed)
        return;
    if (const std::optional<VLAlert> offer = VLLibraryPublishAlerts::endOfferForFeed(*feed, notification.userInfo))
        offerSubmissionOrSubscription(feed, *offer);
}

void VLLibraryController::offerSubmissionOrSubscription(const std::shared_ptr<VLFeed> &feed, const VLAlert &offer)
{
    offer.beginSheetModalForWindow(this, [this, feed](const VLAlert::Response &r) {
        // The attributes are tested at the click, not when the sheet opens, because the feed can
        // change in between.
        if (r.button != 0 || !feed->feedAttributes())
            return;
        const QUrl sourceURL = feed->feedAttributes()->sourceURL();
        // Button 0 means two things: without the iTunes extension it subscribes by opening the
        // feed's address, with it a second alert about submitting follows.
        if (!feed->useiTunesExtension()) {
            // The address comes with the library, which may have been synced from elsewhere: only web and
            // feed addresses go to the desktop.
            if (VLLibraryController::isSubscribableAddress(sourceURL))
                QDesktopServices::openUrl(sourceURL);
            else
                VLLog::log("Not subscribing to the feed address %@: not a web or feed address", sourceURL.toString());
            return;
        }
        // The second sheet carries its own copy of the address, so later edits to the feed do not
        // alter what is copied. Unlike in submitToiTunes(), the clipboard is left alone until
        // button 0 is clicked.
        VLLibraryPublishAlerts::submitToPodcastsAlert().beginSheetModalForWindow(
            this, [sourceURL](const VLAlert::Response &answer) {
                if (answer.button != 0)
                    return;
                QClipboard *clipboard = QGuiApplication::clipboard();
                clipboard->clear();
                clipboard->setText(sourceURL.toString());
                QDesktopServices::openUrl(VLLibraryPublishAlerts::podcastsConnectURL());
            });
    });
}

void VLLibraryController::publishJobDidEncounterError(const VLNotification &notification)
{
    auto *job = notification.objectAs<VLPublishJob>();
    if (!job)
        return;
    // A job without a feed gives null here, which never matches a selected feed, so it takes the
    // path to the activity panel.
    if (isSelectedFeed(job->feed().get())) {
        // The notification carries a plain pointer; the alert's callback needs an owning one,
        // which shared_from_this() can give only while a shared pointer already owns the job.
        showErrorAlertForPublishJob(job->shared_from_this());
        return;
    }
    // A job of a feed not in view: ask for the user's attention and show the job's row with its error.
    QApplication::alert(this);
    VLActivityPanelController::sharedActivityController().showPanel();
}
