/*
 * Runs a categories request and, for WordPress, starts a tags request on the same connection from
 * within the categories answer. The job ends right after that, while a shared pointer to itself
 * keeps it alive; the tags answer or error clears the pointer.
 */
#include "VLGetCategoriesWeblogJob.h"

#include "VLWeblog.h"
#include "VLWeblogConnection.h"

VLGetCategoriesWeblogJob::VLGetCategoriesWeblogJob(const std::shared_ptr<VLWeblog> &weblog)
    : VLWeblogJob(weblog, VLWeblogConnection::GetCategoriesRequest)
{
}

bool VLGetCategoriesWeblogJob::startRequest(VLError *error)
{
    return weblogConnection()->getCategories(error);
}

void VLGetCategoriesWeblogJob::weblogConnectionDidGetCategories(VLWeblogConnection &connection,
                                                                const QList<QVariantMap> &)
{
    if (hasEnded())
        return;
    if (weblog()->weblogSoftware() == VLWeblog::WordPressSoftware) {
        if (const auto receiver = delegate())
            receiver->weblogJobWillStartGettingTags(*this);
        VLError error;
        if (connection.getTags(&error))
            m_awaitingTags = shared_from_this();
        else
            reportError(error, false);
    }
    endJob();
}

void VLGetCategoriesWeblogJob::weblogConnectionDidGetTags(VLWeblogConnection &, const QStringList &)
{
    // This may destroy the job, so no member may be touched afterwards.
    m_awaitingTags.reset();
}

void VLGetCategoriesWeblogJob::weblogConnectionDidEncounterError(VLWeblogConnection &connection,
                                                                 const VLError &error)
{
    // Both requests use one connection, so its current request type tells which of them failed.
    if (connection.requestType() == VLWeblogConnection::GetTagsRequest) {
        m_awaitingTags.reset();
        return;
    }
    VLWeblogJob::weblogConnectionDidEncounterError(connection, error);
}
