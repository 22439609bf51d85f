#pragma once

#include "VLError.h"

#include <QString>

#include <functional>

// Zip archives of folders, written through libzip.
namespace VLZipArchive {

inline const QString ErrorDomain = QStringLiteral("VLZipArchiveErrorDomain");

// Writes the folder, under its own name, into a zip archive at zipPath: files with their permissions,
// folders, and symbolic links stored as links (their target as written, never followed). The archive is
// written beside zipPath under a temporary name and takes its place only when complete, so a failure or
// a cancel leaves whatever was at zipPath. progress gets 0 to 1 and may be called on any thread;
// cancelled is asked now and then. Callable from a worker thread.
bool writeFolder(const QString &folder, const QString &zipPath, VLError *error,
                 const std::function<void(double)> &progress = {}, const std::function<bool()> &cancelled = {});

} // namespace VLZipArchive
