#pragma once

#include "VLWeblogJob.h"

// Fetches a weblog's categories, which the connection stores in the record (the manager then merges them
// into the feeds); on WordPress it then asks for the tags and ends without waiting for them: the answer
// lands in the record later, and a failure of it is no error of the job.
class VLGetCategoriesWeblogJob : public VLWeblogJob
{
public:
    explicit VLGetCategoriesWeblogJob(const std::shared_ptr<VLWeblog> &weblog);

protected:
    bool startRequest(VLError *error) override;
    void weblogConnectionDidGetCategories(VLWeblogConnection &connection, const QList<QVariantMap> &) override;
    void weblogConnectionDidGetTags(VLWeblogConnection &, const QStringList &) override;
    void weblogConnectionDidEncounterError(VLWeblogConnection &connection, const VLError &error) override;

private:
    // Held from an accepted tags request until its answer, so that the answer still reaches the record
    // after the job has ended and been let go.
    std::shared_ptr<VLWeblogJob> m_awaitingTags;
};
