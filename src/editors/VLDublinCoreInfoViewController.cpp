/*
 * Shows a placeholder with the pane's name in place of any fields, and gives the feed view its
 * title and icon.
 */
#include "VLDublinCoreInfoViewController.h"

VLDublinCoreInfoViewController::VLDublinCoreInfoViewController(QWidget *parent)
    : VLFeedInfoViewController(parent)
{
    showPlaceholder(tr("No Feed Details for %1").arg(displayName()));
}

QString VLDublinCoreInfoViewController::displayName() const
{
    return tr("Dublin Core");
}

QIcon VLDublinCoreInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("DublinCore"));
}
