#include "VLiTunesTemplateViewController.h"

std::vector<VLTemplateViewController::DefaultValueField>
VLiTunesTemplateViewController::defaultValueFields() const
{
    return {
        {VLTemplate::ITunesDefaultValues, QStringLiteral("author"), tr("Podcast Author"), ValueKind::Text},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("subtitle"), tr("Subtitle"), ValueKind::Text},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("summary"), tr("Summary"), ValueKind::Text},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("keywords"), tr("Keywords"), ValueKind::Text},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("imageURL"), tr("Image"), ValueKind::Text},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("explicitFlag"), tr("Explicit"), ValueKind::Integer},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("blockFlag"), tr("Block"), ValueKind::Flag},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("title"), tr("Episode Title"), ValueKind::Text},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("season"), tr("Season"), ValueKind::Integer},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("episode"), tr("Episode"), ValueKind::Integer},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("episodeType"), tr("Episode Type"),
         ValueKind::Integer},
        {VLTemplate::ITunesDefaultValues, QStringLiteral("isCloseCaptioned"), tr("Closed Captioned"),
         ValueKind::Flag},
    };
}
