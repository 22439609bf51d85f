#pragma once

#include "VLItemsViewController.h"

// The landscape layout of the item list: a list of items above the preview. Its list keeps its sort order
// under "ItemTableSortDescriptors".
class VLLandscapeViewController : public VLItemsViewController
{
    Q_OBJECT

public:
    explicit VLLandscapeViewController(VLLibraryItemsController *libraryItemsController, QWidget *parent = nullptr);
};
