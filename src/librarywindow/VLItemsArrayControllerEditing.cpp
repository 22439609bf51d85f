/*
 * Opens editors for new and selected items and keeps the selection steady when an editor saves.
 * Editors come from the shared VLItemEditManager, whose answer is tested for null before a window
 * is shown. A save replaces an item object by its edited copy, so itemEditorWillSave() prepares
 * the selection in m_savedSelectedItems and itemEditorDidSave() applies it once the list has been
 * read again; the two have to run in that order.
 */
#include "VLItemsArrayController.h"

#include "editing/ui/VLPreviewView.h"
#include "editors/VLItemCategoriesController.h"
#include "editors/VLItemEditController.h"
#include "editors/VLItemEditManager.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "platform/VLAlert.h"

#include <QModelIndex>

namespace {

// Above this many items, Edit asks before opening a window for each.
constexpr qsizetype ItemsEditedWithoutAsking = 9;

} // namespace

void VLItemsArrayController::add()
{
    if (!m_selectedFeed)
        return;
    // The new item enters the feed when its editor saves it.
    const std::shared_ptr<VLFeedItem> item = VLFeedItem::initWithFeed(m_selectedFeed);
    // Done before the editor is asked for, so that the editor starts from the completed item.
    item->addSeasonAndEpisodeIfNecessary();
    if (VLItemEditController *editor = VLItemEditManager::sharedManager().editorForItem(item))
        editor->showWindow();
}

void VLItemsArrayController::editSelectedItems()
{
    // A copy, so that the items opened are the ones counted in the question even if the selection
    // changes while the alert is up.
    const QList<std::shared_ptr<VLFeedItem>> items = m_selectedObjects;
    if (items.isEmpty())
        return;
    // Nine items open at once; ten bring up the question.
    if (items.size() > ItemsEditedWithoutAsking) {
        const VLAlert alert{tr("Are you sure you want to edit these %1 items?").arg(items.size()),
                            tr("Each item will be opened for editing in its own window."),
                            {tr("Edit"), tr("Cancel")}};
        // The answer is the button's position in the list above: 0 is Edit, and anything else
        // opens nothing.
        if (alert.runModal() != 0)
            return;
    }
    VLItemEditManager &manager = VLItemEditManager::sharedManager();
    for (const std::shared_ptr<VLFeedItem> &item : items) {
        if (VLItemEditController *editor = manager.editorForItem(item))
            editor->showWindow();
    }
}

void VLItemsArrayController::rowDoubleClicked(const QModelIndex &index)
{
    // An invalid index means the click hit no row. The index serves for nothing else: the editors
    // opened are those of the whole selection.
    if (index.isValid())
        editSelectedItems();
}

void VLItemsArrayController::tableViewEnterKeyPressed()
{
    editSelectedItems();
}

void VLItemsArrayController::showItemCategories()
{
    if (!m_selectedFeed)
        return;
    if (VLItemCategoriesController *categories = VLItemEditManager::sharedManager().categoryEditorForFeed(m_selectedFeed)) {
        // show() does nothing for a window already visible, so raise() and activateWindow() bring
        // an open one to the front.
        categories->show();
        categories->raise();
        categories->activateWindow();
    }
}

void VLItemsArrayController::itemEditorWillSave(const VLNotification &notification)
{
    const auto original = notification.userInfo.value(QStringLiteral("originalItem")).value<std::shared_ptr<VLFeedItem>>();
    const auto edited = notification.userInfo.value(QStringLiteral("item")).value<std::shared_ptr<VLFeedItem>>();
    if (!m_itemsTable || !original || !edited || original->feed() != m_selectedFeed)
        return;
    // The saved copy takes the original's place in the feed: it takes its place in the selection too.
    m_savedSelectedItems = m_selectedObjects;
    // Replaced in place, so the order of selection survives: with A, B, C selected, saving B
    // leaves A, the edited B, C. If the original was not selected, the list stays as it was.
    for (std::shared_ptr<VLFeedItem> &item : m_savedSelectedItems) {
        if (item == original)
            item = edited;
    }
}

void VLItemsArrayController::itemEditorDidSave(const VLNotification &notification)
{
    const auto saved = notification.userInfo.value(QStringLiteral("item")).value<std::shared_ptr<VLFeedItem>>();
    if (!m_itemsTable || !saved || !m_selectedFeed || saved->feed() != m_selectedFeed)
        return;
    // Emptied as it is taken, so a saved selection is applied once. It is read before the reload,
    // and set after it, when the list holds the edited copy.
    const QList<std::shared_ptr<VLFeedItem>> selection = std::exchange(m_savedSelectedItems, {});
    reloadContent();
    setSelectedObjects(selection);
    if (m_selectedObjects.size() == 1 && m_previewView)
        m_previewView->setItem(m_selectedObjects.first());
}
