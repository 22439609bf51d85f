#pragma once

#include <QVariant>

// The errors of an item's categories shown by the one warning button of its categories pop-up.
namespace VLItemCategoriesErrorDictionaryToErrorTransformer {

// From the item's "categories" errors (category identifier to that category's errors): none when no
// category has an error; for one faulty category its first error, described as a problem with one of the
// categories followed by the error's own description; for several, the first one's domain and code with the
// text for several problems. Categories are taken in the order of their identifiers, and a category
// without errors does not count, so the same errors always give the same button.
QVariant transformedValue(const QVariant &value);

} // namespace VLItemCategoriesErrorDictionaryToErrorTransformer
