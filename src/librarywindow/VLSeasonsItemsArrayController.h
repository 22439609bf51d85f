#pragma once

#include "VLItemsArrayController.h"

// The list of a podcast's episodes grouped by season: the items as the plain lists arrange them, each
// season under a header row that never joins the selection.
class VLSeasonsItemsArrayController : public VLItemsArrayController
{
    Q_OBJECT

public:
    using VLItemsArrayController::VLItemsArrayController;

    // Episode rows only. The swiped episode goes as the user defaults say: asked first with
    // "VLAskBeforeRemovingItems", its row hidden meanwhile and back (reselected if it was) on Cancel.
    bool rowOffersRemoveAction(qsizetype row) const override;
    void removeRowItemBySwipe(qsizetype row) override;

protected:
    std::optional<VLSeasonsArrangement::Rows> arrangeObjects(const VLItemsArrangement::Arranged &arranged) const override;
};
