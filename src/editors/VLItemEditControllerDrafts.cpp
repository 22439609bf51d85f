/*
 * Keeps the edited item in a draft file and takes in changes made to that file from outside.
 * Autosave copies the item, writes the copy on a queue and posts the result back to the main
 * queue, while saveEditedData writes the item itself at once on the calling thread. Both go
 * through the same coordinated write with the editor's presenter and end in reportDraftWrite. In
 * the other direction, checkWhetherToRestoreFromDraftFile either reads the draft in place of the
 * item or first asks the user which version to keep. A shared generation number lets queued writes
 * be called off.
 */
#include "VLItemEditController.h"

#include "VLItemDraftPresenter.h"
#include "VLItemEditWindow.h"

#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLLibraryManager.h"
#include "platform/VLAlert.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLLog.h"
#include "platform/VLMainQueue.h"
#include "platform/VLOperationQueue.h"
#include "platform/VLUndoManager.h"

#include <QFileInfo>
#include <QTimer>
#include <QWidget>

namespace {

// Writes the item to its draft file under coordination, so that the presenter is not told of its own
// write while the feed's presenter is. Answers the failure's text, empty on success. Any thread.
QString writeItemDraft(VLFeedItem &draft, const QUrl &url, VLFilePresenter *presenter)
{
    VLError error;
    VLFileCoordinator coordinator(presenter);
    const bool written = coordinator.coordinateWritingItemAtURL(
        url, VLFileCoordinator::WritingNormally, &error,
        [&draft](const QUrl &writeURL, VLError *writeError) { return draft.writeDraftToURL(writeURL, writeError); });
    if (written)
        return {};
    // The fallback text matters: callers read an empty answer as success, so a failure without an
    // error object still has to say something.
    return error.isNull() ? QStringLiteral("unknown error") : error.toString();
}

} // namespace

void VLItemEditController::startPresentingDraft()
{
    if (!feed())
        return;
    // The presenter is given its address before it is registered, so it is already watching the
    // right file when coordination first reaches it.
    m_draftPresenter->setPresentedItemURL(m_item->draftsFileURL());
    VLFileCoordinator::addFilePresenter(m_draftPresenter);
}

void VLItemEditController::stopPresentingDraft()
{
    VLFileCoordinator::removeFilePresenter(m_draftPresenter.get());
}

// --- Writing

void VLItemEditController::autosaveEditedItem()
{
    // A timer still running would otherwise fire for changes that this save already covers.
    cancelAutosaveTimer();
    if (!m_window || !m_window->isVisible() || !feed())
        return;
    std::shared_ptr<VLFeedItem> draft;
    {
        // Copying may set properties that register undo; the pause keeps the copy out of the
        // user's undo history.
        VLUndoRegistrationPause pause(m_undoManager.get());
        draft = m_item->copy();
    }
    const QUrl url = m_item->draftsFileURL();
    // Taken when the write is queued and compared when it runs. If this is 4 and cancelDraftWrites
    // raises the counter to 5 in between, the write finds 5 and returns without touching the file.
    const quint64 generation = m_autosaveGeneration->load();
    // The copy lives only on the queue: the editor may go on editing, and may be gone, while it is written.
    m_autosaveQueue->addOperation([editor = QPointer<VLItemEditController>(this), draft, url,
                                   presenter = m_draftPresenter, generationNow = m_autosaveGeneration,
                                   generation, saveAsDraft = m_saveAsDraft] {
        if (generationNow->load() != generation || !saveAsDraft)
            return;
        const QString failure = writeItemDraft(*draft, url, presenter.get());
        // The report may show an alert and changes editor state, so it runs on the main queue,
        // where the editor is checked for still being there.
        VLMainQueue::post([editor, failure] {
            if (editor)
                editor->reportDraftWrite(failure.isEmpty(), failure);
        });
    });
}

bool VLItemEditController::saveEditedData()
{
    const QUrl url = m_item->draftsFileURL();
    // Writes the live item without a copy, which works because the call does not return until the
    // write is done.
    const QString failure = writeItemDraft(*m_item, url, m_draftPresenter.get());
    reportDraftWrite(failure.isEmpty(), failure);
    return failure.isEmpty();
}

