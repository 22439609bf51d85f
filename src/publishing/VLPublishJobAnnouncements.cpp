// The announcement stage of a publish: after the last upload the feed's newly published items are
// announced on Twitter, newest first, one update after the other. A failure ends the stage and never the
// job: completion follows in every case. Runs on the main thread, like every stage after the start.

#include "VLPublishJob.h"

#include "VLPublishJobNotifications.h"
#include "VLPublishLogController.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "platform/VLLog.h"
#include "weblogs/VLFeedItemSharing.h"
#include "weblogs/VLTwitterConnection.h"
#include "weblogs/VLTwitterSettings.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// Null settings count as switched off. Both the selection of items and the query before the stage
// go through this test, so they can't disagree.
bool sharingSettingsSendUpdates(const std::shared_ptr<VLTwitterSettings> &settings)
{
    return settings && settings->sendUpdates() && settings->canSendUpdates();
}

} // namespace

// Only an item without an earlier publish date qualifies, so a changed item that went out before
// is not announced again. markPublished stamps that date in finishPublishJob, after this stage;
// stamping earlier would leave nothing to announce.
bool VLPublishJob::shouldAnnounceItem(VLFeedItem &item)
{
    return item.itemAttributes() && !item.itemAttributes()->lastPublished().isValid() &&
           shouldPostItemToWeblog(item);
}

// Applies the same two tests as startSendingAnnouncements but changes nothing, so it can be asked
// at any time before the stage.
bool VLPublishJob::needsToSendAnnouncements() const
{
    if (!sharingSettingsSendUpdates(m_feed->feedAttributes()->twitterSettings()))
        return false;
    const QList<std::shared_ptr<VLFeedItem>> items = m_feed->items();
    return std::any_of(items.cbegin(), items.cend(), [](const auto &item) { return shouldAnnounceItem(*item); });
}

// The index of the current item equals the number of updates finished before it: with three items
// and the second under way the result is 1. An item missing from the list gives -1, which is
// raised to 0.
qsizetype VLPublishJob::numberOfItemsAnnounced() const
{
    return m_currentAnnouncementItem ? std::max<qsizetype>(m_itemsToAnnounce.indexOf(m_currentAnnouncementItem), 0)
                                     : 0;
}

bool VLPublishJob::isCurrentTwitterConnection(const VLSharingConnection &connection) const
{
    return m_twitterConnection.get() == &connection;
}

// Ends in one of three ways: cancelled, straight on to completion when nothing qualifies, or with
// the first update sent and the rest driven by the connection's callbacks.
void VLPublishJob::startSendingAnnouncements()
{
    if (hasEnded())
        return;
    if (isCancelled()) {
        endCancelled();
        return;
    }
    dropConnection();
    const std::shared_ptr<VLTwitterSettings> settings = m_feed->feedAttributes()->twitterSettings();
    // Emptied even when updates are switched off, so that the test below sees no items of an
    // earlier selection.
    m_itemsToAnnounce.clear();
    if (sharingSettingsSendUpdates(settings)) {
        for (const std::shared_ptr<VLFeedItem> &item : m_feed->items()) {
            if (shouldAnnounceItem(*item))
                m_itemsToAnnounce.append(item);
        }
    }
    if (m_itemsToAnnounce.isEmpty()) {
        finishSendingAnnouncements();
        return;
    }
    m_status = VLPublishJobStatusSendingAnnouncements;
    // The job is its own delegate through shared_from_this, so it must already be owned by a
    // shared_ptr here.
    m_twitterConnection = VLTwitterConnection::connectionWithDelegate(
        std::static_pointer_cast<VLSharingConnectionDelegate>(shared_from_this()), settings);
    postNotification(VLPublishJobWillStartSendingAnnouncementsNotification,
                     {{VLPublishJobAnnouncementsServiceName, settings->localizedServiceName()},
                      {VLPublishJobNumberOfAnnouncements, quint64(m_itemsToAnnounce.size())}});
    // Observers of the notification above may have cancelled the job; sendAnnouncementForItem
    // tests for that again before it sends.
    sendAnnouncementForItem(m_itemsToAnnounce.first());
}

