#pragma once

#include "VLTemplateViewController.h"

// The podcast pane.
class VLiTunesTemplateViewController : public VLTemplateViewController
{
    Q_OBJECT

public:
    using VLTemplateViewController::VLTemplateViewController;

    QString displayName() const override { return tr("Apple Podcasts"); }
    QString iconImageName() const override { return QStringLiteral("iTunesPodcast"); }
    QString useExtensionKeyPath() const override { return QStringLiteral("useiTunesExtension"); }
    QString identifier() const override { return QStringLiteral("VLiTunesTemplateViewController"); }

protected:
    VLTemplate::Dictionary viewSettingsDictionary() const override { return VLTemplate::ITunesViewSettings; }
    std::vector<DefaultValueField> defaultValueFields() const override;
};
