/*
 * Supplies the names, keys and view settings that set this pane apart, while the base class does
 * the rest.
 */
#pragma once

#include "VLTemplateViewController.h"

// The Dublin Core pane.
class VLDublinCoreTemplateViewController : public VLTemplateViewController
{
    Q_OBJECT

public:
    using VLTemplateViewController::VLTemplateViewController;

    // Only this name is translated; the icon name, key path and identifier below are fixed strings
    // that must not change with the language.
    QString displayName() const override { return tr("Dublin Core"); }
    QString iconImageName() const override { return QStringLiteral("DublinCore"); }
    QString useExtensionKeyPath() const override { return QStringLiteral("useDublinCoreExtension"); }
    QString identifier() const override { return QStringLiteral("VLDublinCoreTemplateViewController"); }

protected:
    VLTemplate::Dictionary viewSettingsDictionary() const override
    {
        return VLTemplate::DublinCoreViewSettings;
    }
    std::vector<DefaultValueField> defaultValueFields() const override;
};
