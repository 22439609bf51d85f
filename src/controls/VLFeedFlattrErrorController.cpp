/*
 * Supplies a fixed table, built on the first call, that pairs button names with key paths.
 */
#include "VLFeedFlattrErrorController.h"

QList<VLErrorOutlet> VLFeedFlattrErrorController::outlets() const
{
    static const QList<VLErrorOutlet> table{
        {QStringLiteral("userNameButton"), QStringLiteral("selection.userName")},
        {QStringLiteral("URLButton"), QStringLiteral("selection.URL")},
    };
    return table;
}
