#pragma once

#include <QList>
#include <QString>

#include <memory>

class VLCategory;

// The entries of the item editor's categories pull-down, made afresh before every pop-up from the feed's
// item categories and the edited item's.
namespace VLItemCategoriesMenu {

struct Entry
{
    enum Kind { Title, NoCategory, Separator, Category, EditCategories };
    Kind kind = Title;
    // Plain text: a category's name as stored, never markup or a mnemonic.
    QString title;
    std::shared_ptr<VLCategory> category;
    bool checked = false;
};

// "Categories", "No Category" (checked for an item without categories), a separator, the feed's
// categories by name in plain comparison (untitled ones numbered in menu order, checked when the item has
// a category of the same name and domain), a separator when there were any, and "Edit Categories...".
QList<Entry> entries(const QList<std::shared_ptr<VLCategory>> &feedCategories,
                     const QList<std::shared_ptr<VLCategory>> &itemCategories);

// Names of the feed's categories, in the feed's order, that start with the typed text ignoring case and are
// not among the field's tokens yet, each as the text as typed followed by the rest of the name.
QStringList tokenCompletions(const QString &substring, const QList<std::shared_ptr<VLCategory>> &feedCategories,
                             const QStringList &tokenNames);

} // namespace VLItemCategoriesMenu
