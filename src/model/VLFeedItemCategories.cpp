// Lookups in the feed-wide vocabulary of item categories; its list operations are the channel lists'
// (VLFeedChannelLists.cpp).

#include "VLFeed.h"

#include "model/VLCategory.h"
#include "model/VLFeedItem.h"

namespace {

// Both comparisons are exact, case included, so "News" and "news" count as different names.
bool isSameCategoryName(const VLCategory &category, const QString &name, const QString &domain)
{
    return category.name() == name && category.domain() == domain;
}

// The tables answer the first category of a key, so a later one never replaces it.
template <typename Key>
void insertCategoryIfAbsent(QHash<Key, qsizetype> &table, const Key &key, qsizetype index)
{
    // QHash::insert would overwrite an entry that is already there, hence the test first.
    if (!table.contains(key))
        table.insert(key, index);
}

} // namespace

// Rebuilds both tables from scratch, mapping keys to positions in m_itemCategories. For categories
// named A, B, A the name table holds A at 0 and B at 1; if the two As differ in domain, the second
// table still tells them apart as 0 and 2. It is const so that the const lookups can refresh the
// index.
void VLFeed::buildItemCategoryIndex() const
{
    m_itemCategoryIndex.byName.clear();
    m_itemCategoryIndex.byNameAndDomain.clear();
    for (qsizetype index = 0; index < m_itemCategories.size(); ++index) {
        const VLCategory &category = *m_itemCategories.at(index);
        insertCategoryIfAbsent(m_itemCategoryIndex.byName, category.name(), index);
        insertCategoryIfAbsent(m_itemCategoryIndex.byNameAndDomain,
                               std::pair(category.name(), category.domain()), index);
    }
    m_itemCategoryIndex.isBuilt = true;
}

// Call this after the category has been appended, since it indexes the last position: with four
// categories in the list the new one gets 3. An index not built yet is left alone, as the next
// lookup builds it whole.
void VLFeed::indexAppendedItemCategory() const
{
    if (!m_itemCategoryIndex.isBuilt)
        return;
    const qsizetype index = m_itemCategories.size() - 1;
    const VLCategory &category = *m_itemCategories.at(index);
    insertCategoryIfAbsent(m_itemCategoryIndex.byName, category.name(), index);
    insertCategoryIfAbsent(m_itemCategoryIndex.byNameAndDomain, std::pair(category.name(), category.domain()),
                           index);
}

namespace {

// One lookup in a table of VLFeed::m_itemCategoryIndex: the hit when the object still has its key, else
// none and whether the table may be stale (a hit that no longer fits, or a miss that is not trusted).
template <typename Key, typename Matches>
std::shared_ptr<VLCategory> lookUpCategory(const QHash<Key, qsizetype> &table, const Key &key,
                                           const QList<std::shared_ptr<VLCategory>> &categories,
                                           const Matches &matches, bool missesTrusted, bool *mayBeStale)
{
    const auto found = table.constFind(key);
    if (found == table.cend()) {
        *mayBeStale = !missesTrusted;
        return nullptr;
    }
    // The bounds test comes first because the list may have become shorter since the table was
    // built. The object's current key is then compared, because a category can be renamed without
    // the table knowing.
    if (*found < categories.size() && matches(*categories.at(*found)))
        return categories.at(*found);
    *mayBeStale = true;
    return nullptr;
}

} // namespace

std::shared_ptr<VLCategory> VLFeed::itemCategoryWithName(const QString &name) const
{
    const auto matches = [&name](const VLCategory &category) { return category.name() == name; };
    if (!m_itemCategoryIndex.isBuilt)
        buildItemCategoryIndex();
    bool mayBeStale = false;
    std::shared_ptr<VLCategory> category = lookUpCategory(m_itemCategoryIndex.byName, name, m_itemCategories,
                                                          matches, m_lookupMissesTrusted, &mayBeStale);
    if (category || !mayBeStale)
        return category;
    // One rebuild settles a doubtful answer. The second lookup passes true for missesTrusted, so a
    // miss in the fresh table is final and null is returned.
    buildItemCategoryIndex();
    return lookUpCategory(m_itemCategoryIndex.byName, name, m_itemCategories, matches, true, &mayBeStale);
}

std::shared_ptr<VLCategory> VLFeed::itemCategoryWithName(const QString &name, const QString &domain) const
{
    const auto matches = [&](const VLCategory &category) {
        return isSameCategoryName(category, name, domain);
    };
    // The pair has the same order, name then domain, as the keys that buildItemCategoryIndex
    // inserts.
    const std::pair key(name, domain);
    if (!m_itemCategoryIndex.isBuilt)
        buildItemCategoryIndex();
    bool mayBeStale = false;
    std::shared_ptr<VLCategory> category =
        lookUpCategory(m_itemCategoryIndex.byNameAndDomain, key, m_itemCategories, matches,
                       m_lookupMissesTrusted, &mayBeStale);
    if (category || !mayBeStale)
        return category;
    buildItemCategoryIndex();
    return lookUpCategory(m_itemCategoryIndex.byNameAndDomain, key, m_itemCategories, matches, true,
                          &mayBeStale);
}

// Matches by object, not by name: contains compares the shared pointers, so an equally named
// category that is another object finds nothing. The items come back in feed order.
QList<std::shared_ptr<VLFeedItem>>
VLFeed::itemsWithCategory(const std::shared_ptr<VLCategory> &category) const
{
    QList<std::shared_ptr<VLFeedItem>> items;
    for (const std::shared_ptr<VLFeedItem> &item : m_items) {
        if (item->categories().contains(category))
            items.append(item);
    }
    return items;
}
