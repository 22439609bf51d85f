#pragma once

#include "platform/VLFileVersionConflicts.h"

#include <QList>
#include <QString>
#include <QUrl>

// What the conflict panel decides, apart from its window: the rows (the file's current version and its
// conflict copies, newest first), which are kept, whether Keep may be pressed, and what Keep and Cancel do.
class VLConflictResolution
{
public:
    enum Result { Cancelled = 0, Kept = 1 };

    // The versions of the file at the URL as they are now; copies the user keeps go to the folder given.
    VLConflictResolution(const QUrl &originalURL, QString resolvedFolder);

    const QUrl &originalURL() const { return m_originalURL; }
    const QList<VLFileVersion> &versions() const { return m_versions; }
    bool isKept(qsizetype row) const { return m_kept.at(row); }
    void setKept(qsizetype row, bool kept) { m_kept[row] = kept; }
    // Keep may be pressed while at least one version is kept.
    bool isKeepEnabled() const;

    // In row order: a kept copy is marked resolved (moved out of the synchronised folder), any other
    // copy is deleted; the current version stays as it is. Failures are logged and the answer is still
    // Kept.
    Result keepAndContinue();
    // Nothing changes.
    Result cancel() const { return Cancelled; }

private:
    QUrl m_originalURL;
    QString m_resolvedFolder;
    QList<VLFileVersion> m_versions;
    QList<bool> m_kept;
};
