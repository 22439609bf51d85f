/*
 * Turns pasted items, dropped files and links into items of a feed. Copies, RSS items and links
 * that go straight into the feed are added inside a VLItemsFeedBatch, opened before the first
 * change and finished once after the last. Files take another way: the feed's item template is
 * made to show the enclosure row, then each file gets a new item and its editor, whose enclosure
 * pane reads the file. The undo history is emptied at the end of that path.
 */
#include "VLItemDrops.h"

#include "VLItemsFeedBatch.h"

#include "editors/VLEnclosureEditController.h"
#include "editors/VLItemEditController.h"
#include "editors/VLItemEditManager.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "model/VLTemplate.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLEnclosureUpload.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

const QString EnclosureRowKey = QStringLiteral("enclosure");

// Gives null without an editor, and also when the pane is missing or of another class, so callers
// need a single check.
VLEnclosureEditController *enclosurePaneOfEditor(VLItemEditController *editor)
{
    return editor ? qobject_cast<VLEnclosureEditController *>(editor->pane(VLItemEditorMenuRules::Pane::Enclosure))
                  : nullptr;
}

// Brings the editor to the front as a side effect. The result can be null, and then nothing is
// shown.
VLItemEditController *shownEditorForItem(const std::shared_ptr<VLFeedItem> &item)
{
    VLItemEditController *editor = VLItemEditManager::sharedManager().editorForItem(item);
    if (editor)
        editor->showWindow();
    return editor;
}

} // namespace

