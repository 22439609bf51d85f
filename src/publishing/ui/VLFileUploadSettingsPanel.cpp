/*
 * Turns the shared upload settings panel into a sheet for uploading one file.
 */
#include "VLFileUploadSettingsPanel.h"

VLFileUploadSettingsPanel::VLFileUploadSettingsPanel(QWidget *parent) : VLUploadSettingsPanel(parent)
{
    setWindowTitle(tr("Upload File"));
    setSaveButtonTitle(tr("Upload"));
    setRemoveVisible(false);
    setSaveNeedsServer(true);
}
