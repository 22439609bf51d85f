#pragma once

#include "VLTemplateViewController.h"

// The podcast pane. While the template uses the podcast extension, its defaults are checked against what
// podcast directories accept: fields of at most 255 characters, keywords separated by commas, and JPEG or
// PNG artwork.
class VLiTunesTemplateViewController : public VLTemplateViewController
{
    Q_OBJECT

public:
    using VLTemplateViewController::VLTemplateViewController;

    QString displayName() const override { return tr("Apple Podcasts"); }
    QString iconImageName() const override { return QStringLiteral("iTunesPodcast"); }
    QString useExtensionKeyPath() const override { return QStringLiteral("useiTunesExtension"); }
    QString identifier() const override { return QStringLiteral("VLiTunesTemplateViewController"); }
    VLValidationErrors templateValidationErrors() const override;

protected:
    VLTemplate::Dictionary viewSettingsDictionary() const override { return VLTemplate::ITunesViewSettings; }
    std::vector<DefaultValueField> defaultValueFields() const override;
};
