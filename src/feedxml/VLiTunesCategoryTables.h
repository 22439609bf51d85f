#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class VLiTunesCategory;

// The known podcast categories, read once from the resource "iTunesCategories" into tables keyed by
// top-level text (a later entry with the same text wins), and the renames of retired categories from the
// resource "iTunesCategoriesUpgrade". Lookups are hash lookups, so reading a feed with many category
// elements never walks the known list. Filled on first use, read-only afterwards; main thread only.
class VLiTunesCategoryTables
{
public:
    static const VLiTunesCategoryTables &shared();

    // The known top-level category with exactly this text, or none.
    std::shared_ptr<VLiTunesCategory> categoryWithText(const QString &text) const;
    // The known subcategories stored under the top-level text, in resource order.
    QList<std::shared_ptr<VLiTunesCategory>> subcategoriesForText(const QString &text) const;
    // The first known subcategory with the text under the top-level text, or none.
    std::shared_ptr<VLiTunesCategory> subcategoryWithText(const QString &categoryText,
                                                          const QString &text) const;
    // The known top-level categories sorted by localised name.
    QList<std::shared_ptr<VLiTunesCategory>> sortedCategories() const;
    // The upgrade entry of a retired top-level text: optional "text" and "subcategories"; empty when none.
    QVariantMap upgradeEntryForText(const QString &text) const;

    // Sorted by localised name, case-insensitively in the user's language.
    static QList<std::shared_ptr<VLiTunesCategory>>
    sortedByLocalizedText(QList<std::shared_ptr<VLiTunesCategory>> categories);

private:
    VLiTunesCategoryTables();

    QHash<QString, std::shared_ptr<VLiTunesCategory>> m_categoriesByText;
    QHash<QString, QList<std::shared_ptr<VLiTunesCategory>>> m_subcategoriesByText;
    // Top-level text to subcategory text to the first known subcategory of that text.
    QHash<QString, QHash<QString, std::shared_ptr<VLiTunesCategory>>> m_subcategoryIndex;
    QVariantMap m_upgrades;
};
