#pragma once

class VLTableView;

// What a table view asks of the controller behind it. Each call answers whether the delegate took the key
// up; a key nobody takes goes on to the table itself, which may start editing or move the selection.
class VLTableViewDelegate
{
public:
    virtual ~VLTableViewDelegate() = default;

    // Enter or Return.
    virtual bool tableViewEnterKeyPressed(VLTableView *) { return false; }
    // Delete or Backspace.
    virtual bool tableViewDeleteSelection(VLTableView *) { return false; }
    // Space, with or without Shift.
    virtual bool tableViewSpaceKeyPressed(VLTableView *, bool /*shiftKeyDown*/) { return false; }
};
