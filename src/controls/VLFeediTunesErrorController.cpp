/*
 * Supplies the fixed table that pairs the name of each warning button with the key path of the
 * value it stands for.
 */
#include "VLFeediTunesErrorController.h"

QList<VLErrorOutlet> VLFeediTunesErrorController::outlets() const
{
    // Built on the first call and shared by all instances. The owner's name and email are reached
    // through "selection.owner", one step deeper than the other values.
    static const QList<VLErrorOutlet> table{
        {QStringLiteral("authorButton"), QStringLiteral("selection.author")},
        {QStringLiteral("keywordsButton"), QStringLiteral("selection.keywords")},
        {QStringLiteral("imageURLButton"), QStringLiteral("selection.imageURL")},
        {QStringLiteral("subtitleButton"), QStringLiteral("selection.subtitle")},
        {QStringLiteral("summaryButton"), QStringLiteral("selection.summary")},
        {QStringLiteral("categoriesButton"), QStringLiteral("selection.categories")},
        {QStringLiteral("ownerNameButton"), QStringLiteral("selection.owner.name")},
        {QStringLiteral("ownerEmailButton"), QStringLiteral("selection.owner.email")},
        {QStringLiteral("newFeedURLButton"), QStringLiteral("selection.newFeedURL")},
    };
    return table;
}
