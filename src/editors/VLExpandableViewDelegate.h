#pragma once

#include <optional>

class VLExpandableView;

// What a collapsible editor section tells and asks its owner; every method is optional.
class VLExpandableViewDelegate
{
public:
    virtual ~VLExpandableViewDelegate() = default;
    // Whether the section shows its detail when the rows load; no answer leaves it open.
    virtual std::optional<bool> expandableViewIsDetailVisible(VLExpandableView *expandableView)
    {
        Q_UNUSED(expandableView);
        return std::nullopt;
    }
    virtual void expandableViewDidExpand(VLExpandableView *expandableView) { Q_UNUSED(expandableView); }
    virtual void expandableViewDidCollapse(VLExpandableView *expandableView) { Q_UNUSED(expandableView); }
};
