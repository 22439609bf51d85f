/*
 * Pairs the item template's warning buttons with the key paths of their errors, in a table built
 * once; no entry names a transformer.
 */
#include "VLItemTemplateErrorController.h"

QList<VLErrorOutlet> VLItemTemplateErrorController::outlets() const
{
    static const QList<VLErrorOutlet> table{
        {QStringLiteral("authorButton"), QStringLiteral("selection.author")},
        {QStringLiteral("guidButton"), QStringLiteral("selection.guid")},
        {QStringLiteral("enclosureTypeButton"), QStringLiteral("selection.enclosureType")},
    };
    return table;
}
