#pragma once

#include <QVariant>

// The title of an item's categories window.
namespace VLItemCategoriesWindowTitleTransformer {

// "Item Categories - " and the value as text.
QVariant transformedValue(const QVariant &value);

} // namespace VLItemCategoriesWindowTitleTransformer
