/*
 * Adapts the shared template pane to Media RSS by answering its hooks: the title, the icon name,
 * the extension's key path, and the dictionaries for view settings and default values. It adds no
 * state of its own.
 */
#pragma once

#include "VLTemplateViewController.h"

// The Media RSS pane.
class VLMediaTemplateViewController : public VLTemplateViewController
{
    Q_OBJECT

public:
    using VLTemplateViewController::VLTemplateViewController;

    QString displayName() const override { return tr("Media RSS"); }
    QString iconImageName() const override { return QStringLiteral("MediaRSS"); }
    QString useExtensionKeyPath() const override { return QStringLiteral("useMediaExtension"); }
    QString identifier() const override { return QStringLiteral("VLMediaTemplateViewController"); }

protected:
    VLTemplate::Dictionary viewSettingsDictionary() const override { return VLTemplate::MediaViewSettings; }
    std::vector<DefaultValueField> defaultValueFields() const override;
};
