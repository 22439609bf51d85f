#pragma once

#include "publishing/ui/VLActivityJob.h"
#include "publishing/ui/VLActivityPanelController.h"
#include "publishing/ui/VLActivityView.h"

#include <QWidget>

namespace VLTest {

// The shared activity window outlives a test: every job leaves it and it closes, so that the next test
// finds it empty and hidden.
inline void emptyAndCloseActivityWindow()
{
    VLActivityPanelController &controller = VLActivityPanelController::sharedActivityController();
    for (const VLActivityJob &job : controller.activityView()->jobs())
        controller.activityView()->removeJob(activityJobObject(job));
    controller.window()->close();
}

} // namespace VLTest
