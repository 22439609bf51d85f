#pragma once

#include "VLError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

// One version of a file: the file itself (the current version) or a conflict copy that a file-syncing
// tool left beside it when two computers changed the file before they met.
struct VLFileVersion
{
    QUrl url;
    QDateTime modificationDate;
    // The tool's word for where the copy came from: the device id, or the text in parentheses. Empty for
    // the current version.
    QString label;
    bool isCurrent = false;
};

// Conflicting versions of a file, as the copies that sync tools leave under names of their own beside the
// file: "<stem>.sync-conflict-<YYYYMMDD>-<HHMMSS>-<id>.<ext>" and "<stem> (<text>conflicted copy<text>).<ext>".
// Nothing else keeps versions here; other tools' conflicts are not recognised.
namespace VLFileVersionConflicts {

// Whether the file name is that of a conflict copy of some file.
bool isConflictCopyName(const QString &name);
// Whether a library reader must leave the entry alone: a conflict copy or a dot-file (a sync tool's
// temporary file, or the desktop's).
bool isForeignEntryName(const QString &name);

// The file at the URL as its current version.
VLFileVersion currentVersionOfItemAtURL(const QUrl &url);
// The conflict copies of the file, in the folder's name order; none for a dot-file.
QList<VLFileVersion> unresolvedConflictVersionsOfItemAtURL(const QUrl &url);
bool hasUnresolvedConflictVersions(const QUrl &url);

// Takes the copy out of the synchronised folder into the folder given (made when missing), under a name
// no file there bears, so that it no longer counts and nothing in it is lost.
bool markVersionResolved(const VLFileVersion &version, const QString &resolvedFolder, VLError *error);
// Deletes the copy under a coordinated delete. The current version is never deleted.
bool removeVersion(const VLFileVersion &version, VLError *error);

} // namespace VLFileVersionConflicts
