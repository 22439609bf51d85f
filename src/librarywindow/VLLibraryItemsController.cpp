#include "VLLibraryItemsController.h"

#include "VLSidebarController.h"

VLLibraryItemsController::VLLibraryItemsController(VLSidebarController *sidebarController, QWidget *parent)
    : QWidget(parent), m_selectedFeed(sidebarController->selectedFeed())
{
    connect(sidebarController, &VLSidebarController::selectedFeedDidChange, this,
            [this](const std::shared_ptr<VLFeed> &feed) { m_selectedFeed = feed; });
}
