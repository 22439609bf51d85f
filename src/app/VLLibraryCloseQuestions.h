#pragma once

// Whether the open library may be closed (to quit, or to open another one): publishing that is running, or
// scheduled to run on this computer, would be abandoned, so the user is asked first.
namespace VLLibraryCloseQuestions {

struct PublishingState
{
    bool jobRunning = false;
    // The library's scheduled jobs run on this computer (a shared library may run them on another).
    bool schedulesOnThisComputer = false;
    bool hasScheduledJobs = false;
};

// The publishing state of the open library, from the publish manager.
PublishingState currentState();

// Asks about a running job, then about scheduled jobs (unless "VLScheduledPublishAskBeforeQuitting" is
// off); true when nothing needed asking or the user chose "Quit" each time.
bool mayCloseLibrary(const PublishingState &state);

} // namespace VLLibraryCloseQuestions
