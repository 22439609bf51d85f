/*
 * Tells whether an item's encoded form and check may be kept, and sums its categories' change
 * counts for comparison later.
 */
#include "VLFeedItemKept.h"

#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLCategory.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"

bool VLFeedItemKept::canKeep(const VLFeedItem &item)
{
    // An item without a record passes this half of the test.
    const VLFeedItemAttributes *record = item.itemAttributes().get();
    return !(record && (record->mediaThumbnailUpload() || record->iTunesImageUpload())) &&
           !item.iTunesAttributes()->imageUpload();
}

quint64 VLFeedItemKept::changesOfCategories(const QList<std::shared_ptr<VLCategory>> &categories)
{
    // An empty list gives 0.
    quint64 changes = 0;
    for (const std::shared_ptr<VLCategory> &category : categories)
        changes += category->changeCount();
    return changes;
}
