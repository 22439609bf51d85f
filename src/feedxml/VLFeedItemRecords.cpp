#include "model/VLFeed.h"

#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "platform/VLLog.h"

#include <QHash>

void VLFeed::gatherItemAttributes()
{
    QList<std::shared_ptr<VLFeedItemAttributes>> records;
    records.reserve(m_items.size());
    for (const std::shared_ptr<VLFeedItem> &item : m_items)
        records.append(item->itemAttributes());
    m_feedAttributes->setItemAttributes(std::move(records));
}

void VLFeed::distributeItemAttributes()
{
    // Until the items are read there is nothing to hand the records to: they wait in the list, and none
    // counts as unclaimed (the library folder is read long before the feed is loaded).
    if (!m_isLoaded)
        return;

    // For every GUID the first item that has it, and for every item the next one with the same GUID, so
    // that items sharing a GUID are each given a record of their own, in order, and keep it over reloads.
    QHash<QString, qsizetype> nextItemWithGUID;
    nextItemWithGUID.reserve(m_items.size());
    QList<qsizetype> nextItemWithSameGUID(m_items.size(), -1);
    for (qsizetype index = m_items.size() - 1; index >= 0; --index) {
        const QString &guid = m_items.at(index)->guid();
        if (guid.isEmpty())
            continue;
        const auto later = nextItemWithGUID.find(guid);
        if (later == nextItemWithGUID.end()) {
            nextItemWithGUID.insert(guid, index);
        } else {
            nextItemWithSameGUID[index] = *later;
            *later = index;
        }
    }

    // A copy (implicitly shared): observers of the items' new records may change the list meanwhile.
    const QList<std::shared_ptr<VLFeedItemAttributes>> records = m_feedAttributes->itemAttributes();
    QList<std::shared_ptr<VLFeedItemAttributes>> unclaimed;
    for (const std::shared_ptr<VLFeedItemAttributes> &record : records) {
        const auto found = nextItemWithGUID.find(record->itemGUID());
        if (found == nextItemWithGUID.end() || *found < 0) {
            unclaimed.append(record);
            continue;
        }
        const qsizetype index = *found;
        *found = nextItemWithSameGUID.at(index);
        m_items.at(index)->setItemAttributes(record);
    }
    // The list holds the records of the items again: unclaimed ones are not written back by the next save
    // of the library folder, and items that got none keep the one they were read with.
    gatherItemAttributes();
    for (const std::shared_ptr<VLFeedItemAttributes> &record : unclaimed)
        VLLibraryManager::sharedManager().removeObjectFileFromLibrary(record.get(),
                                                                      record->fileURLInFeed(*this));
}
