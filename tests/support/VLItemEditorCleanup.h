#pragma once

#include "editors/VLItemCategoriesController.h"
#include "editors/VLItemEditManager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>

namespace VLTest {

// Closes every item editor and categories window without questions and lets them go, so that no window or
// draft of one test reaches the next.
inline void closeAllItemEditors()
{
    VLItemEditManager &manager = VLItemEditManager::sharedManager();
    manager.closeAndRemoveEditorsForItems(manager.itemsForOpenEditingWindows());
    for (VLItemCategoriesController *controller : QList(manager.categoryEditors()))
        controller->close();
    // Closed editors go once the event loop comes back, and their draft removals run from it.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace VLTest
