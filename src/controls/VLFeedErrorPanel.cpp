/*
 * Keeps the panel's rows in step with one feed through notification centre tokens. Setting a feed
 * gives back the previous feed's tokens and registers two new ones bound to the new feed: a
 * validation recomputes the rows, a removal from the library lets the feed go. The observer for a
 * closing library has its own token and lives as long as the panel, whichever feed is set.
 */
#include "VLFeedErrorPanel.h"

#include "controls/VLErrorLists.h"
#include "model/VLFeed.h"
#include "model/VLLibraryManager.h"

VLFeedErrorPanel::VLFeedErrorPanel(QWidget *parent) : VLErrorPanel(parent)
{
    setWindowTitle(tr("Feed Errors"));
    m_libraryCloseObserver = VLNotificationCenter::defaultCenter().addObserver(
        VLLibraryManagerWillCloseLibraryNotification, nullptr,
        [this](const VLNotification &) { forgetFeed(); });
}

VLFeedErrorPanel::~VLFeedErrorPanel()
{
    // The callbacks capture this, so their tokens are given back before the panel is gone.
    stopObservingFeed();
    VLNotificationCenter::defaultCenter().removeObserver(m_libraryCloseObserver);
}

void VLFeedErrorPanel::setFeed(const std::shared_ptr<VLFeed> &feed)
{
    // Comes first even when the same feed is set again, so that no callback is registered twice.
    stopObservingFeed();
    m_feed = feed;
    if (!m_feed)
        return;
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    m_feedObservers.append(center.addObserver(VLFeedDidCheckValidationNotification, m_feed.get(),
                                              [this](const VLNotification &) { refreshErrors(); }));
    m_feedObservers.append(center.addObserver(VLLibraryManagerDidRemoveFeedNotification, m_feed.get(),
                                              [this](const VLNotification &) { forgetFeed(); }));
}

void VLFeedErrorPanel::showPanelForFeed(const std::shared_ptr<VLFeed> &feed)
{
    setFeed(feed);
    showPanel();
}

void VLFeedErrorPanel::refreshErrors()
{
    setErrors(m_feed ? VLErrorLists::errorsOfFeed(*m_feed) : QList<VLError>());
}

void VLFeedErrorPanel::stopObservingFeed()
{
    for (const VLNotificationCenter::Token token : std::as_const(m_feedObservers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
    m_feedObservers.clear();
}

void VLFeedErrorPanel::forgetFeed()
{
    closePanel();
    setFeed(nullptr);
    setErrors({});
}