// A draft that cannot be written leaves the edits in memory only: the user hears of it once, until a
// write succeeds again; every later change tries again.
void VLItemEditController::reportDraftWrite(bool written, const QString &errorText)
{
    // A success clears the flag, so a later failure is shown to the user again. Failures in
    // between are still logged.
    if (written) {
        m_draftFailureReported = false;
        return;
    }
    VLLog::log("Error creating draft file: %@", errorText);
    if (m_draftFailureReported)
        return;
    m_draftFailureReported = true;
    VLAlert alert;
    alert.messageText = tr("The draft of this item could not be saved.");
    alert.informativeText =
        tr("Your changes are kept in this window only until it is saved or closed. %1").arg(errorText);
    alert.buttonTitles = {tr("OK")};
    if (m_window && m_window->isVisible())
        alert.beginSheetModalForWindow(m_window, [](const VLAlert::Response &) {});
    else
        alert.runModal();
}

bool VLItemEditController::commitAndAutosave()
{
    // The commit comes first, so that the draft holds what is in the fields; if it fails, nothing
    // is written.
    return commitEditing() && saveEditedData();
}

void VLItemEditController::startAutosaveTimer()
{
    // A running timer is left alone: further typing does not push the save back, so steady typing
    // cannot postpone it forever.
    if (m_autosaveQueue->operationCount() > 0 || m_autosaveTimer->isActive())
        return;
    // autosaveEditedItem copies this flag into the queued write, which does nothing when it is
    // false.
    m_saveAsDraft = true;
    m_autosaveTimer->start();
}

void VLItemEditController::cancelAutosaveTimer()
{
    m_autosaveTimer->stop();
}

bool VLItemEditController::isAutosaveTimerActive() const
{
    return m_autosaveTimer->isActive();
}

int VLItemEditController::pendingDraftWriteCount() const
{
    return m_autosaveQueue->operationCount();
}

void VLItemEditController::waitForDraftWrites()
{
    // Waits for the writes but not for their reports, which are posted to the main queue and may
    // still be waiting there.
    m_autosaveQueue->waitUntilAllOperationsAreFinished();
}

void VLItemEditController::cancelDraftWrites()
{
    // Calls off queued writes that have not yet passed their generation check. One already past it
    // runs to its end, so a caller that needs the file left alone must also wait.
    ++*m_autosaveGeneration;
}

// --- Outside changes

void VLItemEditController::checkWhetherToRestoreFromDraftFile()
{
    if (!itemEdited()) {
        restoreFromDraftFile();
        return;
    }
    // An autosave during the question would overwrite the outside version the user is being asked
    // about.
    cancelAutosaveTimer();
    // Further outside changes while the sheet is open add no second question; Update reads the
    // file as it is when the user answers.
    if (m_restoreQuestionShown)
        return;
    m_restoreQuestionShown = true;
    VLAlert alert;
    alert.messageText = tr("This item has been changed externally. Update to that version?");
    alert.informativeText = tr("Any unsaved changes will be lost.");
    alert.buttonTitles = {tr("Update"), tr("Keep This Version")};
    alert.beginSheetModalForWindow(window(), [editor = QPointer<VLItemEditController>(this)](
                                                 const VLAlert::Response &response) {
        if (!editor)
            return;
        editor->m_restoreQuestionShown = false;
        if (response.button == 0)
            editor->restoreFromDraftFile();
        else
            editor->saveEditedData();
    });
}

void VLItemEditController::restoreFromDraftFile()
{
    const std::shared_ptr<VLFeed> itemFeed = feed();
    if (!itemFeed)
        return;
    const QUrl url = m_item->draftsFileURL();
    // A draft that has been removed leaves the edited item as it is.
    if (!QFileInfo::exists(url.toLocalFile()))
        return;
    std::shared_ptr<VLFeedItem> draft;
    VLError error;
    VLFileCoordinator coordinator(m_draftPresenter.get());
    coordinator.coordinateReadingItemAtURL(url, &error, [&](const QUrl &readURL, VLError *readError) {
        draft = VLFeedItem::draftItemFromURL(readURL, itemFeed, readError);
        return draft != nullptr;
    });
    // An unreadable draft is logged and the current item stays; nothing of the editor has been
    // changed up to here.
    if (!draft) {
        VLLog::log("Error reading draft: %@", error.isNull() ? QStringLiteral("unreadable file") : error.toString());
        return;
    }
    draft->setFeed(itemFeed);
    // Held across setItem and put back below, so that replacing the edited item does not change
    // which item a save replaces.
    const std::shared_ptr<VLFeedItem> original = m_originalItem;
    forgetItemUndo();
    setItem(draft);
    m_openedFromDraft = true;
    // A save still replaces the feed's own item, which the feed finds by GUID, never the draft read here.
    m_originalItem = original;
    // The item now matches its draft file, and the old undo actions belong to the item that was
    // replaced.
    setChangeCount(0);
    m_undoManager->removeAllActions();
}
