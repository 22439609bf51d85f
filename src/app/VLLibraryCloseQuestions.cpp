/*
 * Gathers what closing the library would interrupt and puts up to two modal questions about it.
 * The facts are collected into a plain PublishingState first, and the questions work from that
 * value, so the decision itself asks no manager anything.
 */
#include "VLLibraryCloseQuestions.h"

#include "model/VLLibrary.h"
#include "model/VLLibraryDevice.h"
#include "model/VLLibraryManager.h"
#include "platform/VLAlert.h"
#include "platform/VLUserDefaults.h"
#include "publishing/VLPublishManager.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("VLLibraryCloseQuestions", text);
}

} // namespace

VLLibraryCloseQuestions::PublishingState VLLibraryCloseQuestions::currentState()
{
    const VLPublishManager &publishManager = VLPublishManager::sharedManager();
    // There may be no open library, or no device for its scheduled feeds; the && chain below tests
    // both before asking the device whether it is this computer.
    const auto &library = VLLibraryManager::sharedManager().library();
    PublishingState state;
    state.jobRunning = publishManager.hasJobsInProgress();
    state.schedulesOnThisComputer = library && library->deviceForScheduledFeeds() &&
                                    library->deviceForScheduledFeeds()->isCurrentDevice();
    state.hasScheduledJobs = !publishManager.scheduledJobs().isEmpty();
    return state;
}

bool VLLibraryCloseQuestions::mayCloseLibrary(const PublishingState &state)
{
    if (state.jobRunning) {
        const VLAlert alert{tr("There are unfinished publishing jobs in progress."),
                            tr("Are you sure you want to quit? This will cancel any incomplete jobs."),
                            {tr("Quit"), tr("Cancel")}};
        // The answer is the index into the button titles, so 0 is "Quit" and any other answer
        // keeps the library open. "Quit" here does not skip the question about scheduled jobs.
        if (alert.runModal() != 0)
            return false;
    }
    if (!state.schedulesOnThisComputer || !state.hasScheduledJobs)
        return true;
    // The setting silences only the question about scheduled jobs; a running job is asked about
    // regardless.
    if (!VLUserDefaults::standardUserDefaults().boolForKey(
            QStringLiteral("VLScheduledPublishAskBeforeQuitting")))
        return true;
    const VLAlert alert{tr("Jobs are scheduled to be published."),
                        tr("If you quit now, publish jobs that are scheduled will not be run. Are you sure "
                           "you want to quit?"),
                        {tr("Quit"), tr("Cancel")}};
    return alert.runModal() == 0;
}
