#include "VLPublishSettingsInfoViewController.h"

VLPublishSettingsInfoViewController::VLPublishSettingsInfoViewController(QWidget *parent)
    : VLFeedInfoViewController(parent)
{
    addSection(tr("Options"), QStringLiteral("options"), new QWidget, 300);
    addSection(tr("Feed"), QStringLiteral("feed"), new QWidget, 300);
    addSection(tr("Images"), QStringLiteral("images"), new QWidget, 300);
    addSection(tr("Enclosures"), QStringLiteral("enclosures"), new QWidget, 300);
    addSection(tr("Advanced"), QStringLiteral("advanced"), new QWidget, 300);
    finishSections(QStringLiteral("publishSettings"));
}

QString VLPublishSettingsInfoViewController::displayName() const
{
    return tr("Publishing");
}

QIcon VLPublishSettingsInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("PublishingSettings"));
}

QIcon VLPublishSettingsInfoViewController::bulletImage() const
{
    return paneImage(QStringLiteral("PublishingSettingsBullet"));
}
