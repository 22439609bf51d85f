#pragma once

#include "platform/VLError.h"

#include <QString>

// Told of each file that could not be added to the library (VLLibrary::addURLs), and decides whether the
// import goes on.
class VLLibraryImportDelegate
{
public:
    virtual ~VLLibraryImportDelegate() = default;

    // The error may be null. moreComing: the failed file is not the last of the list. YES goes on with the
    // next file, NO stops the import.
    virtual bool libraryEncounteredError(const VLError &error, const QString &importingFile,
                                         bool moreComing) = 0;
};
