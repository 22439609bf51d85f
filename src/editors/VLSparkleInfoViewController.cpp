#include "VLSparkleInfoViewController.h"

VLSparkleInfoViewController::VLSparkleInfoViewController(QWidget *parent) : VLFeedInfoViewController(parent)
{
    showPlaceholder(tr("No Feed Details for %1").arg(displayName()));
}

QString VLSparkleInfoViewController::displayName() const
{
    return tr("Sparkle Appcasting");
}

QIcon VLSparkleInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("Sparkle"));
}
