#include "VLAppController.h"
#include "VLScriptingService.h"

#include "VLLibraryCloseQuestions.h"

#include "editors/VLItemEditManager.h"
#include "librarywindow/VLLibraryController.h"
#include "librarywindow/VLLibraryItemsController.h"
#include "model/VLFileManager.h"
#include "model/VLLibraryManager.h"
#include "platform/VLAlert.h"
#include "platform/VLLog.h"

bool VLAppController::canCloseLibrary()
{
    return VLLibraryCloseQuestions::mayCloseLibrary(VLLibraryCloseQuestions::currentState());
}

bool VLAppController::applicationShouldTerminate()
{
    if (!canCloseLibrary())
        return false;
    VLItemEditManager::sharedManager().autosaveAllEditors();
    return true;
}

void VLAppController::terminate()
{
    finishTermination(true);
}

void VLAppController::terminateWithoutQuestions()
{
    finishTermination(false);
}

void VLAppController::finishTermination(bool askQuestions)
{
    if (m_terminating)
        return;
    // With its package deleted or moved away there is nothing to ask about and nowhere to save: any write
    // would make the package anew.
    const bool libraryGone = VLLibraryManager::sharedManager().isLibraryGone();
    if (askQuestions && !libraryGone && !applicationShouldTerminate())
        return;
    if (!askQuestions && !libraryGone)
        VLItemEditManager::sharedManager().autosaveAllEditors();
    m_terminating = true;
    applicationWillTerminate(askQuestions);
    m_exitHandler(m_exitStatus);
}

void VLAppController::applicationWillTerminate(bool askOnSaveError)
{
    VLLog::log("App quitting");
    if (m_launched)
        writeRestorableState();
    // Scripts find the program gone before its library closes.
    if (m_scriptingService)
        m_scriptingService->unregister();
    if (m_libraryController) {
        m_libraryController->saveFrame();
        m_libraryController->libraryItemsController()->saveSortDescriptors();
    }

    VLLibraryManager &manager = VLLibraryManager::sharedManager();
    for (;;) {
        VLError error;
        const bool saved = manager.saveLibrary(&error);
        // Changes of single feeds and items wait on the save queue: they must reach the disk as well.
        manager.operationQueue().waitUntilAllOperationsAreFinished();
        if (saved)
            break;
        VLLog::log("Error saving library when quitting: %@", error);
        if (!askOnSaveError)
            break;
        const VLAlert alert{tr("The library couldn't be saved."),
                            error.localizedDescription(),
                            {tr("Try Again"), tr("Quit Anyway")}};
        if (alert.runModal() != 0)
            break;
    }
    VLFileManager::removeTemporaryDirectoryForApplication();
}

void VLAppController::applicationShouldHandleReopen()
{
    if (m_libraryController)
        m_libraryController->showWindow();
}
