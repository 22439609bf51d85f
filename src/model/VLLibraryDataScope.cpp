#include "VLLibraryDataScope.h"

namespace {

// Per thread, so that a record read on a background queue never sees the main thread's library read.
thread_local int libraryDataScopeDepth = 0;

} // namespace

VLLibraryDataScope::VLLibraryDataScope()
{
    ++libraryDataScopeDepth;
}

VLLibraryDataScope::~VLLibraryDataScope()
{
    --libraryDataScopeDepth;
}

bool VLLibraryDataScope::isActive()
{
    return libraryDataScopeDepth > 0;
}
