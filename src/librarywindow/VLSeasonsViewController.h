#pragma once

#include "VLItemsViewController.h"

// The layout of a serial podcast's episodes: the list beside the preview, as the portrait layout has it.
class VLSeasonsViewController : public VLItemsViewController
{
    Q_OBJECT

public:
    explicit VLSeasonsViewController(VLLibraryItemsController *libraryItemsController,
                                     QWidget *parent = nullptr);
};
