/*
 * Lists the warning buttons for the channel's own fields and for its nested image and cloud, each
 * paired with a path that starts at the selection. Both sides are plain strings that the compiler
 * cannot check, so renaming a button or a property means changing its row here too.
 */
#include "VLStandardInfoErrorController.h"

QList<VLErrorOutlet> VLStandardInfoErrorController::outlets() const
{
    // Neither name can be derived from the other: webmasterButton goes with webMaster, and
    // cloudProcedureButton with registerProcedure.
    static const QList<VLErrorOutlet> table{
        {QStringLiteral("titleButton"), QStringLiteral("selection.title")},
        {QStringLiteral("linkButton"), QStringLiteral("selection.link")},
        {QStringLiteral("descriptionButton"), QStringLiteral("selection.descriptionText")},
        {QStringLiteral("managingEditorButton"), QStringLiteral("selection.managingEditor")},
        {QStringLiteral("webmasterButton"), QStringLiteral("selection.webMaster")},
        {QStringLiteral("imageUrlButton"), QStringLiteral("selection.image.url")},
        {QStringLiteral("imageTitleButton"), QStringLiteral("selection.image.title")},
        {QStringLiteral("imageLinkButton"), QStringLiteral("selection.image.link")},
        {QStringLiteral("imageWidthButton"), QStringLiteral("selection.image.width")},
        {QStringLiteral("imageHeightButton"), QStringLiteral("selection.image.height")},
        {QStringLiteral("cloudDomainButton"), QStringLiteral("selection.cloud.domain")},
        {QStringLiteral("cloudPortButton"), QStringLiteral("selection.cloud.port")},
        {QStringLiteral("cloudProtocolButton"), QStringLiteral("selection.cloud.protocol")},
        {QStringLiteral("cloudPathButton"), QStringLiteral("selection.cloud.path")},
        {QStringLiteral("cloudProcedureButton"), QStringLiteral("selection.cloud.registerProcedure")},
    };
    return table;
}
