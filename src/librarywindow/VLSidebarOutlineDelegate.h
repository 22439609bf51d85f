#pragma once

#include "controls/VLOutlineViewDelegate.h"

class VLSidebarOutlineView;

// What the sidebar's outline asks of the controller behind it, beyond every outline's messages.
class VLSidebarOutlineDelegate : public VLOutlineViewDelegate
{
public:
    // Whether the outline may take the keyboard focus; a refusal gives the focus back where it was.
    virtual bool outlineViewShouldBecomeFirstResponder(VLSidebarOutlineView *) { return true; }
};
