#pragma once

#include "VLItemsArrangement.h"
#include "VLItemsViewController.h"

// The landscape layout of the item list: a list of items above the preview. Its list keeps its sort order
// under "ItemTableSortDescriptors".
class VLLandscapeViewController : public VLItemsViewController
{
    Q_OBJECT

public:
    explicit VLLandscapeViewController(VLLibraryItemsController *libraryItemsController,
                                       QWidget *parent = nullptr);

    // Without a stored order: item number, then title ignoring case, then date, all ascending.
    static QList<VLItemsArrangement::SortDescriptor> defaultSortDescriptors();
};
