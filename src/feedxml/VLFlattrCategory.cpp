/*
 * Looks up Flattr categories by identifier in one shared list made from the FlattrCategories
 * resource.
 */
#include "VLFlattrCategory.h"

const QList<std::shared_ptr<const VLFlattrCategory>> &VLFlattrCategory::allCategories()
{
    // Static, so the list is built on the first call and the returned reference outlives it.
    static const QList<std::shared_ptr<const VLFlattrCategory>> categories =
        choicesOfResource<VLFlattrCategory>(QStringLiteral("FlattrCategories"));
    return categories;
}

std::shared_ptr<const VLFlattrCategory> VLFlattrCategory::categoryWithIdentifier(const QString &identifier)
{
    return choiceWithIdentifier(allCategories(), identifier);
}
