/*
 * Copies a weblog's categories into a feed, then turns those the weblog knows as tags into tags on
 * the feed's items. Both steps work on the feed in memory and report whether they changed it. Undo
 * registration and feed file saves are held back around them, and a single save follows when
 * something changed.
 */
#include "VLWeblogCategoryMerge.h"

#include "VLWeblog.h"
#include "VLWeblogItemAttributes.h"

#include "feedxml/VLFeedXMLFileManager.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"
#include "platform/VLUndoManager.h"

#include <optional>

namespace {

bool mergeCategories(const VLWeblog &weblog, VLFeed &feed)
{
    bool changed = false;
    for (const QVariantMap &entry : weblog.categories()) {
        const QVariant nameValue = entry.value(QStringLiteral("categoryName"));
        // A name that is not a string is treated as missing, and its entry is skipped.
        const QString name = nameValue.typeId() == QMetaType::QString ? nameValue.toString() : QString();
        if (name.isEmpty())
            continue;
        const QVariant addressValue = entry.value(QStringLiteral("htmlUrl"));
        const QString address = addressValue.typeId() == QMetaType::QString ? addressValue.toString() : QString();
        std::shared_ptr<VLCategory> category = feed.itemCategoryWithName(name);
        const bool isNew = !category;
        if (isNew)
            category = VLCategory::categoryWithName(name, QString());
        // An entry without an address leaves an existing domain alone. A new category gets its
        // domain before it joins the feed.
        if (!address.isEmpty() && category->domain() != address) {
            category->setDomain(address);
            changed = true;
        }
        if (isNew) {
            feed.addItemCategory(category);
            changed = true;
        }
    }
    return changed;
}

bool moveTagsOutOfCategories(const VLWeblog &weblog, VLFeed &feed)
{
    bool changed = false;
    for (const QString &tag : weblog.tags()) {
        const std::shared_ptr<VLCategory> category = tag.isEmpty() ? nullptr : feed.itemCategoryWithName(tag);
        if (!category)
            continue;
        for (const std::shared_ptr<VLFeedItem> &item : feed.itemsWithCategory(category)) {
            // Items are paused through their own undo manager, in addition to the library's, which
            // the caller has paused.
            const VLUndoRegistrationPause itemPause(item->undoManager());
            item->removeCategory(category);
            if (item->weblogAttributes() && !item->weblogAttributes()->tags().contains(tag))
                item->weblogAttributes()->addTag(tag);
        }
        // Removed only after its items have let go of it.
        feed.removeItemCategory(category);
        changed = true;
    }
    return changed;
}

} // namespace

bool VLWeblogCategoryMerge::mergeWeblogIntoFeed(const VLWeblog &weblog, VLFeed &feed)
{
    bool changed;
    {
        const VLUndoRegistrationPause pause(VLLibraryManager::undoManager());
        // Ends with this block, so the save below runs after the suspension is lifted.
        std::optional<VLFeedXMLFileManager::SaveSuspension> suspension;
        if (feed.feedXMLFileManager())
            suspension.emplace(*feed.feedXMLFileManager());
        changed = mergeCategories(weblog, feed);
        // The call stands left of "||" so that it runs even when the first step already reported a
        // change. Running second also settles a name that is both category and tag: it is added as
        // a category, then taken out again as a tag.
        changed = moveTagsOutOfCategories(weblog, feed) || changed;
    }
    if (changed && feed.feedXMLFileManager()) {
        VLError error;
        // A failed save is only logged; the result still tells that the feed changed in memory.
        if (!feed.feedXMLFileManager()->saveFeed(&error))
            VLLog::log("Error saving feed after merging its weblog's categories: %@", error);
    }
    return changed;
}
