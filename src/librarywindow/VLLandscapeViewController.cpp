/*
 * Sets up the item list as a table split vertically from the rest, and gives that table to its own
 * array controller for column setup.
 */
#include "VLLandscapeViewController.h"

#include "VLLandscapeItemsArrayController.h"

VLLandscapeViewController::VLLandscapeViewController(VLLibraryItemsController *libraryItemsController,
                                                     QWidget *parent)
    : VLItemsViewController(libraryItemsController, new VLLandscapeItemsArrayController, Qt::Vertical,
                            QStringLiteral("VLLandscapeSplitView"), parent)
{
    setSplitLimits(0, 200);
    landscapeItemsArrayController()->setUpTable(itemsTable());
}

VLLandscapeItemsArrayController *VLLandscapeViewController::landscapeItemsArrayController() const
{
    // The downcast relies on the constructor having handed the base class this subclass.
    return static_cast<VLLandscapeItemsArrayController *>(itemsArrayController());
}
