#include "VLSparkleSettingsInfoViewController.h"

VLSparkleSettingsInfoViewController::VLSparkleSettingsInfoViewController(QWidget *parent)
    : VLFeedInfoViewController(parent)
{
    addSection(tr("Settings"), QStringLiteral("sparkleEnclosures"), new QWidget, 300);
    finishSections(QStringLiteral("sparkleSettings"));
}

QString VLSparkleSettingsInfoViewController::displayName() const
{
    return tr("Sparkle Appcasting");
}

QIcon VLSparkleSettingsInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("Sparkle"));
}

QIcon VLSparkleSettingsInfoViewController::bulletImage() const
{
    return paneImage(QStringLiteral("SparkleBullet"));
}