void VLPublishJob::sendAnnouncementForItem(const std::shared_ptr<VLFeedItem> &item)
{
    if (hasEnded() || isCancelled())
        return;
    // Set before the request, because sharingConnectionDidEnd finds the next item from this one's
    // position.
    m_currentAnnouncementItem = item;
    // No answer within the limit ends the stage, so that publishing never waits for ever.
    m_announcementTimer = std::make_unique<QTimer>();
    m_announcementTimer->setSingleShot(true);
    QObject::connect(m_announcementTimer.get(), &QTimer::timeout, [this] {
        announcementDidFail(QStringLiteral("Error posting to %1: %2"), *m_twitterConnection->settings(),
                            QCoreApplication::translate("VLPublishJob", "No answer in time."));
    });
    // The limit counts for one item, not for the stage: the next item's call replaces the timer
    // and so drops this one.
    m_announcementTimer->start(AnnouncementTimeLimitMilliseconds);
    VLError error;
    if (!m_twitterConnection->shareText(item->title(), VLFeedItemSharing::linkForSharing(*item),
                                        VLFeedItemSharing::defaultThumbnailForSharing(*item), &error))
        announcementDidFail(QStringLiteral("Error sending announcement to %1: %2"),
                            *m_twitterConnection->settings(), error.localizedDescription());
}

// The format takes the service name as %1 and the reason as %2. Both are filled in one pass, so a
// %1 inside the reason stays as it is. Observers hear of the failure before the job's end
// notification.
void VLPublishJob::announcementDidFail(const QString &lineFormat, const VLFeedSharingSettings &settings,
                                       const QString &reason)
{
    // Also in the publish log and on the desktop: the items are stamped published and will not be announced
    // again.
    const QString line = lineFormat.arg(settings.serviceName(), reason);
    VLLog::write(line);
    VLPublishLogController::sharedLogController().writeLineToLog(line);
    postNotification(VLPublishJobDidFailToSendAnnouncementNotification,
                     {{VLPublishJobAnnouncementsServiceName, settings.localizedServiceName()},
                      {VLPublishJobError, reason}});
    finishSendingAnnouncements();
}

// Reached from the last answer, a failure, the time limit or an empty list. The flag lets only the
// first of them go on to finishPublishJob, and the connection's callbacks test it to ignore late
// answers.
void VLPublishJob::finishSendingAnnouncements()
{
    if (m_announcementStageEnded)
        return;
    m_announcementStageEnded = true;
    m_announcementTimer.reset();
    finishPublishJob();
}

void VLPublishJob::sharingConnectionDidEnd(VLSharingConnection &connection)
{
    if (hasEnded() || m_announcementStageEnded || !isCurrentTwitterConnection(connection))
        return;
    postNotification(VLPublishJobDidSendAnnouncementNotification);
    // With three items, an answer for position 1 sends position 2; after that, 2 + 1 is no longer
    // below 3 and the stage finishes.
    const qsizetype position = m_itemsToAnnounce.indexOf(m_currentAnnouncementItem);
    if (position < 0) {
        VLLog::log("Error when sending announcements: current announcement item not found");
        finishSendingAnnouncements();
    } else if (position + 1 < m_itemsToAnnounce.size()) {
        sendAnnouncementForItem(m_itemsToAnnounce.at(position + 1));
    } else {
        finishSendingAnnouncements();
    }
}

void VLPublishJob::sharingConnectionDidEncounterAuthorizationError(VLSharingConnection &connection,
                                                                   const VLError &error)
{
    sharingConnectionDidEncounterError(connection, error);
}

void VLPublishJob::sharingConnectionDidEncounterError(VLSharingConnection &connection, const VLError &error)
{
    if (hasEnded() || m_announcementStageEnded || !isCurrentTwitterConnection(connection))
        return;
    announcementDidFail(QStringLiteral("Error posting to %1: %2"), *connection.settings(),
                        error.isNull() ? QStringLiteral("(null)") : error.toString());
}
