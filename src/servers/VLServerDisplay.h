#pragma once

#include <QString>

// What the Servers window shows of every record it lists (publishing servers, ping services and blogs):
// a name, an address line, the name of the icon resource, and whether the record is still as new, so that
// the window can drop it when the user moves on without filling it in.
class VLServerDisplay
{
public:
    virtual ~VLServerDisplay() = default;

    virtual QString displayName() const = 0;
    virtual QString displayAddress() const = 0;
    virtual QString iconImage() const = 0;
    virtual bool isEmpty() const = 0;
};
