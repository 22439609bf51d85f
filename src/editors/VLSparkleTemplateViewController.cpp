/*
 * Lists the default values that the appcast template pane offers, tying each key in one of two
 * template dictionaries to a label and a value kind.
 */
#include "VLSparkleTemplateViewController.h"

std::vector<VLTemplateViewController::DefaultValueField>
VLSparkleTemplateViewController::defaultValueFields() const
{
    // The update's own attributes come first, then those of its enclosure. The keys are fixed
    // names while the labels are translated; isCriticalUpdate is the one yes-or-no value.
    return {
        {VLTemplate::SparkleAttributesDefaultValues, QStringLiteral("releaseNotesLink"), tr("Release Notes"),
         ValueKind::Text},
        {VLTemplate::SparkleAttributesDefaultValues, QStringLiteral("minimumSystemVersion"),
         tr("Minimum System Version"), ValueKind::Text},
        {VLTemplate::SparkleAttributesDefaultValues, QStringLiteral("isCriticalUpdate"),
         tr("Critical Update"), ValueKind::Flag},
        {VLTemplate::SparkleEnclosureDefaultValues, QStringLiteral("version"), tr("Version"),
         ValueKind::Text},
        {VLTemplate::SparkleEnclosureDefaultValues, QStringLiteral("shortVersionString"), tr("Short Version"),
         ValueKind::Text},
        {VLTemplate::SparkleEnclosureDefaultValues, QStringLiteral("operatingSystem"), tr("Operating System"),
         ValueKind::Text},
    };
}
