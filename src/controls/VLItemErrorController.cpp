/*
 * Tells the base class which error each warning button of the item editor follows.
 */
#include "VLItemErrorController.h"

QList<VLErrorOutlet> VLItemErrorController::outlets() const
{
    // Built on the first call and shared by later ones. Only the categories entry names a
    // transformer, since its errors come as a map by category that must become one error.
    static const QList<VLErrorOutlet> table{
        {QStringLiteral("titleButton"), QStringLiteral("selection.title")},
        {QStringLiteral("authorButton"), QStringLiteral("selection.author")},
        {QStringLiteral("guidButton"), QStringLiteral("selection.guid")},
        {QStringLiteral("sourceButton"), QStringLiteral("selection.source")},
        {QStringLiteral("sourceURLButton"), QStringLiteral("selection.sourceURL")},
        {QStringLiteral("categoriesPopupButton"), QStringLiteral("selection.categories"),
         QStringLiteral("VLItemCategoriesErrorDictionaryToErrorTransformer")},
    };
    return table;
}
