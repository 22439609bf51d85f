/*
 * Shows only a placeholder that points to the Settings view; the class adds no editing, just a
 * translated title and an icon.
 */
#include "VLSparkleInfoViewController.h"

VLSparkleInfoViewController::VLSparkleInfoViewController(QWidget *parent) : VLFeedInfoViewController(parent)
{
    showPlaceholder(tr("Appcast settings are in the feed's Settings view."));
}

QString VLSparkleInfoViewController::displayName() const
{
    return tr("Sparkle Appcasting");
}

QIcon VLSparkleInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("Sparkle"));
}
