#pragma once

#include <QUrl>

// Conflicting versions of a file that a file-syncing service kept side by side. This system keeps no
// versions of files, so there are never any; the launch asks all the same, where a version store would
// answer.
namespace VLFileVersionConflicts {

bool hasUnresolvedConflictVersions(const QUrl &url);

} // namespace VLFileVersionConflicts
