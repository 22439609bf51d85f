/*
 * Reduces a map of maps of errors to the one error that a single control can show. The outer loop
 * asks firstError for one error from each category, keeps the earliest and counts the categories
 * that gave one. That count alone chooses between the singular and the plural text. An invalid
 * variant comes back when nothing was found, which also covers input that is not a map.
 */
#include "VLItemCategoriesErrorDictionaryToErrorTransformer.h"

#include "platform/VLError.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <optional>

namespace {

// The first error of one category's errors, in key order; none when it holds none.
std::optional<VLError> firstError(const QVariantMap &categoryErrors)
{
    for (const QVariant &entry : categoryErrors) {
        // Null errors and entries of other types are passed over, so a category that holds nothing
        // else counts as having no errors.
        if (entry.canConvert<VLError>() && !entry.value<VLError>().isNull())
            return entry.value<VLError>();
    }
    return std::nullopt;
}

} // namespace

QVariant VLItemCategoriesErrorDictionaryToErrorTransformer::transformedValue(const QVariant &value)
{
    std::optional<VLError> first;
    qsizetype faultyCategories = 0;
    const QVariantMap categories = value.toMap();
    for (const QVariant &entry : categories) {
        const std::optional<VLError> error = firstError(entry.toMap());
        if (!error)
            continue;
        if (!first)
            first = error;
        // Counts categories, not errors: one category with three errors still gives 1 and the
        // singular text.
        ++faultyCategories;
    }
    if (!first)
        return {};

    if (faultyCategories == 1) {
        // Starting from the error's own user info keeps its other entries; only the description is
        // replaced.
        QVariantMap userInfo = first->userInfo();
        userInfo.insert(
            VLError::LocalizedDescriptionKey,
            QCoreApplication::translate("VLItemCategoriesErrorDictionaryToErrorTransformer",
                                        "There is a problem with one of the categories for this "
                                        "item. Choose Edit Categories from the Categories menu to "
                                        "correct this problem.") +
                QStringLiteral("\n\n") + first->localizedDescription());
        return QVariant::fromValue(VLError(first->domain(), first->code(), userInfo));
    }
    // A fresh map: with several categories, the first error's other user info is not carried over.
    const QVariantMap userInfo{
        {VLError::LocalizedDescriptionKey,
         QCoreApplication::translate("VLItemCategoriesErrorDictionaryToErrorTransformer",
                                     "There are some problems with the categories for this item. Choose Edit "
                                     "Categories from the Categories menu to correct these problems.")}};
    return QVariant::fromValue(VLError(first->domain(), first->code(), userInfo));
}
