/*
 * Offers one default value for new items, the creator, edited as plain text.
 */
#include "VLDublinCoreTemplateViewController.h"

std::vector<VLTemplateViewController::DefaultValueField>
VLDublinCoreTemplateViewController::defaultValueFields() const
{
    return {
        {VLTemplate::DublinCoreDefaultValues, QStringLiteral("creator"), tr("Creator"), ValueKind::Text},
    };
}
