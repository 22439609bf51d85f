/*
 * Answers false for every address without looking at it.
 */
#include "VLFileVersionConflicts.h"

bool VLFileVersionConflicts::hasUnresolvedConflictVersions(const QUrl &)
{
    return false;
}
