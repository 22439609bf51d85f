/*
 * Pairs the template's buttons with key paths; the names need not match, as artworkButton goes
 * with selection.imageURL. The table is built once.
 */
#include "VLiTunesTemplateErrorController.h"

QList<VLErrorOutlet> VLiTunesTemplateErrorController::outlets() const
{
    static const QList<VLErrorOutlet> table{
        {QStringLiteral("authorButton"), QStringLiteral("selection.author")},
        {QStringLiteral("keywordsButton"), QStringLiteral("selection.keywords")},
        {QStringLiteral("artworkButton"), QStringLiteral("selection.imageURL")},
        {QStringLiteral("subtitleButton"), QStringLiteral("selection.subtitle")},
    };
    return table;
}
