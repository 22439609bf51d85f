/*
 * Works out an item's publishing status by comparing its own dates with those of its feed. A draft
 * is recognised first; then, without a loaded feed and its record, the stored status is returned.
 * Otherwise the feed's action for future items selects the comparison. The result is cached in
 * m_itemStatus, and dataDidChange is called only when it differs from the cached one.
 */
#include "VLFeedItemAttributes.h"

#include "feedxml/VLXMLDateExtensions.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"

namespace {

using VLXMLDateExtensions::isAfterDate;

// The actions of the feed record's publishFutureItemsAction.
enum PublishFutureItemsAction : qint32 {
    // These numbers are compared directly with the value from the feed record, so they must stay
    // as they are.
    PublishAllItems = 0,
    HoldBackFutureItems = 1,
    ScheduleFutureItems = 2,
};

} // namespace

quint64 VLFeedItemAttributes::itemStatus()
{
    const std::shared_ptr<VLFeedItem> feedItem = item();
    // The draft answer is returned without being cached, so m_itemStatus keeps the status from
    // before.
    const std::shared_ptr<VLFeed> feed = feedItem ? feedItem->feed() : nullptr;
    if (feed && feed->containsDraftForItem(feedItem))
        return DraftStatus;
    // The dates that decide live in a feed that is not loaded (or gone): the last answer stands.
    if (!feed || !feed->isLoaded() || !feed->feedAttributes())
        return m_itemStatus;

    const VLFeedAttributes &feedAttributes = *feed->feedAttributes();
    const QDateTime &feedPublished = feedAttributes.lastPublished();
    const QDateTime &feedReloaded = feedAttributes.lastReloaded();
    const qint32 action = feedAttributes.publishFutureItemsAction();
    const QDateTime &pubDate = feedItem->pubDate();
    const QDateTime now = QDateTime::currentDateTimeUtc();

    // D: since when the feed's file on the server is what the library holds.
    const QDateTime &reference =
        !feedPublished.isValid() || isAfterDate(feedReloaded, feedPublished) ? feedReloaded : feedPublished;

    // Starting from the cached status means that an unknown action leaves it unchanged.
    quint64 status = m_itemStatus;
    // A feed neither published nor reloaded has no date to compare with.
    if (!reference.isValid()) {
        status = action == ScheduleFutureItems && isAfterDate(pubDate, now) ? ScheduledStatus
                                                                            : NeedsPublishingStatus;
    } else {
        const QDateTime &edited = m_lastEdited.isValid() ? m_lastEdited
                                  : pubDate.isValid()    ? pubDate
                                                         : m_lastPublished;
        // The later of the item's own publishing date and the feed's reload, with the reference
        // standing in when the item has none.
        QDateTime published = m_lastPublished.isValid() ? m_lastPublished : reference;
        if (isAfterDate(feedReloaded, published))
            published = feedReloaded;

        switch (action) {
        case PublishAllItems:
            status = isAfterDate(edited, reference) ? NeedsPublishingStatus : PublishedStatus;
            break;
        case HoldBackFutureItems:
            // The publication date is compared with the reference, not with the clock: with a
            // reference of 10 May and a pubDate of 12 May, the item still needs publishing on 13
            // May, until the reference reaches 12 May.
            status = isAfterDate(pubDate, reference) || isAfterDate(edited, published) ? NeedsPublishingStatus
                                                                                       : PublishedStatus;
            break;
        case ScheduleFutureItems:
            status = isAfterDate(edited, reference) || isAfterDate(pubDate, now) ? ScheduledStatus
                                                                                 : PublishedStatus;
            break;
        default:
            break;
        }
    }

    if (status != m_itemStatus) {
        m_itemStatus = status;
        dataDidChange();
    }
    return status;
}
