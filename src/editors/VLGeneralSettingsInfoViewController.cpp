#include "VLGeneralSettingsInfoViewController.h"

VLGeneralSettingsInfoViewController::VLGeneralSettingsInfoViewController(QWidget *parent)
    : VLFeedInfoViewController(parent)
{
    addSection(tr("Feed"), QStringLiteral("feedSettings"), new QWidget, 300);
    addSection(tr("Items"), QStringLiteral("itemSettings"), new QWidget, 300);
    addSection(tr("Enclosures"), QStringLiteral("enclosures"), new QWidget, 300);
    finishSections(QStringLiteral("generalSettings"));
}

QString VLGeneralSettingsInfoViewController::displayName() const
{
    return tr("General");
}

QIcon VLGeneralSettingsInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("GeneralSettings"));
}

QIcon VLGeneralSettingsInfoViewController::bulletImage() const
{
    return paneImage(QStringLiteral("GeneralSettingsBullet"));
}