namespace VLItemDrops {

QList<std::shared_ptr<VLFeedItem>> addCopiesOfItems(const std::shared_ptr<VLFeed> &feed,
                                                    const QList<std::shared_ptr<VLFeedItem>> &items,
                                                    const QString &actionName)
{
    QList<std::shared_ptr<VLFeedItem>> copies;
    VLItemsFeedBatch batch(*feed);
    for (const std::shared_ptr<VLFeedItem> &item : items) {
        // Each item is copied, so the source items stay as they are and may belong to another
        // feed. The returned copies keep the order of the items given.
        std::shared_ptr<VLFeedItem> copy = VLItemsFeedBatch::freshCopy(*item);
        copy->setFeed(feed);
        feed->addItem(copy);
        copies.append(copy);
    }
    batch.finish(actionName);
    return copies;
}

qsizetype importRSSItems(const std::shared_ptr<VLFeed> &feed, const QMimeData &data, const QString &actionName)
{
    VLItemsFeedBatch batch(*feed);
    // The count returned is what the feed reports for the import; the batch is finished whatever
    // that count is.
    const qsizetype added = feed->importItemsFromPasteboard(data);
    batch.finish(actionName);
    return added;
}

bool offersItems(const QMimeData &data)
{
    return data.hasFormat(VLPasteboardTypes::ItemMimeType) || data.hasFormat(VLPasteboardTypes::RSSItemsMimeType);
}

// The item type is tested first, so data that carries both types is not imported a second time as
// RSS.
void pasteItems(const std::shared_ptr<VLFeed> &feed, const QMimeData &data,
                const QList<std::shared_ptr<VLFeedItem>> &copiedItems, const QString &actionName)
{
    // The item type carries nothing: the copies are this run's, and a clipboard of an earlier run has none.
    if (data.hasFormat(VLPasteboardTypes::ItemMimeType))
        addCopiesOfItems(feed, copiedItems, actionName);
    else if (data.hasFormat(VLPasteboardTypes::RSSItemsMimeType))
        importRSSItems(feed, data, actionName);
}

void emptyUndoHistory()
{
    if (VLUndoManager *undoManager = VLLibraryManager::undoManager())
        undoManager->removeAllActions();
}

void showEnclosureInItemTemplate(const std::shared_ptr<VLFeed> &feed, QObject *editor)
{
    const std::shared_ptr<VLFeedAttributes> &record = feed->feedAttributes();
    // The feed's own template comes first, then the library's default. With neither there is
    // nothing to change, and the function ends without a notification.
    std::shared_ptr<VLTemplate> itemTemplate = record->itemTemplate();
    if (!itemTemplate) {
        if (const std::shared_ptr<VLLibrary> &library = VLLibraryManager::sharedManager().library())
            itemTemplate = library->defaultTemplate();
    }
    if (!itemTemplate)
        return;
    QVariantMap settings = itemTemplate->itemViewSettings();
    if (settings.value(EnclosureRowKey).toBool())
        return;
    // The library's templates serve other feeds too: the feed gets a copy of its own to change.
    if (itemTemplate->templateType() != VLTemplate::FeedTemplateType) {
        // The copy must be made before the setting changes, or the row would appear in the shared
        // template as well. Storing it in the feed's attributes makes later calls find the feed's
        // own template and change that one in place.
        itemTemplate = itemTemplate->copy();
        itemTemplate->setTemplateType(VLTemplate::FeedTemplateType);
        record->setItemTemplate(itemTemplate);
    }
    // settings is a separate map, so the new value reaches the template only through
    // setItemViewSettings.
    settings.insert(EnclosureRowKey, true);
    itemTemplate->setItemViewSettings(settings);
    // Posted after the settings are in place, so an observer that reads the template sees the
    // enclosure row turned on. The editor that caused the change travels along as a plain pointer.
    VLNotificationCenter::defaultCenter().postNotification(
        VLItemTemplateDidChangeNotification, itemTemplate.get(),
        {{VLEditor, QVariant::fromValue(static_cast<void *>(editor))}});
}

QList<std::shared_ptr<VLFeedItem>> openEditorsForFiles(const std::shared_ptr<VLFeed> &feed,
                                                       const QStringList &paths, QObject *editor)
{
    QList<std::shared_ptr<VLFeedItem>> items;
    if (paths.isEmpty())
        return items;
    // Done once for all files and before any editor is shown. An empty list has already returned,
    // so it changes neither the template nor the undo history.
    showEnclosureInItemTemplate(feed, editor);
    for (const QString &path : paths) {
        // A directory counts as a package: its item is created without a file address, and the
        // path goes to the pane's acceptEnclosureFileAtPath instead.
        const bool isPackage = QFileInfo(path).isDir();
        const std::shared_ptr<VLFeedItem> item = isPackage
                                                     ? VLFeedItem::feedItemWithFeed(feed)
                                                     : VLFeedItem::feedItemWithFeed(feed, QUrl::fromLocalFile(path));
        item->addSeasonAndEpisodeIfNecessary();
        items.append(item);
        // The item is in the result before this check, so a file whose editor or pane is missing
        // is still returned.
        VLEnclosureEditController *pane = enclosurePaneOfEditor(shownEditorForItem(item));
        if (!pane)
            continue;
        if (isPackage) {
            pane->acceptEnclosureFileAtPath(path);
        } else {
            const std::shared_ptr<VLEnclosureUpload> &upload = item->itemAttributes()->enclosureUpload();
            // When the item already has an upload, its local file is read, which need not be the
            // path that was dropped.
            pane->fetchEnclosureAttributesFromFileAtPath(upload ? upload->localFilename() : path);
        }
    }
    emptyUndoHistory();
    return items;
}

QList<std::shared_ptr<VLFeedItem>> addItemsForLinks(const std::shared_ptr<VLFeed> &feed,
                                                    const QList<VLPasteboardTypes::WebLink> &links)
{
    QList<std::shared_ptr<VLFeedItem>> items;
    // Taken once before the loop, so all links of one drop get the same publication date, in UTC.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const VLPasteboardTypes::WebLink &link : links) {
        const std::shared_ptr<VLFeedItem> item = VLFeedItem::initWithFeed(feed);
        item->setTitle(link.title);
        item->setLink(link.url);
        item->setPubDate(now);
        items.append(item);
    }
    if (items.isEmpty())
        return items;
    // With this preference on, the items are shown in editors and addItem is not called here.
    // Otherwise they are added to the feed in one batch with an empty action name. Both ways
    // return the new items.
    if (VLUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("VLOpenAddedLinksInEditor"))) {
        for (const std::shared_ptr<VLFeedItem> &item : std::as_const(items))
            shownEditorForItem(item);
        return items;
    }
    VLItemsFeedBatch batch(*feed);
    for (const std::shared_ptr<VLFeedItem> &item : std::as_const(items))
        feed->addItem(item);
    batch.finish(QString());
    return items;
}

} // namespace VLItemDrops
