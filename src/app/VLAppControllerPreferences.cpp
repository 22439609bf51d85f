/*
 * Shows the preferences window, creating its controller on first use and reusing it afterwards.
 */
#include "VLAppController.h"
#include "VLPrefsController.h"
#include "VLSoftwareUpdater.h"

void VLAppController::showPreferences()
{
    if (!m_prefsController)
        m_prefsController = std::make_unique<VLPrefsController>(m_softwareUpdater.get());
    m_prefsController->showPrefsWindow();
}
