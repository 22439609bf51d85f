#include "VLSeasonsViewController.h"

VLSeasonsViewController::VLSeasonsViewController(VLLibraryItemsController *libraryItemsController, QWidget *parent)
    : VLItemsViewController(libraryItemsController, Qt::Horizontal, QStringLiteral("VLSeasonsSplitView"), parent)
{
    setSplitLimits(150, 300);
}
