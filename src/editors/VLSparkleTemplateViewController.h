/*
 * Points the general template pane at the appcast part of a template through overrides that return
 * fixed answers, adding no state of its own.
 */
#pragma once

#include "VLTemplateViewController.h"

// The appcast pane: the update's attributes and its enclosure.
class VLSparkleTemplateViewController : public VLTemplateViewController
{
    Q_OBJECT

public:
    using VLTemplateViewController::VLTemplateViewController;

    QString displayName() const override { return tr("Sparkle Appcasting"); }
    QString iconImageName() const override { return QStringLiteral("Sparkle"); }
    // Like the identifier below, this is a fixed key and must not be translated as the display
    // name is.
    QString useExtensionKeyPath() const override { return QStringLiteral("useSparkleExtension"); }
    QString identifier() const override { return QStringLiteral("VLSparkleTemplateViewController"); }

protected:
    VLTemplate::Dictionary viewSettingsDictionary() const override { return VLTemplate::SparkleViewSettings; }
    std::vector<DefaultValueField> defaultValueFields() const override;
};
