#pragma once

#include "VLTemplateViewController.h"

// The Standard RSS pane: the item's own fields and its enclosure. Its defaults are checked as an item's
// fields are: an author with an e-mail address, a permalink that is a web address, a MIME-formed enclosure
// type.
class VLItemTemplateViewController : public VLTemplateViewController
{
    Q_OBJECT

public:
    using VLTemplateViewController::VLTemplateViewController;

    QString displayName() const override { return tr("Standard RSS"); }
    QString iconImageName() const override { return QStringLiteral("StandardRSS"); }
    QString identifier() const override { return QStringLiteral("VLItemTemplateViewController"); }
    VLValidationErrors templateValidationErrors() const override;

protected:
    VLTemplate::Dictionary viewSettingsDictionary() const override { return VLTemplate::ItemViewSettings; }
    std::vector<DefaultValueField> defaultValueFields() const override;
};
