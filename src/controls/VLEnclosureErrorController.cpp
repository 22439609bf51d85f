/*
 * Supplies the table that ties four button names to key paths; three of them share
 * "selection.type" and so show the same error.
 */
#include "VLEnclosureErrorController.h"

QList<VLErrorOutlet> VLEnclosureErrorController::outlets() const
{
    static const QList<VLErrorOutlet> table{
        {QStringLiteral("urlButton"), QStringLiteral("selection.url")},
        {QStringLiteral("typeButton"), QStringLiteral("selection.type")},
        {QStringLiteral("genericFileTypeButton"), QStringLiteral("selection.type")},
        {QStringLiteral("mediaFileTypeButton"), QStringLiteral("selection.type")},
    };
    return table;
}
