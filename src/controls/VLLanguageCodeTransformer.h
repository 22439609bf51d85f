#pragma once

#include <QVariant>

// A channel's language code and the language the pop-up lists.
namespace VLLanguageCodeTransformer {

// The language of the code; the default language when there is no code.
QVariant transformedValue(const QVariant &value);
// The language's code.
QVariant reverseTransformedValue(const QVariant &value);

} // namespace VLLanguageCodeTransformer
