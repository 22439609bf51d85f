/*
 * Shows only a placeholder, whose text is built from the pane's own display name: "No Feed Details
 * for Media RSS" when untranslated.
 */
#include "VLMediaInfoViewController.h"

VLMediaInfoViewController::VLMediaInfoViewController(QWidget *parent) : VLFeedInfoViewController(parent)
{
    showPlaceholder(tr("No Feed Details for %1").arg(displayName()));
}

QString VLMediaInfoViewController::displayName() const
{
    return tr("Media RSS");
}

QIcon VLMediaInfoViewController::iconImage() const
{
    return paneImage(QStringLiteral("MediaRSS"));
}
