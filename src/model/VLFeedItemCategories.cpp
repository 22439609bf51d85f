// The feed-wide vocabulary of item categories. The categories reach the feed file only through the items
// that use them, but the list is rewritten with the file all the same, as every feed list is.

#include "VLFeed.h"

#include "model/VLCategory.h"

#include <algorithm>

void VLFeed::insertObjectInItemCategoriesAtIndex(const std::shared_ptr<VLCategory> &category, qsizetype index)
{
    registerUndo([index](VLFeed &feed) { feed.removeObjectFromItemCategoriesAtIndex(index); }, nullptr);
    m_itemCategories.insert(index, category);
    saveFeedFile();
}

void VLFeed::removeObjectFromItemCategoriesAtIndex(qsizetype index)
{
    const std::shared_ptr<VLCategory> category = m_itemCategories.at(index);
    registerUndo(
        [category, index](VLFeed &feed) { feed.insertObjectInItemCategoriesAtIndex(category, index); },
        nullptr);
    m_itemCategories.removeAt(index);
    saveFeedFile();
}

void VLFeed::addItemCategory(const std::shared_ptr<VLCategory> &category)
{
    insertObjectInItemCategoriesAtIndex(category, m_itemCategories.size());
}

std::shared_ptr<VLCategory> VLFeed::itemCategoryWithName(const QString &name) const
{
    const auto it = std::find_if(m_itemCategories.cbegin(), m_itemCategories.cend(),
                                 [&name](const auto &category) { return category->name() == name; });
    return it != m_itemCategories.cend() ? *it : nullptr;
}

void VLFeed::removeAllItemCategories()
{
    m_itemCategories.clear();
}
