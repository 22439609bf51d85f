#include "VLFlattrInfoViewController.h"

VLFlattrInfoViewController::VLFlattrInfoViewController(QWidget *parent) : VLFeedInfoViewController(parent)
{
    addSection(tr("Auto-Submit URL"), QStringLiteral("flattr-autosubmiturl"), new QWidget, 100);
    finishSections(QStringLiteral("FlattrFeed"));
}

QString VLFlattrInfoViewController::displayName() const
{
    return tr("Flattr");
}

QIcon VLFlattrInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("FlattrSettings"));
}

QIcon VLFlattrInfoViewController::bulletImage() const
{
    return paneImage(QStringLiteral("FlattrSettingsBullet"));
}
