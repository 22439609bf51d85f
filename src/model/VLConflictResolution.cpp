/*
 * Lists a file's versions once, on construction, and settles its conflict copies on confirmation;
 * m_versions and m_kept share row numbers, so neither may be reordered alone.
 */
#include "VLConflictResolution.h"

#include "platform/VLLog.h"

#include <algorithm>

VLConflictResolution::VLConflictResolution(const QUrl &originalURL, QString resolvedFolder)
    : m_originalURL(originalURL), m_resolvedFolder(std::move(resolvedFolder))
{
    // Appended first because the stable sort keeps this order among equal dates.
    m_versions.append(VLFileVersionConflicts::currentVersionOfItemAtURL(originalURL));
    m_versions.append(VLFileVersionConflicts::unresolvedConflictVersionsOfItemAtURL(originalURL));
    // Newest first; among equal dates the current version leads.
    std::stable_sort(m_versions.begin(), m_versions.end(), [](const VLFileVersion &a, const VLFileVersion &b) {
        return a.modificationDate > b.modificationDate;
    });
    // Sized after both appends so that each row has a mark; nothing is kept at first.
    m_kept = QList<bool>(m_versions.size(), false);
}

bool VLConflictResolution::isKeepEnabled() const
{
    return m_kept.contains(true);
}

VLConflictResolution::Result VLConflictResolution::keepAndContinue()
{
    for (qsizetype row = 0; row < m_versions.size(); ++row) {
        const VLFileVersion &version = m_versions.at(row);
        // A new error for each row keeps one failure out of the next row's log, and the loop goes
        // on.
        VLError error;
        if (m_kept.at(row)) {
            if (!VLFileVersionConflicts::markVersionResolved(version, m_resolvedFolder, &error))
                VLLog::log("Cannot resolve conflict version: %@", error);
        } else if (!version.isCurrent && !VLFileVersionConflicts::removeVersion(version, &error)) {
            VLLog::log("Cannot remove conflict version: %@", error);
        }
    }
    return Kept;
}
