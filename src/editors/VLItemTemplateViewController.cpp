#include "VLItemTemplateViewController.h"

std::vector<VLTemplateViewController::DefaultValueField> VLItemTemplateViewController::defaultValueFields() const
{
    return {
        {VLTemplate::ItemDefaultValues, QStringLiteral("title"), tr("Title"), ValueKind::Text},
        {VLTemplate::ItemDefaultValues, QStringLiteral("link"), tr("Link"), ValueKind::Text},
        {VLTemplate::ItemDefaultValues, QStringLiteral("author"), tr("Author"), ValueKind::Text},
        {VLTemplate::ItemDefaultValues, QStringLiteral("comments"), tr("Comments"), ValueKind::Text},
        {VLTemplate::ItemDefaultValues, QStringLiteral("source"), tr("Source"), ValueKind::Text},
        {VLTemplate::ItemDefaultValues, QStringLiteral("sourceURL"), tr("Source URL"), ValueKind::Text},
        {VLTemplate::ItemDefaultValues, QStringLiteral("isPermaLink"), tr("Unique ID is a PermaLink"), ValueKind::Flag},
        {VLTemplate::ItemDefaultValues, QStringLiteral("descriptionText"), tr("Description"), ValueKind::Text},
        {VLTemplate::EnclosureDefaultValues, QStringLiteral("url"), tr("Enclosure URL"), ValueKind::Text},
        {VLTemplate::EnclosureDefaultValues, QStringLiteral("type"), tr("Enclosure Type"), ValueKind::Text},
        {VLTemplate::EnclosureDefaultValues, QStringLiteral("length"), tr("Enclosure Length"), ValueKind::Integer},
    };
}
