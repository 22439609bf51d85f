/*
 * Describes the pane's single default value, a text field keyed "tags", to the base class.
 */
#include "VLWordPressTemplateViewController.h"

std::vector<VLTemplateViewController::DefaultValueField>
VLWordPressTemplateViewController::defaultValueFields() const
{
    return {
        {VLTemplate::WordPressDefaultValues, QStringLiteral("tags"), tr("Tags"), ValueKind::Text},
    };
}
