/*
 * Lists the podcast categories as a flat menu and converts between an entry's value and category
 * objects. The value is a path that all three functions agree on: entries writes it, selectedValue
 * builds the same string from a feed's attributes, and categoriesForValue splits it again. It is
 * made from text() and not from localizedText(), which serves only as the title.
 */
#include "VLNewFeedCategoryMenu.h"

#include "feedxml/VLiTunesCategory.h"
#include "feedxml/VLiTunesChannelAttributes.h"

#include <QCoreApplication>

namespace {

// Must not occur in a category's text, or categoriesForValue would split it in the wrong place.
const QChar PathSeparator = QLatin1Char('>');

QString pathOf(const QString &category, const QString &subcategory)
{
    return category + PathSeparator + subcategory;
}

} // namespace

namespace VLNewFeedCategoryMenu {

QList<Entry> entries()
{
    QList<Entry> menu{{QCoreApplication::translate("VLNewFeedPanel", "No Category"), {}, 0, true}};
    for (const std::shared_ptr<VLiTunesCategory> &category : VLiTunesCategory::categories()) {
        menu.append({category->localizedText(), category->text(), 0, false});
        for (const std::shared_ptr<VLiTunesCategory> &subcategory : VLiTunesCategory::subcategoriesForCategory(*category))
            menu.append({subcategory->localizedText(), pathOf(category->text(), subcategory->text()), 1, false});
        // This is the last subcategory, or the category itself when it has none.
        menu.last().separatorAfter = true;
    }
    return menu;
}

QString selectedValue(const VLiTunesChannelAttributes &attributes)
{
    if (attributes.categories().isEmpty())
        return {};
    const std::shared_ptr<VLiTunesCategory> &first = attributes.categories().first();
    if (first->subcategories().isEmpty())
        return first->text();
    return pathOf(first->text(), first->subcategories().first()->text());
}

QList<std::shared_ptr<VLiTunesCategory>> categoriesForValue(const QString &value)
{
    // An empty value gives no parts at all, which is how "No Category" becomes an empty list.
    const QStringList parts = value.split(PathSeparator, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    const std::shared_ptr<VLiTunesCategory> known = VLiTunesCategory::categoryWithText(parts.first());
    if (!known)
        return {};
    std::shared_ptr<VLiTunesCategory> category = known->copy();
    // The copy drops its subcategories so that at most the chosen one is left; the shared
    // directory entry stays unchanged.
    category->setSubcategories({});
    if (parts.size() > 1) {
        if (const std::shared_ptr<VLiTunesCategory> subcategory =
                VLiTunesCategory::subcategoryWithText(parts.last(), *category)) {
            std::shared_ptr<VLiTunesCategory> chosen = subcategory->copy();
            chosen->setParentCategory(category);
            category->setSubcategories({chosen});
        }
    }
    return {category};
}

} // namespace VLNewFeedCategoryMenu
