#include "VLSharingSettingsInfoViewController.h"

VLSharingSettingsInfoViewController::VLSharingSettingsInfoViewController(QWidget *parent)
    : VLFeedInfoViewController(parent)
{
    addSection(tr("Twitter"), QStringLiteral("twitter"), new QWidget, 300);
    finishSections(QStringLiteral("announcementSettings"));
}

QString VLSharingSettingsInfoViewController::displayName() const
{
    return tr("Sharing");
}

QIcon VLSharingSettingsInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("SharingSettings"));
}

QIcon VLSharingSettingsInfoViewController::bulletImage() const
{
    return paneImage(QStringLiteral("SharingSettingsBullet"));
}
