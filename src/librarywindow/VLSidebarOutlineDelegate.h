#pragma once

#include "controls/VLOutlineViewDelegate.h"

class QMimeData;
class VLSidebarOutlineView;

// What the sidebar's outline asks of the controller behind it, beyond every outline's messages.
class VLSidebarOutlineDelegate : public VLOutlineViewDelegate
{
public:
    // Whether the outline may take the keyboard focus; a refusal gives the focus back where it was.
    virtual bool outlineViewShouldBecomeFirstResponder(VLSidebarOutlineView *) { return true; }
    // The outline's Paste, with the clipboard's data.
    virtual bool outlineViewCanPaste(VLSidebarOutlineView *, const QMimeData &) { return false; }
    virtual void outlineViewPaste(VLSidebarOutlineView *, const QMimeData &) {}
};
