#pragma once

#include "feedxml/VLFeedXMLFileManager.h"
#include "model/VLLibraryManager.h"

#include <QString>

#include <memory>
#include <optional>

class VLFeed;
class VLFeedItem;
class VLUndoManager;

// One command's changes to a feed's items: one undo step under the command's name and one write of the
// feed file at the end, however many items change (each change alone would rewrite the whole file). The
// library's location is worked out once for all the records the command writes or removes.
class VLItemsFeedBatch
{
public:
    explicit VLItemsFeedBatch(VLFeed &feed);
    VLItemsFeedBatch(const VLItemsFeedBatch &) = delete;
    VLItemsFeedBatch &operator=(const VLItemsFeedBatch &) = delete;
    ~VLItemsFeedBatch();

    // Writes the feed once and names the undo step (an empty name leaves the name as it is).
    void finish(const QString &actionName);

    // A copy of the item that stands for a new one: a new record identifier, edited now and never
    // published, and a fresh GUID when the item has one. All of it is set before the copy joins a feed,
    // so that its record is encoded and written once, when it is inserted.
    static std::shared_ptr<VLFeedItem> freshCopy(const VLFeedItem &item);

private:
    VLLibraryManager::LocationScope m_locationScope;
    VLFeed &m_feed;
    VLUndoManager *m_undoManager;
    std::optional<VLFeedXMLFileManager::SaveSuspension> m_suspension;
};
