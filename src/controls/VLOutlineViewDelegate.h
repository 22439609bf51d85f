#pragma once

class VLOutlineView;

// What an outline view asks of the controller behind it. The default of each message is to do nothing, as
// for a delegate that does not take it up; the outline consumes the key either way.
class VLOutlineViewDelegate
{
public:
    virtual ~VLOutlineViewDelegate() = default;

    // Enter or Return.
    virtual void outlineViewEnterKeyPressed(VLOutlineView *) {}
    // Ctrl+Delete or Ctrl+Backspace: a plain Delete must not remove a folder by accident.
    virtual void outlineViewDeleteSelection(VLOutlineView *) {}
};
