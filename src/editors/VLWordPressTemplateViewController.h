/*
 * Adapts the inherited template pane through overrides alone, with no state of its own and the
 * base class's constructors. The display name is translated, whereas the identifier is a fixed
 * literal that is the same in each language.
 */
#pragma once

#include "VLTemplateViewController.h"

// The WordPress pane: the blog post's own settings.
class VLWordPressTemplateViewController : public VLTemplateViewController
{
    Q_OBJECT

public:
    using VLTemplateViewController::VLTemplateViewController;

    QString displayName() const override { return tr("WordPress"); }
    QString iconImageName() const override { return QStringLiteral("WordPress"); }
    QString identifier() const override { return QStringLiteral("VLWordPressTemplateViewController"); }

protected:
    VLTemplate::Dictionary viewSettingsDictionary() const override
    {
        return VLTemplate::WordPressViewSettings;
    }
    std::vector<DefaultValueField> defaultValueFields() const override;
};
