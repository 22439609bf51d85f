#include "VLLandscapeViewController.h"

#include "VLItemsArrayController.h"

#include "platform/VLUserDefaults.h"

QList<VLItemsArrangement::SortDescriptor> VLLandscapeViewController::defaultSortDescriptors()
{
    return {{QStringLiteral("itemNumber"), true, false},
            {QStringLiteral("title"), true, true},
            {QStringLiteral("pubDate"), true, false}};
}

VLLandscapeViewController::VLLandscapeViewController(VLLibraryItemsController *libraryItemsController,
                                                     QWidget *parent)
    : VLItemsViewController(libraryItemsController, new VLItemsArrayController, Qt::Vertical,
                            QStringLiteral("VLLandscapeSplitView"), parent)
{
    setSplitLimits(0, 200);
    // Only this list keeps its order across launches: the other layouts' orders would overwrite it. A stored
    // key the list cannot sort by is dropped; with none left the list takes its defaults.
    VLItemsArrayController *controller = itemsArrayController();
    QList<VLItemsArrangement::SortDescriptor> stored = VLItemsArrangement::sortDescriptorsFromJSON(
        VLUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("ItemTableSortDescriptors")));
    stored.removeIf([](const VLItemsArrangement::SortDescriptor &descriptor) {
        return !VLItemsArrangement::isSortableKey(descriptor.key);
    });
    controller->setSortDescriptors(!stored.isEmpty() ? stored : defaultSortDescriptors());
    controller->setWritesSortDescriptors(true);
}
