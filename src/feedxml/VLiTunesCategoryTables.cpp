/*
 * Builds lookup tables of the known podcast categories and of retired names from two property list
 * resources, then answers queries from them. The constructor fills everything in a single pass
 * when shared() is first called, and the lookups after that only read. The tables hold shared
 * pointers and hand out those same objects rather than copies, so a caller that wants to change a
 * category or attach it to a feed has to copy it first.
 */
#include "VLiTunesCategoryTables.h"

#include "feedxml/VLiTunesCategory.h"
#include "model/VLApplicationResources.h"
#include "platform/VLLog.h"

#include <QCollator>
#include <QCoreApplication>

#include <algorithm>

namespace {

const QString CategoryTextKey = QStringLiteral("text");
const QString CategorySubcategoriesKey = QStringLiteral("subcategories");

// The plain text stays the key for lookups, while the localised text serves display and sorting.
// translate() returns its source text when no translation is installed, so a category without one
// still shows its plain name.
std::shared_ptr<VLiTunesCategory> knownCategory(const QString &text)
{
    auto category = std::make_shared<VLiTunesCategory>();
    category->setText(text);
    // The names are the directory's; their translations live in the context "iTunesCategories".
    const QByteArray source = text.toUtf8();
    category->setLocalizedText(QCoreApplication::translate("iTunesCategories", source.constData()));
    return category;
}

// A resource that can't be read is logged and comes back as an invalid QVariant. Its toList() and
// toMap() are empty, so the tables end up empty and the lookups find nothing.
QVariant categoryResource(const QString &name)
{
    VLError error;
    const QVariant resource = VLApplicationResources::propertyListResource(name, &error);
    if (!resource.isValid())
        VLLog::log("Unable to read the resource %@: %@", name, error.toString());
    return resource;
}

} // namespace

const VLiTunesCategoryTables &VLiTunesCategoryTables::shared()
{
    static const VLiTunesCategoryTables tables;
    return tables;
}

VLiTunesCategoryTables::VLiTunesCategoryTables()
{
    m_categoriesByText.reserve(10);
    m_subcategoriesByText.reserve(10);
    const QVariantList entries = categoryResource(QStringLiteral("iTunesCategories")).toList();
    for (const QVariant &entry : entries) {
        const QVariantMap values = entry.toMap();
        const QString text = values.value(CategoryTextKey).toString();
        const std::shared_ptr<VLiTunesCategory> category = knownCategory(text);
        QList<std::shared_ptr<VLiTunesCategory>> subcategories;
        QHash<QString, std::shared_ptr<VLiTunesCategory>> index;
        for (const QVariant &subentry : values.value(CategorySubcategoriesKey).toList()) {
            const std::shared_ptr<VLiTunesCategory> subcategory =
                knownCategory(subentry.toMap().value(CategoryTextKey).toString());
            subcategory->setParentCategory(category);
            subcategories.append(subcategory);
            // QHash::insert() replaces an existing value, so this test is what keeps the first of
            // two subcategories with the same text. The ordered list above still receives both.
            if (!index.contains(subcategory->text()))
                index.insert(subcategory->text(), subcategory);
        }
        // All three tables are filled under the same key and each insert replaces, so a repeated
        // top-level text moves them to the later entry together.
        m_subcategoriesByText.insert(text, subcategories);
        m_subcategoryIndex.insert(text, index);
        m_categoriesByText.insert(text, category);
    }
    m_upgrades = categoryResource(QStringLiteral("iTunesCategoriesUpgrade")).toMap();
}

std::shared_ptr<VLiTunesCategory> VLiTunesCategoryTables::categoryWithText(const QString &text) const
{
    return m_categoriesByText.value(text);
}

QList<std::shared_ptr<VLiTunesCategory>>
VLiTunesCategoryTables::subcategoriesForText(const QString &text) const
{
    return m_subcategoriesByText.value(text);
}

std::shared_ptr<VLiTunesCategory> VLiTunesCategoryTables::subcategoryWithText(const QString &categoryText,
                                                                              const QString &text) const
{
    const auto found = m_subcategoryIndex.constFind(categoryText);
    // An unknown category and an unknown subcategory give the same answer: value() on the inner
    // hash returns a null pointer for a missing key.
    return found == m_subcategoryIndex.cend() ? nullptr : found->value(text);
}

QList<std::shared_ptr<VLiTunesCategory>> VLiTunesCategoryTables::sortedCategories() const
{
    // values() follows the hash's arbitrary order, so the result needs sorting before it can be
    // shown.
    return sortedByLocalizedText(m_categoriesByText.values());
}

QVariantMap VLiTunesCategoryTables::upgradeEntryForText(const QString &text) const
{
    return m_upgrades.value(text).toMap();
}

QList<std::shared_ptr<VLiTunesCategory>>
VLiTunesCategoryTables::sortedByLocalizedText(QList<std::shared_ptr<VLiTunesCategory>> categories)
{
    // The list arrives by value, so the caller's own order is untouched. Names that differ only in
    // case compare as equal, and std::sort promises no order between equals.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(
        categories.begin(), categories.end(),
        [&collator](const std::shared_ptr<VLiTunesCategory> &a, const std::shared_ptr<VLiTunesCategory> &b) {
            return collator.compare(a->localizedText(), b->localizedText()) < 0;
        });
    return categories;
}
