#include "VLLandscapeViewController.h"

#include "VLItemsArrayController.h"

#include "platform/VLUserDefaults.h"

VLLandscapeViewController::VLLandscapeViewController(VLLibraryItemsController *libraryItemsController,
                                                     QWidget *parent)
    : VLItemsViewController(libraryItemsController, new VLItemsArrayController, Qt::Vertical,
                            QStringLiteral("VLLandscapeSplitView"), parent)
{
    setSplitLimits(0, 200);
    // Only this list keeps its order across launches: the other layouts' orders would overwrite it.
    VLItemsArrayController *controller = itemsArrayController();
    const QList<VLItemsArrangement::SortDescriptor> stored = VLItemsArrangement::sortDescriptorsFromJSON(
        VLUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("ItemTableSortDescriptors")));
    if (!stored.isEmpty())
        controller->setSortDescriptors(stored);
    controller->setWritesSortDescriptors(true);
}
