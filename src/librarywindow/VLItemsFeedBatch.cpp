/*
 * Groups a command's item changes between construction and finish(): the constructor opens an undo
 * group and suspends the feed file manager's saves, and finish() lifts the suspension, saves the
 * feed and closes the group.
 */
#include "VLItemsFeedBatch.h"

#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLLibraryManager.h"
#include "model/VLStringText.h"
#include "platform/VLUndoManager.h"

VLItemsFeedBatch::VLItemsFeedBatch(VLFeed &feed) : m_feed(feed), m_undoManager(VLLibraryManager::undoManager())
{
    if (m_undoManager)
        m_undoManager->beginUndoGrouping();
    if (const std::shared_ptr<VLFeedXMLFileManager> &manager = feed.feedXMLFileManager())
        m_suspension.emplace(*manager);
}

void VLItemsFeedBatch::finish(const QString &actionName)
{
    m_suspension.reset();
    m_feed.save();
    if (m_undoManager) {
        if (!actionName.isEmpty())
            m_undoManager->setActionName(actionName);
        m_undoManager->endUndoGrouping();
        // Cleared so that the destructor does not close the group a second time.
        m_undoManager = nullptr;
    }
}

VLItemsFeedBatch::~VLItemsFeedBatch()
{
    // Without finish(), this closes the group but neither names the step nor calls save().
    m_suspension.reset();
    if (m_undoManager)
        m_undoManager->endUndoGrouping();
}

std::shared_ptr<VLFeedItem> VLItemsFeedBatch::freshCopy(const VLFeedItem &item)
{
    std::shared_ptr<VLFeedItem> copy = item.copy();
    const std::shared_ptr<VLFeedItemAttributes> &record = copy->itemAttributes();
    record->setLibraryObjectIdentifier(VLString::UUIDString());
    record->setLastEdited(QDateTime::currentDateTimeUtc());
    record->setLastPublished(QDateTime());
    // An item without a GUID stays without one.
    if (!copy->guid().isEmpty())
        copy->generateGUID();
    return copy;
}
