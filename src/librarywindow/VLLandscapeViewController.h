#pragma once

#include "VLItemsViewController.h"

class VLLandscapeItemsArrayController;

// The landscape layout of the item list: a table of columns above the preview.
class VLLandscapeViewController : public VLItemsViewController
{
    Q_OBJECT

public:
    explicit VLLandscapeViewController(VLLibraryItemsController *libraryItemsController,
                                       QWidget *parent = nullptr);

    VLLandscapeItemsArrayController *landscapeItemsArrayController() const;
};
