#pragma once

#include "VLWeblogJob.h"

#include <QList>

// Deletes posts from a weblog: it fetches the recent posts first, so that the record knows the weblog's
// current ones, then deletes one post after the other. Only posts the weblog is known to have are deleted:
// an identifier the record knows, or a GUID that names a post ID by the weblog's own GUID forms; any other
// identifier is skipped with a log line, so that an unrelated GUID never deletes a post whose number it
// happens to be. A deletion the weblog refuses is logged and skipped.
class VLDeletePostsWeblogJob : public VLWeblogJob
{
public:
    VLDeletePostsWeblogJob(const QStringList &postIDs, const std::shared_ptr<VLWeblog> &weblog);

    // The identifiers given (item GUIDs).
    const QStringList &postIDs() const { return m_postIDs; }
    // The identifiers whose posts are not known to be deleted: a rerun of a failed job deletes these.
    const QStringList &remainingPostIDs() const { return m_remainingPostIDs; }
    // The posts to delete, one per identifier that names one.
    const QList<VLWeblogEntryPointer> &entries() const { return m_entries; }
    const VLWeblogEntryPointer &currentEntry() const { return m_currentEntry; }

protected:
    bool startRequest(VLError *error) override;
    void weblogConnectionDidGetRecentPosts(VLWeblogConnection &, const QList<VLWeblogEntryPointer> &) override;
    void weblogConnectionDidDeletePostWithID(VLWeblogConnection &, const QString &) override;
    void weblogConnectionDidEncounterError(VLWeblogConnection &connection, const VLError &error) override;

private:
    void startDeletingPosts();
    // Starts the deletion of the entry; NO when the connection refused it at once.
    bool startDeleteForEntry(const VLWeblogEntryPointer &entry, VLError *error);
    void startDeletingNextEntry();
    // The deletion of the entry at the index or, when the connection refuses it at once, of the next one it
    // takes; ends the job after the last.
    void startDeletingFromIndex(qsizetype next);

    QStringList m_postIDs;
    QStringList m_remainingPostIDs;
    QList<VLWeblogEntryPointer> m_entries;
    // The identifier each entry was found for.
    QStringList m_entryIdentifiers;
    VLWeblogEntryPointer m_currentEntry;
};
