#pragma once

#include "VLItemsArrayController.h"

// The list of a podcast's episodes grouped by season: the items as the plain lists arrange them, each
// season under a header row that never joins the selection.
class VLSeasonsItemsArrayController : public VLItemsArrayController
{
    Q_OBJECT

public:
    using VLItemsArrayController::VLItemsArrayController;

protected:
    VLSeasonsArrangement::Rows arrangeObjects(QList<std::shared_ptr<VLFeedItem>> arranged) const override;
};
