/*
 * Pairs button names with key paths under "selection". The table is built on the first call, and
 * later calls return copies that share its data.
 */
#include "VLiTunesErrorController.h"

QList<VLErrorOutlet> VLiTunesErrorController::outlets() const
{
    static const QList<VLErrorOutlet> table{
        {QStringLiteral("titleButton"), QStringLiteral("selection.title")},
        {QStringLiteral("episodeButton"), QStringLiteral("selection.episode")},
        {QStringLiteral("authorButton"), QStringLiteral("selection.author")},
        {QStringLiteral("keywordsButton"), QStringLiteral("selection.keywords")},
        {QStringLiteral("imageURLButton"), QStringLiteral("selection.imageURL")},
    };
    return table;
}
