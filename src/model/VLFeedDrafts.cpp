// The feed's drafts: unsaved edits of items that the item editor keeps, one file each in the library
// folder's "Drafts". The editor writes those files; the list deletes a removed draft's file, and writes it
// back when an undo brings the draft back.

#include "VLFeed.h"

#include "model/VLFeedItem.h"
#include "model/VLLibraryManager.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"

#include <algorithm>

namespace {

void postDraftNotification(const QString &name, const std::shared_ptr<VLFeedItem> &draft)
{
    VLNotificationCenter::defaultCenter().postNotification(name, draft.get());
}

} // namespace

void VLFeed::insertObjectInDraftsAtIndex(const std::shared_ptr<VLFeedItem> &draft, qsizetype index)
{
    registerUndo([index](VLFeed &feed) { feed.removeObjectFromDraftsAtIndex(index); }, nullptr);
    m_drafts.insert(index, draft);
    // Undoing a removal deleted the file along with the draft; nobody else would write it again.
    const VLUndoManager *undoManager = VLLibraryManager::undoManager();
    if (undoManager && undoManager->isUndoing()) {
        // Coordinated with the feed as presenter, so the feed does not read its own write back in.
        VLError error;
        VLFileCoordinator coordinator(this);
        const bool written =
            coordinator.coordinateWritingItemAtURL(draft->draftsFileURL(), VLFileCoordinator::WritingNormally,
                                                   &error, [&draft](const QUrl &url, VLError *writeError) {
                                                       return draft->writeDraftToURL(url, writeError);
                                                   });
        if (!written)
            VLLog::log("Unable to write draft file: %@", error);
    }
    postDraftNotification(VLFeedDidAddDraftItemNotification, draft);
}

void VLFeed::removeObjectFromDraftsAtIndex(qsizetype index)
{
    const std::shared_ptr<VLFeedItem> draft = m_drafts.at(index);
    registerUndo([draft, index](VLFeed &feed) { feed.insertObjectInDraftsAtIndex(draft, index); }, nullptr);
    m_drafts.removeAt(index);
    // Coordinated with the feed as presenter, so the feed is not told of its own deletion.
    VLError error;
    if (!removeFileInLibrary(draft->draftsFileURL(), &error))
        VLLog::log("Unable to remove draft file: %@", error);
    postDraftNotification(VLFeedDidRemoveDraftItemNotification, draft);
}

void VLFeed::replaceObjectInDraftsAtIndex(qsizetype index, const std::shared_ptr<VLFeedItem> &draft)
{
    m_drafts[index] = draft;
    postDraftNotification(VLFeedItemDraftDidChangeNotification, draft);
}

void VLFeed::addDraft(const std::shared_ptr<VLFeedItem> &draft)
{
    insertObjectInDraftsAtIndex(draft, 0);
}

void VLFeed::removeDraft(const std::shared_ptr<VLFeedItem> &item)
{
    const qsizetype index = m_drafts.indexOf(existingDraftForItem(item));
    if (index >= 0)
        removeObjectFromDraftsAtIndex(index);
}

void VLFeed::replaceDraft(const std::shared_ptr<VLFeedItem> &draft)
{
    const qsizetype index = m_drafts.indexOf(existingDraftForItem(draft));
    if (index >= 0)
        replaceObjectInDraftsAtIndex(index, draft);
    else
        addDraft(draft);
}

std::shared_ptr<VLFeedItem> VLFeed::existingDraftForItem(const std::shared_ptr<VLFeedItem> &item) const
{
    if (!item)
        return nullptr;
    if (m_drafts.contains(item))
        return item;
    return item->guid().isEmpty() ? nullptr : draftWithIdentifier(item->guid());
}

bool VLFeed::containsDraftForItem(const std::shared_ptr<VLFeedItem> &item) const
{
    return existingDraftForItem(item) != nullptr;
}

std::shared_ptr<VLFeedItem> VLFeed::draftWithIdentifier(const QString &guid) const
{
    const auto it = std::find_if(m_drafts.cbegin(), m_drafts.cend(),
                                 [&guid](const auto &draft) { return draft->guid() == guid; });
    return it != m_drafts.cend() ? *it : nullptr;
}
