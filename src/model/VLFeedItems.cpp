// The feed's item list. Changing it is more than a list operation: each item's record is listed in the
// feed record and has a file of its own, a future item may have a scheduled publish, and the feed file
// holds the items in list order.

#include "VLFeed.h"

#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLLibraryManager.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "publishing/VLPublishManager.h"

#include <algorithm>

namespace {

// The tables answer the first object of a key, so a later one never replaces it.
void insertIfAbsent(QHash<QString, qsizetype> &table, const QString &key, qsizetype index)
{
    if (!table.contains(key))
        table.insert(key, index);
}

void postItemsDidChange(const VLFeed *feed)
{
    VLNotificationCenter::defaultCenter().postNotification(VLFeedItemsDidChangeNotification, feed);
}

} // namespace

void VLFeed::insertObjectInItemsAtIndex(const std::shared_ptr<VLFeedItem> &item, qsizetype index)
{
    registerUndo([index](VLFeed &feed) { feed.removeObjectFromItemsAtIndex(index); }, nullptr);
    const bool appended = index == m_items.size();
    m_items.insert(index, item);
    m_itemSet.insert(item.get());
    if (appended)
        indexAppendedItem();
    else
        m_itemIndex = {};
    item->setFeed(sharedFeed());

    const std::shared_ptr<VLFeedItemAttributes> &record = item->itemAttributes();
    m_feedAttributes->mutableItemAttributes().append(record);
    // Listed first: the record is written only while its item is among the feed's items.
    VLLibraryManager::sharedManager().libraryDataDidChange(record.get());
    VLPublishManager::sharedManager().addScheduleForItem(item);
    saveFeedFile();
    postItemsDidChange(this);
    notifyItemsObservers(index);
}

void VLFeed::removeObjectFromItemsAtIndex(qsizetype index)
{
    const std::shared_ptr<VLFeedItem> item = m_items.at(index);
    registerUndo([item, index](VLFeed &feed) { feed.insertObjectInItemsAtIndex(item, index); }, nullptr);
    if (existingDraftForItem(item))
        removeDraft(item);

    // On the save queue, behind any write of the record still waiting there and ahead of the rewrite an
    // undo would queue: a quick undo then always finds the record's file written back.
    const std::shared_ptr<VLFeedItemAttributes> &record = item->itemAttributes();
    VLLibraryManager::sharedManager().removeObjectFileFromLibrary(record.get());
    m_feedAttributes->mutableItemAttributes().removeOne(record);
    VLPublishManager::sharedManager().removeScheduleForItem(item);

    // The item keeps its feed: an undo, an open editor or a pasteboard may still ask for it.
    m_items.removeAt(index);
    m_itemSet.remove(item.get());
    m_itemIndex = {};
    saveFeedFile();
    postItemsDidChange(this);
}

void VLFeed::replaceObjectInItemsAtIndex(qsizetype index, const std::shared_ptr<VLFeedItem> &item)
{
    const std::shared_ptr<VLFeedItem> replaced = m_items.at(index);
    QList<std::shared_ptr<VLFeedItemAttributes>> &records = m_feedAttributes->mutableItemAttributes();
    const qsizetype recordIndex = records.indexOf(replaced->itemAttributes());
    if (recordIndex >= 0)
        records[recordIndex] = item->itemAttributes();
    else
        records.append(item->itemAttributes());

    m_items[index] = item;
    m_itemSet.remove(replaced.get());
    m_itemSet.insert(item.get());
    m_itemIndex = {};
    // An edited copy carries a copy of the replaced record with its identifier, so this write replaces the
    // record's file in place; that file is not deleted here.
    VLLibraryManager::sharedManager().libraryDataDidChange(item->itemAttributes().get());
    VLPublishManager::sharedManager().updateScheduleForItem(item, replaced);
    saveFeedFile();
    postItemsDidChange(this);
}

