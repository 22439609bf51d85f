/*
 * Follows the background save of a media file and shows its progress on a sheet. However the save
 * ends, the sheet is closed and a window close that was waiting for the save is either carried on
 * or called off. The cancel button merely asks the file to stop; the sheet is closed when
 * mediaFileDidCancelSave() arrives.
 */
#include "VLItemEditController.h"

#include "VLItemEditWindow.h"

#include "feedxml/VLMediaFile.h"
#include "feedxml/ui/VLMediaSaveProgressPanel.h"
#include "model/VLFeedItem.h"
#include "model/VLItemEnclosure.h"
#include "platform/VLAlert.h"
#include "platform/VLError.h"
#include "platform/VLLog.h"
#include "platform/VLUndoManager.h"

VLMediaSaveProgressPanel *VLItemEditController::mediaSaveProgressPanel() const
{
    return m_mediaSaveProgressPanel.get();
}

void VLItemEditController::mediaFileWillStartSave(VLMediaFile &mediaFile)
{
    // Media files are always shared; the alias keeps this one without a cast through the class chain.
    if (const std::shared_ptr<VLLibraryObject> owner = mediaFile.weak_from_this().lock())
        m_savingMediaFile = std::shared_ptr<VLMediaFile>(owner, &mediaFile);
    // Made for the first save and used again for later ones.
    if (!m_mediaSaveProgressPanel)
        m_mediaSaveProgressPanel = std::make_unique<VLMediaSaveProgressPanel>();
    m_mediaSaveProgressPanel->showProgressSheetForFileWithName(mediaFile.displayName(), window(), this);
    m_mediaSaveProgressPanel->setProgressMaxValue(1.0);
}

void VLItemEditController::mediaFileDidUpdateProgress(VLMediaFile &, double progress)
{
    // The save reports the whole fraction done so far, not a step.
    if (m_mediaSaveProgressPanel)
        m_mediaSaveProgressPanel->setProgressValue(progress);
}

void VLItemEditController::mediaFileDidEncounterError(VLMediaFile &mediaFile, const VLError &error)
{
    VLLog::log("Error saving media file: %@", error.toString());
    VLAlert alert(tr("An error occurred saving the file \"%1\"").arg(mediaFile.displayName()),
                  error.localizedDescription());
    alert.runModal();
    closeMediaSaveSheet();
    endCloseAfterMediaFileSave(false);
}

void VLItemEditController::mediaFileDidCancelSave(VLMediaFile &)
{
    closeMediaSaveSheet();
    endCloseAfterMediaFileSave(false);
}

void VLItemEditController::mediaFileDidFinishSave(VLMediaFile &mediaFile)
{
    closeMediaSaveSheet();
    {
        // The length follows from the saved file and is no edit of the user's, so it stays out of
        // the undo history. The block ends the pause before updateItemAfterSave() runs.
        VLUndoRegistrationPause pause(m_undoManager.get());
        m_item->enclosure()->setLength(quint64(mediaFile.fileSize()));
    }
    endCloseAfterMediaFileSave(updateItemAfterSave());
}

void VLItemEditController::mediaSavePanelCancelButtonWasClicked(VLMediaSaveProgressPanel &)
{
    // The reference is weak, so a click after the file has gone does nothing.
    if (const std::shared_ptr<VLMediaFile> mediaFile = m_savingMediaFile.lock())
        mediaFile->cancelBackgroundSave();
}

void VLItemEditController::closeMediaSaveSheet()
{
    if (m_mediaSaveProgressPanel)
        m_mediaSaveProgressPanel->close();
    m_savingMediaFile.reset();
}

void VLItemEditController::endCloseAfterMediaFileSave(bool saved)
{
    // Reads and clears the flag in one step, so a waiting close is answered once. A save that no
    // close was waiting for ends here.
    if (!std::exchange(m_willCloseAfterMediaFileSave, false))
        return;
    if (saved)
        closeAfterQuestions();
    else
        postDidCancelClose();
}
