/*
 * Both functions visit whichever of the three pointers the job holds; an empty pointer gives a
 * null address and no error.
 */
#include "VLActivityJob.h"

#include "publishing/VLPublishJob.h"
#include "weblogs/VLSharingJob.h"
#include "weblogs/VLWeblogJob.h"

const void *activityJobObject(const VLActivityJob &job)
{
    return std::visit([](const auto &held) -> const void * { return held.get(); }, job);
}

bool activityJobIsError(const VLActivityJob &job)
{
    return std::visit([](const auto &held) { return held && held->isError(); }, job);
}
