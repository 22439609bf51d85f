/*
 * Edits an item's categories through two views, a popup menu and a token field, with the item as
 * the state they share. A popup click changes the item at once, names the undo step and refreshes
 * the field from the item. Typing goes the other way: text becomes a category object, objects that
 * are not categories are filtered out, and commitCategoriesField writes the difference to the
 * item. Categories travel inside QVariant as shared pointers and are compared by pointer, not by
 * name.
 */
#include "VLItemEditController.h"

#include "VLItemCategoriesController.h"
#include "VLItemCategoriesMenu.h"
#include "VLItemEditManager.h"

#include "controls/VLTokenField.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "platform/VLUndoManager.h"

#include <QMenu>
#include <QPushButton>

namespace {

// Menu titles are plain text: an "&" in a name is a character, not a mnemonic.
QString plainMenuTitle(const QString &title)
{
    // Qt shows "&&" as one ampersand, so "R&D" goes in as "R&&D" and appears as "R&D". The copy is
    // needed because replace() changes the string in place.
    return QString(title).replace(u'&', QStringLiteral("&&"));
}

QVariantList categoryTokens(const QList<std::shared_ptr<VLCategory>> &categories)
{
    QVariantList tokens;
    for (const std::shared_ptr<VLCategory> &category : categories)
        tokens.append(QVariant::fromValue(category));
    return tokens;
}

} // namespace

// Ticks and click handlers keep the state the item had when the menu was built, so it must be
// rebuilt after a category change before it is used again.
void VLItemEditController::rebuildCategoriesPopup()
{
    if (!m_categoriesPopup)
        return;
    QMenu *menu = m_categoriesPopup->menu();
    // clear() also deletes the actions the menu owns, and their connections go with them, so no
    // handler from an earlier build can fire.
    menu->clear();
    const std::shared_ptr<VLFeed> itemFeed = feed();
    const QList<VLItemCategoriesMenu::Entry> entries = VLItemCategoriesMenu::entries(
        itemFeed ? itemFeed->itemCategories() : QList<std::shared_ptr<VLCategory>>(), m_item->categories());
    for (const VLItemCategoriesMenu::Entry &entry : entries) {
        if (entry.kind == VLItemCategoriesMenu::Entry::Separator) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(plainMenuTitle(entry.title));
        action->setCheckable(entry.kind == VLItemCategoriesMenu::Entry::NoCategory ||
                             entry.kind == VLItemCategoriesMenu::Entry::Category);
        action->setChecked(entry.checked);
        switch (entry.kind) {
        case VLItemCategoriesMenu::Entry::Title:
            break;
        case VLItemCategoriesMenu::Entry::NoCategory:
            connect(action, &QAction::triggered, this, [this] { setNoCategory(); });
            break;
        case VLItemCategoriesMenu::Entry::Category:
            // setChecked() above does not emit triggered, so filling in the ticks never edits the
            // item. The captured shared pointer keeps the category alive as long as the connection
            // exists.
            connect(action, &QAction::triggered, this,
                    [this, category = entry.category, checked = entry.checked] { setCategory(category, checked); });
            break;
        case VLItemCategoriesMenu::Entry::EditCategories:
            connect(action, &QAction::triggered, this, [this] { showItemCategories(); });
            break;
        case VLItemCategoriesMenu::Entry::Separator:
            break;
        }
    }
}

// checked is the tick as it was before the click, so true means the category is to be taken away
// and false means it is to be added.
void VLItemEditController::setCategory(const std::shared_ptr<VLCategory> &category, bool checked)
{
    if (checked)
        m_item->removeCategory(category);
    else
        m_item->addCategory(category);
    m_undoManager->setActionName(tr("Set Category"));
    updateCategoriesField();
}

void VLItemEditController::setNoCategory()
{
    m_item->removeCategories(m_item->categories());
    m_undoManager->setActionName(tr("Set Categories to None"));
    updateCategoriesField();
}

void VLItemEditController::showItemCategories()
{
    if (!m_itemManager || !feed())
        return;
    if (VLItemCategoriesController *categories = m_itemManager->categoryEditorForFeed(feed())) {
        // show() alone does not bring an already open window to the front, hence the two calls
        // after it.
        categories->show();
        categories->raise();
        categories->activateWindow();
    }
}

QStringList VLItemEditController::tokenFieldCompletionsForSubstring(VLTokenField *tokenField,
                                                                    const QString &substring)
{
    const std::shared_ptr<VLFeed> itemFeed = feed();
    if (!itemFeed)
        return {};
    QStringList tokenNames;
    // The names come from the field rather than the item, so tokens not yet committed are
    // included.
    for (const QVariant &token : tokenField->objectValue())
        tokenNames.append(tokenFieldDisplayStringForRepresentedObject(tokenField, token));
    return VLItemCategoriesMenu::tokenCompletions(substring, itemFeed->itemCategories(), tokenNames);
}

QString VLItemEditController::tokenFieldDisplayStringForRepresentedObject(VLTokenField *, const QVariant &object)
{
    // A variant of another type yields a null pointer here, so plain text falls through to
    // toString().
    if (const auto category = object.value<std::shared_ptr<VLCategory>>())
        return category->name();
    return object.toString();
}

QVariant VLItemEditController::tokenFieldRepresentedObjectForEditingString(VLTokenField *, const QString &text)
{
    const QString name = text.trimmed();
    // Blank text gives a plain string, which tokenFieldShouldAddObjects drops because it holds no
    // category.
    if (name.isEmpty())
        return QStringLiteral("");
    const std::shared_ptr<VLFeed> itemFeed = feed();
    // The feed is searched first so that a known name gives the feed's own object. A fresh object
    // with the same name would count as a different category in commitCategoriesField.
    std::shared_ptr<VLCategory> category = itemFeed ? itemFeed->itemCategoryWithName(name) : nullptr;
    if (!category)
        category = VLCategory::categoryWithName(name, QString());
    return QVariant::fromValue(category);
}

QVariantList VLItemEditController::tokenFieldShouldAddObjects(VLTokenField *, const QVariantList &objects, int)
{
    QVariantList categories;
    for (const QVariant &object : objects) {
        if (object.value<std::shared_ptr<VLCategory>>())
            categories.append(object);
    }
    return categories;
}

void VLItemEditController::updateCategoriesField()
{
    if (m_categoriesField)
        m_categoriesField->setObjectValue(categoryTokens(m_item->categories()));
}

// Applies only the difference: with [A, B] on the item and [B, C] in the field, A is removed, C is
// added and B is left alone. The field must exist when this is called.
void VLItemEditController::commitCategoriesField()
{
    QList<std::shared_ptr<VLCategory>> categories;
    for (const QVariant &token : m_categoriesField->objectValue()) {
        if (const auto category = token.value<std::shared_ptr<VLCategory>>())
            categories.append(category);
    }
    // Returning here keeps a commit without edits from touching the item.
    if (categories == m_item->categories())
        return;
    // Both lists are worked out before the item changes, since each is measured against its
    // current categories.
    const QList<std::shared_ptr<VLCategory>> removed = [&] {
        QList<std::shared_ptr<VLCategory>> gone;
        for (const std::shared_ptr<VLCategory> &category : m_item->categories()) {
            if (!categories.contains(category))
                gone.append(category);
        }
        return gone;
    }();
    QList<std::shared_ptr<VLCategory>> added;
    for (const std::shared_ptr<VLCategory> &category : std::as_const(categories)) {
        if (!m_item->categories().contains(category))
            added.append(category);
    }
    m_item->removeCategories(removed);
    m_item->addCategories(added);
}
