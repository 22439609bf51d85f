#pragma once

#include "model/VLLibraryObject.h"
#include "model/VLPropertyListKeeping.h"

// A weblog that feeds post their items to. Weblogs live in the library's "weblogs" list and are stored
// inside the library data file; feed records refer to them by libraryObjectIdentifier. Equality is
// identity. A weblog writes back every key it was read with.
class VLWeblog : public VLPropertyListKeeping<VLLibraryObject>
{
protected:
    VLWeblog() = default;

private:
    friend class VLLibraryObject;
};
