/*
 * Converts a language code to a shared language object and back.
 */
#include "VLLanguageCodeTransformer.h"

#include "model/VLFeedLanguage.h"

#include <memory>

QVariant VLLanguageCodeTransformer::transformedValue(const QVariant &value)
{
    // Only a null variant selects the default language; any other value is looked up as text, and
    // a lookup that finds nothing gives an invalid variant.
    const std::shared_ptr<VLFeedLanguage> language = value.isNull()
                                                         ? VLFeedLanguage::defaultLanguage()
                                                         : VLFeedLanguage::languageWithCode(value.toString());
    if (!language)
        return {};
    return QVariant::fromValue(language);
}

QVariant VLLanguageCodeTransformer::reverseTransformedValue(const QVariant &value)
{
    // A variant of another type yields a null pointer here and so an invalid result.
    const auto language = value.value<std::shared_ptr<VLFeedLanguage>>();
    if (!language)
        return {};
    return language->code();
}
