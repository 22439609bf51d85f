/*
 * Answers from the items' records how many wait for publication and whether one is scheduled, with
 * no cached count to keep in step.
 */
#include "VLFeed.h"

#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"

qsizetype VLFeed::unpublishedItemCount() const
{
    // An unloaded feed's records hold statuses from an earlier session; they do not count.
    if (!isLoaded())
        return 0;
    qsizetype count = 0;
    for (const auto &item : m_items) {
        const auto &record = item->itemAttributes();
        if (!record)
            continue;
        const quint64 status = record->itemStatus();
        // A scheduled item is still unpublished, so whenever hasScheduledItems is true this count
        // is at least 1.
        if (status == VLFeedItemAttributes::NeedsPublishingStatus ||
            status == VLFeedItemAttributes::ScheduledStatus)
            ++count;
    }
    return count;
}

bool VLFeed::hasScheduledItems() const
{
    if (!isLoaded())
        return false;
    for (const auto &item : m_items) {
        const auto &record = item->itemAttributes();
        if (record && record->itemStatus() == VLFeedItemAttributes::ScheduledStatus)
            return true;
    }
    return false;
}
