/*
 * Keeps the lists of open item editors and category windows, and hands out an existing one before
 * making another. Editors are looked up in two ways: by feed and GUID when opening an item, and by
 * object identity when asking about or closing particular items. Both kinds are taken off their
 * list first and destroyed later through deleteLater.
 */
#include "VLItemEditManager.h"

#include "VLItemCategoriesController.h"
#include "VLItemEditController.h"

#include "model/VLFeed.h"
#include "model/VLFeedItem.h"

VLItemEditManager &VLItemEditManager::sharedManager()
{
    // The registration is part of the one-time initialiser, so the model's registry is in place
    // before the first caller gets the manager.
    static VLItemEditManager *manager = [] {
        auto *made = new VLItemEditManager;
        VLItemEditorRegistry::setShared(made);
        return made;
    }();
    return *manager;
}

VLItemEditController *VLItemEditManager::editorForItem(const std::shared_ptr<VLFeedItem> &item)
{
    // The GUID match lets a draft and its feed item share an editor. An item without a GUID
    // matches nothing and gets a new editor on each call.
    if (VLItemEditController *existing = existingEditorForItem(item->feed().get(), item->guid()))
        return existing;
    auto *editor = new VLItemEditController(item, this);
    m_editors.append(editor);
    return editor;
}

VLItemEditController *VLItemEditManager::existingEditorForItem(const VLFeed *feed, const QString &guid) const
{
    // Items not yet given a GUID would otherwise all match one another.
    if (guid.isEmpty())
        return nullptr;
    for (VLItemEditController *editor : m_editors) {
        const std::shared_ptr<VLFeedItem> &original = editor->originalItem();
        if (original->guid() == guid && original->feed().get() == feed)
            return editor;
    }
    return nullptr;
}

VLItemEditor *VLItemEditManager::existingEditorForItemWithGUID(const VLFeed *feed, const QString &guid)
{
    return existingEditorForItem(feed, guid);
}

void VLItemEditManager::removeEditor(VLItemEditController *editor)
{
    // A second call for the same editor finds nothing to remove, so it is scheduled for deletion
    // only once.
    if (m_editors.removeOne(editor))
        editor->deleteLater();
}

bool VLItemEditManager::hasEditorForItem(const std::shared_ptr<VLFeedItem> &item) const
{
    // Unlike existingEditorForItem, another object with the same GUID does not count here.
    return std::any_of(m_editors.cbegin(), m_editors.cend(),
                       [&item](const VLItemEditController *editor) { return editor->originalItem() == item; });
}

bool VLItemEditManager::hasEditorForItems(const QList<std::shared_ptr<VLFeedItem>> &items) const
{
    return std::any_of(items.cbegin(), items.cend(), [this](const auto &item) { return hasEditorForItem(item); });
}

QList<std::shared_ptr<VLFeedItem>> VLItemEditManager::itemsForOpenEditingWindows() const
{
    QList<std::shared_ptr<VLFeedItem>> items;
    for (const VLItemEditController *editor : m_editors)
        items.append(editor->originalItem());
    return items;
}

void VLItemEditManager::autosaveAllEditors()
{
    // Loops over a copy, so the list may change while an editor commits.
    for (VLItemEditController *editor : QList(m_editors))
        editor->commitAndAutosave();
}

void VLItemEditManager::closeAndRemoveEditorsForItems(const QList<std::shared_ptr<VLFeedItem>> &items)
{
    // Editors leave the list while they close.
    for (VLItemEditController *editor : QList(m_editors)) {
        if (!items.contains(editor->originalItem()))
            continue;
        editor->closeWithoutSave();
        // Closing may already have removed the editor, and then this does nothing. The pointer
        // still holds because deletion waits for the event loop.
        removeEditor(editor);
    }
}

VLItemCategoriesController *VLItemEditManager::categoryEditorForFeed(const std::shared_ptr<VLFeed> &feed)
{
    for (VLItemCategoriesController *controller : m_categoryEditors) {
        // A feed is matched by object, and its first request makes the controller that later ones
        // share.
        if (controller->feed() == feed)
            return controller;
    }
    auto *controller = new VLItemCategoriesController(feed, this);
    m_categoryEditors.append(controller);
    return controller;
}

void VLItemEditManager::removeCategoryEditor(VLItemCategoriesController *controller)
{
    if (m_categoryEditors.removeOne(controller))
        controller->deleteLater();
}
