#pragma once

#include <QList>
#include <QString>

#include <memory>

class VLiTunesCategory;
class VLiTunesChannelAttributes;

// The New Feed sheet's podcast category menu: "No Category", then each directory category followed by its
// subcategories, one group after another.
namespace VLNewFeedCategoryMenu {

struct Entry
{
    QString title;
    // The category's text, or "category>subcategory"; empty for "No Category".
    QString value;
    int indentationLevel = 0;
    // A separator follows the entry.
    bool separatorAfter = false;
};

QList<Entry> entries();
// The value of the entry that shows the attributes' first category (and its first subcategory); empty for
// attributes without a category.
QString selectedValue(const VLiTunesChannelAttributes &attributes);
// The chosen categories for an entry's value: none for "No Category", else a copy of the category, with
// a copy of the subcategory when the value names one.
QList<std::shared_ptr<VLiTunesCategory>> categoriesForValue(const QString &value);

} // namespace VLNewFeedCategoryMenu