void VLFeed::replaceItem(const std::shared_ptr<VLFeedItem> &item, const std::shared_ptr<VLFeedItem> &newItem)
{
    qsizetype index = containsItem(item.get()) ? m_items.indexOf(item) : -1;
    if (index < 0 && !item->guid().isEmpty()) {
        const auto it = std::find_if(m_items.cbegin(), m_items.cend(),
                                     [&item](const auto &listed) { return listed->guid() == item->guid(); });
        if (it != m_items.cend())
            index = it - m_items.cbegin();
    }

    // Saving an edit is not a step of its own in the feed's undo history.
    const VLUndoRegistrationPause pause(VLLibraryManager::undoManager());
    if (index >= 0)
        replaceObjectInItemsAtIndex(index, newItem);
    else
        addItem(newItem);
}

void VLFeed::addItem(const std::shared_ptr<VLFeedItem> &item)
{
    insertObjectInItemsAtIndex(item, 0);
    adjustNumberOfItems();
}

void VLFeed::adjustNumberOfItems()
{
    if (!m_feedAttributes->limitNumberOfItems())
        return;
    const qint64 maximum = m_feedAttributes->maxNumberOfItems();
    if (maximum <= 0)
        return;
    // The oldest items are at the end.
    while (m_items.size() > maximum)
        removeObjectFromItemsAtIndex(m_items.size() - 1);
}

void VLFeed::removeItem(const std::shared_ptr<VLFeedItem> &item)
{
    if (containsItem(item.get()))
        removeObjectFromItemsAtIndex(m_items.indexOf(item));
}

void VLFeed::moveItem(const std::shared_ptr<VLFeedItem> &item, qsizetype index)
{
    if (!containsItem(item.get()))
        return;
    const qsizetype from = m_items.indexOf(item);
    registerUndo([item, from](VLFeed &feed) { feed.moveItem(item, from); }, nullptr);
    // The index counts in the list without the item.
    m_items.removeAt(from);
    m_items.insert(index, item);
    m_itemIndex = {};
    saveFeedFile();
}

void VLFeed::removeAllItems()
{
    m_items.clear();
    m_itemSet.clear();
    m_itemIndex = {};
}

void VLFeed::appendReadItem(const std::shared_ptr<VLFeedItem> &item)
{
    m_items.append(item);
    m_itemSet.insert(item.get());
    indexAppendedItem();
    notifyItemsObservers(m_items.size() - 1);
}

qint64 VLFeed::addItemsObserver(ItemsObserver observer)
{
    return m_itemsObservers.add(std::move(observer));
}

void VLFeed::removeItemsObserver(qint64 token)
{
    m_itemsObservers.remove(token);
}

void VLFeed::notifyItemsObservers(qsizetype index)
{
    m_itemsObservers.notify(index);
}

void VLFeed::buildItemIndex() const
{
    m_itemIndex.byGUID.clear();
    m_itemIndex.byGUID.reserve(m_items.size());
    for (qsizetype index = 0; index < m_items.size(); ++index)
        insertIfAbsent(m_itemIndex.byGUID, m_items.at(index)->guid(), index);
    m_itemIndex.isBuilt = true;
}

void VLFeed::indexAppendedItem() const
{
    // Only a table in use is kept up; an unbuilt one is made whole on first use.
    if (m_itemIndex.isBuilt)
        insertIfAbsent(m_itemIndex.byGUID, m_items.constLast()->guid(), m_items.size() - 1);
}

std::shared_ptr<VLFeedItem> VLFeed::itemWithGUID(const QString &guid) const
{
    if (guid.isEmpty())
        return nullptr;
    if (!m_itemIndex.isBuilt)
        buildItemIndex();
    const auto lookUp = [&]() -> std::shared_ptr<VLFeedItem> {
        const qsizetype index = m_itemIndex.byGUID.value(guid, -1);
        if (index >= 0 && index < m_items.size() && m_items.at(index)->guid() == guid)
            return m_items.at(index);
        return nullptr;
    };
    if (std::shared_ptr<VLFeedItem> item = lookUp())
        return item;
    if (m_lookupMissesTrusted && !m_itemIndex.byGUID.contains(guid))
        return nullptr;
    buildItemIndex();
    return lookUp();
}
