#pragma once

#include "VLError.h"

#include <QString>

#include <functional>

// Zip archives of folders, written through libzip.
namespace VLZipArchive {

inline const QString ErrorDomain = QStringLiteral("VLZipArchiveErrorDomain");
// The codes of ErrorDomain: libzip's own (ZIP_ER_...) when libzip failed, else one of these.
enum ErrorCode : qint64 {
    NotAFolderError = 1000,
    CancelledError = 1001,
    // The complete archive could not take the place of the file at zipPath.
    ReplaceError = 1002,
};

// Writes the folder, under its own name, into a zip archive at zipPath: files with their permissions,
// folders, and symbolic links stored as links (their target as written, never followed). The archive is
// written beside zipPath under a temporary name and takes its place only when complete, so a failure or
// a cancel leaves whatever was at zipPath. Sockets, pipes and device files are left out (and logged). progress gets 0 to 1 and may be called on any thread;
// cancelled is asked now and then. Callable from a worker thread.
bool writeFolder(const QString &folder, const QString &zipPath, VLError *error,
                 const std::function<void(double)> &progress = {}, const std::function<bool()> &cancelled = {});

} // namespace VLZipArchive
