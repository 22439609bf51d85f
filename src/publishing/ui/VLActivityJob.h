#pragma once

#include <memory>
#include <variant>

class VLPublishJob;
class VLSharingJob;
class VLWeblogJob;

// A job the activity window shows: a publish job (plain or a scheduled run), a weblog job or a sharing job.
using VLActivityJob =
    std::variant<std::shared_ptr<VLPublishJob>, std::shared_ptr<VLWeblogJob>, std::shared_ptr<VLSharingJob>>;

// The job object itself, as its notifications name it.
const void *activityJobObject(const VLActivityJob &job);
bool activityJobIsError(const VLActivityJob &job);
