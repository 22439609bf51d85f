/*
 * Decides whether an editor window may close and tidies up when it does. windowShouldClose lets an
 * unedited item go at once; otherwise it refuses and shows a sheet, whose answer reaches
 * answerCloseQuestion later and may close the window through closeAfterQuestions. m_saveAsDraft
 * carries the decision on to windowWillClose, which has the draft removed unless the flag is set.
 */
#include "VLItemEditController.h"

#include "VLItemEditManager.h"
#include "VLItemEditWindow.h"

#include "controls/VLItemErrorPanel.h"
#include "controls/VLWindowCloseNotifications.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "platform/VLAlert.h"
#include "platform/VLMainQueue.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLOperationQueue.h"
#include "platform/VLUserDefaults.h"

#include <QTimer>

void VLItemEditController::closeWindow()
{
    window()->close();
}

void VLItemEditController::closeWithoutSave()
{
    window();
    m_window->closeWithoutQuestions();
}

void VLItemEditController::postDidCancelClose()
{
    VLNotificationCenter::defaultCenter().postNotification(VLWindowDidCancelCloseNotification, window());
}

bool VLItemEditController::windowShouldClose()
{
    // Pending edits are committed before itemEdited() is asked, so that it can take them into
    // account.
    if (!commitEditing()) {
        postDidCancelClose();
        return false;
    }
    if (!itemEdited()) {
        // A draft opened and left alone stays as it is.
        if (m_openedFromDraft)
            m_saveAsDraft = true;
        return true;
    }
    // A second request while the question is on screen, or while a close waits for a media save, waits
    // for that answer or that save.
    if (m_closeQuestionShown || m_willCloseAfterMediaFileSave)
        return false;
    m_closeQuestionShown = true;
    showEditView(this);
    VLAlert alert;
    alert.messageText = tr("Do you want to save the changes to this item before closing?");
    alert.informativeText = tr("If you don't save, your changes will be lost.");
    alert.buttonTitles = {tr("Save"), tr("Cancel"), tr("Don't Save")};
    alert.checkboxTitle = tr("Keep as draft");
    alert.checkboxState = m_openedFromDraft;
    // The answer may come after this method has returned, so the editor is held by a QPointer,
    // which turns null if the editor is deleted first.
    alert.beginSheetModalForWindow(window(), [editor = QPointer<VLItemEditController>(this)](
                                                 const VLAlert::Response &response) {
        if (editor)
            editor->answerCloseQuestion(response.button, response.checkboxState);
    });
    return false;
}

// button is an index into buttonTitles: 0 is Save, 1 is Cancel and 2 is Don't Save. Values other
// than 0 and 2 are treated as Cancel. The shown flag is cleared first so that a later close
// request can ask again.
void VLItemEditController::answerCloseQuestion(int button, bool keepAsDraft)
{
    m_closeQuestionShown = false;
    m_saveAsDraft = keepAsDraft;
    if (button == 2) {
        if (!(m_openedFromDraft && keepAsDraft))
            removeDraftOfOriginal();
        closeAfterQuestions();
        return;
    }
    if (button != 0) {
        postDidCancelClose();
        return;
    }
    const auto saveAndClose = [this] {
        switch (saveItem()) {
        case Saved:
            closeAfterQuestions();
            break;
        case SavingInBackground:
            // The window stays open for now, and the flag keeps windowShouldClose from asking
            // again in the meantime.
            m_willCloseAfterMediaFileSave = true;
            break;
        case SaveFailed:
            postDidCancelClose();
            break;
        }
    };
    // Saving as a draft skips validation. Otherwise a failed check leads to a second question,
    // which is given one callback to save anyway and one to announce the cancelled close.
    if (!m_saveAsDraft && !validateItemForSave(true, true)) {
        askWhetherToSaveWithErrors(saveAndClose, [this] { postDidCancelClose(); });
        return;
    }
    saveAndClose();
}

void VLItemEditController::closeAfterQuestions()
{
    if (m_window)
        m_window->closeWithoutQuestions();
}

void VLItemEditController::windowWillClose()
{
    // Pending writes and the timer are stopped before the wait, and the draft is removed only
    // after it; a write still running could otherwise bring the draft back.
    cancelDraftWrites();
    cancelAutosaveTimer();
    // Nothing is written after the close: a write already running ends first.
    waitForDraftWrites();
    if (!m_saveAsDraft) {
        // The task captures copies instead of this, so it does not depend on the editor or its
        // members when it runs.
        VLMainQueue::post([feed = feed(), item = m_item, presenter = m_draftPresenter] {
            if (feed)
                removeItemDraft(*feed, item, presenter.get());
        });
    }
    // A window that was never shown has no frame of the user's to remember.
    if (m_window->isVisible())
        VLUserDefaults::standardUserDefaults().setObject(m_window->saveGeometry(), m_frameAutosaveName);
    VLNotificationCenter::defaultCenter().postNotification(VLWindowWillCloseNotification,
                                                           static_cast<QWidget *>(m_window));
    if (m_errorPanel)
        m_errorPanel->closePanel();
    stopPresentingDraft();
    // Keep this last: the editor's members should not be used once the manager has let go of it.
    if (m_itemManager)
        m_itemManager->removeEditor(this);
}
