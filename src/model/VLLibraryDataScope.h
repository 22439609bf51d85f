#pragma once

// Marks, on the current thread, that the library is reading its own data file. Only then may a record read
// from a property list take its "inverse.*" keys and point the library's feeds at itself: a record from
// anywhere else (an imported file, a feed document, a pasted record) must not re-point other feeds.
class VLLibraryDataScope
{
public:
    VLLibraryDataScope();
    ~VLLibraryDataScope();
    VLLibraryDataScope(const VLLibraryDataScope &) = delete;
    VLLibraryDataScope &operator=(const VLLibraryDataScope &) = delete;

    static bool isActive();
};
