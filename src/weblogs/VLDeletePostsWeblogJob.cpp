/*
 * Deletes a list of posts one at a time. startRequest fetches the recent posts, their arrival
 * builds the list of entries, and from then on the answer to a deletion, good or bad, starts the
 * next one until the list is used up and the job ends. m_currentEntry holds the entry whose
 * deletion was started last. A failed deletion leaves its identifier in m_remainingPostIDs.
 */
#include "VLDeletePostsWeblogJob.h"

#include "VLWeblog.h"
#include "VLWeblogConnection.h"

#include "platform/VLLog.h"

VLDeletePostsWeblogJob::VLDeletePostsWeblogJob(const QStringList &postIDs, const std::shared_ptr<VLWeblog> &weblog)
    : VLWeblogJob(weblog, VLWeblogConnection::DeletePostRequest), m_postIDs(postIDs), m_remainingPostIDs(postIDs)
{
}

bool VLDeletePostsWeblogJob::startRequest(VLError *error)
{
    if (const auto receiver = delegate())
        receiver->weblogJobWillGetRecentPosts(*this);
    return weblogConnection()->getRecentPosts(error);
}

void VLDeletePostsWeblogJob::weblogConnectionDidGetRecentPosts(VLWeblogConnection &,
                                                               const QList<VLWeblogEntryPointer> &)
{
    // An answer can still arrive after the job has ended; it must not start deletions then.
    if (!hasEnded())
        startDeletingPosts();
}

void VLDeletePostsWeblogJob::startDeletingPosts()
{
    const VLWeblog &record = *weblog();
    for (const QString &identifier : std::as_const(m_postIDs)) {
        VLWeblogEntryPointer entry = record.entryWithID(identifier);
        if (!entry) {
            const QString postID = record.postIDFromGUID(identifier);
            if (postID.isEmpty()) {
                VLLog::log("Not deleting %@: the weblog knows no post of that identifier", identifier);
                // Struck off although nothing was deleted, so that a rerun does not try it again.
                m_remainingPostIDs.removeOne(identifier);
                continue;
            }
            // The record has no such entry, but the GUID yields a post ID, so a bare entry with
            // just the two identifiers is deleted in its place.
            entry = std::make_shared<VLWeblogEntry>();
            entry->postID = postID;
            entry->itemGUID = identifier;
        }
        m_entries.append(entry);
        // Filled in step with m_entries: the same index gives an entry and its identifier, which
        // is how a finished deletion finds what to strike off.
        m_entryIdentifiers.append(identifier);
    }
    if (m_entries.isEmpty()) {
        endJob();
        return;
    }
    if (const auto receiver = delegate())
        receiver->weblogJobWillDeleteEntries(*this, m_entries.size());
    startDeletingFromIndex(0);
}

bool VLDeletePostsWeblogJob::startDeleteForEntry(const VLWeblogEntryPointer &entry, VLError *error)
{
    m_currentEntry = entry;
    if (const auto receiver = delegate())
        receiver->weblogJobWillDeleteEntry(*this, entry);
    return weblogConnection()->deletePost(entry, error);
}

void VLDeletePostsWeblogJob::weblogConnectionDidDeletePostWithID(VLWeblogConnection &, const QString &)
{
    if (hasEnded())
        return;
    m_remainingPostIDs.removeOne(m_entryIdentifiers.value(m_entries.indexOf(m_currentEntry)));
    if (const auto receiver = delegate())
        receiver->weblogJobDidDeleteEntry(*this, m_currentEntry);
    startDeletingNextEntry();
}

void VLDeletePostsWeblogJob::weblogConnectionDidEncounterError(VLWeblogConnection &connection, const VLError &error)
{
    if (hasEnded())
        return;
    // A failure of the fetch goes to the base class, since without the posts there is nothing to
    // go by; only deletion errors are passed over.
    if (connection.requestType() != VLWeblogConnection::DeletePostRequest) {
        VLWeblogJob::weblogConnectionDidEncounterError(connection, error);
        return;
    }
    VLLog::log("Ignoring error while deleting posts: %@", error);
    startDeletingNextEntry();
}

void VLDeletePostsWeblogJob::startDeletingNextEntry()
{
    startDeletingFromIndex(m_entries.indexOf(m_currentEntry) + 1);
}

void VLDeletePostsWeblogJob::startDeletingFromIndex(qsizetype next)
{
    // A started deletion leaves the loop and its answer carries on later. With three entries, a
    // refusal at index 1 moves straight on to index 2; a refusal there too makes next 3 and the
    // job ends.
    while (!hasEnded() && next < m_entries.size()) {
        VLError error;
        if (startDeleteForEntry(m_entries.at(next), &error))
            return;
        VLLog::log("Ignoring error while deleting posts: %@", error);
        ++next;
    }
    endJob();
}
