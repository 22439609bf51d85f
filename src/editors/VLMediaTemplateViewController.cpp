/*
 * Lists the single default value the Media RSS template pane edits: the thumbnail's.
 */
#include "VLMediaTemplateViewController.h"

std::vector<VLTemplateViewController::DefaultValueField>
VLMediaTemplateViewController::defaultValueFields() const
{
    return {
        {VLTemplate::MediaDefaultValues, QStringLiteral("thumbnailURL"), tr("Thumbnail"), ValueKind::Text},
    };
}
