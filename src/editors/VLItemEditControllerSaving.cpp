/*
 * Validates the edited item, saves it into the feed or keeps it as a draft, and reverts it.
 * saveDocument checks the item, asks where needed and records the choice in m_saveAsDraft, which
 * has to be set before saveAfterChecks calls saveItem. saveItem commits the fields, stops draft
 * writing, runs the optional media step and ends in updateItemAfterSave, which swaps the item in
 * and writes the feed file. The sheets answer later, so their callbacks hold the editor through a
 * QPointer and give up when it is gone.
 */
#include "VLItemEditController.h"

#include "VLItemDraftPresenter.h"
#include "VLItemSaveRules.h"

#include "controls/VLItemErrorPanel.h"
#include "feedxml/VLFeedXMLFileManager.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "platform/VLAlert.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

// --- Validation

bool VLItemEditController::validateItemForSave(bool forSave, bool includeTransientErrors)
{
    // A save commits the fields first, so that text still in an editor field is part of what gets
    // validated. A refused commit returns before validationDidFinish is emitted.
    if (forSave && !commitEditing())
        return false;
    bool valid = m_item->validate();
    if (!forSave && !valid) {
        // Outside a save, the errors left in the item's list decide. One transient error alone is
        // removed and the item counts as valid; a transient and a lasting one leave one error, so
        // it does not.
        if (!includeTransientErrors)
            VLItemSaveRules::removeTransientErrors(m_item->errors(), *m_item);
        valid = m_item->errors().isEmpty();
    }
    emit validationDidFinish();
    return valid;
}

// Can be null, since showErrors makes the panel on first use.
VLItemErrorPanel *VLItemEditController::errorPanel() const
{
    return m_errorPanel;
}

void VLItemEditController::showErrors()
{
    if (!m_errorPanel) {
        m_errorPanel = new VLItemErrorPanel();
        m_errorPanel->setEditController(this);
    }
    m_errorPanel->showPanelForItem(m_item);
}

// The question for an item with errors: its three answers, each with what follows it.
void VLItemEditController::askWhetherToSaveWithErrors(const std::function<void()> &saveDraft,
                                                      const std::function<void()> &notSaved)
{
    VLAlert alert;
    alert.messageText = tr("The item cannot be saved because it has errors.");
    alert.informativeText = tr("Choose \"Show Errors\" to view the errors, or save the item as a draft.");
    alert.buttonTitles = {tr("Show Errors"), tr("Cancel"), tr("Save Draft")};
    alert.helpAnchor = ValidationHelpAnchor;
    // The QPointer is tested before either callback runs, which is why saveDocument can pass a
    // saveDraft that captures a bare this.
    alert.beginSheetModalForWindow(window(), [editor = QPointer<VLItemEditController>(this), saveDraft,
                                              notSaved](const VLAlert::Response &response) {
        if (!editor)
            return;
        // The button number is the position in buttonTitles: 0 shows the errors, 1 cancels, 2
        // saves a draft. Whatever is not 2 counts as not saved, a sheet closed without an answer
        // included.
        if (response.button == 2) {
            editor->m_saveAsDraft = true;
            saveDraft();
            return;
        }
        notSaved();
        if (response.button == 0)
            editor->showErrors();
    });
}

// --- Saving

void VLItemEditController::saveDocument()
{
    // Taken before validation commits the fields; saveAfterChecks puts it back once the save has
    // succeeded.
    saveEditingState();
    if (!validateItemForSave(true, true)) {
        askWhetherToSaveWithErrors([this] { saveAfterChecks(); }, [] {});
        return;
    }
    const std::shared_ptr<VLFeed> itemFeed = feed();
    // An item the feed already holds under its original GUID is an update, so it goes to the feed
    // without the draft question.
    if (itemFeed && itemFeed->itemWithGUID(m_originalItem->guid())) {
        m_saveAsDraft = false;
        saveAfterChecks();
        return;
    }
    if (!VLUserDefaults::standardUserDefaults().boolForKey(AskWhenSavingKey)) {
        m_saveAsDraft = false;
        saveAfterChecks();
        return;
    }
    VLAlert alert;
    alert.messageText = tr("Save item to the feed?");
    alert.informativeText =
        tr("This item is currently a draft. Do you want to save it to the feed or keep it as a draft?");
    alert.buttonTitles = {tr("Save"), tr("Cancel"), tr("Save Draft")};
    alert.beginSheetModalForWindow(window(), [editor = QPointer<VLItemEditController>(this)](
                                                 const VLAlert::Response &response) {
        // Cancel and a sheet that ended without an answer leave m_saveAsDraft as it was. Button 0
        // then stores false and button 2 stores true.
        if (!editor || response.button == 1 || response.button == VLAlert::NoAnswer)
            return;
        editor->m_saveAsDraft = response.button == 2;
        editor->saveAfterChecks();
    });
}

void VLItemEditController::saveAfterChecks()
{
    // A media save that goes on in the background returns something other than Saved, so the
    // editing state is not restored here in that case.
    if (saveItem() == Saved)
        restoreEditingState();
}

VLItemEditController::SaveResult VLItemEditController::saveItem()
{
    if (!commitEditing())
        return SaveFailed;
    // Draft writing has to be at rest before this save writes. A late autosave could otherwise put
    // older text over the new draft, or bring back the draft file that removeDraftOfOriginal
    // deletes.
    cancelAutosaveTimer();
    cancelDraftWrites();
    waitForDraftWrites();
    if (m_saveAsDraft) {
        // A draft that did not reach the disk is no saved draft: the edits stay counted.
        if (!saveEditedData())
            return SaveFailed;
    } else if (!emptyFieldsAllowSave()) {
        // Empty required fields block a save to the feed but not a draft, which may be incomplete.
        return SaveFailed;
    }
    if (m_mediaFileSaveStep) {
        SaveResult mediaResult;
        {
            // Changes the media step makes to the item do not become undo steps. The pause ends
            // when the step returns, even if its work continues in the background.
            VLUndoRegistrationPause pause(m_undoManager.get());
            mediaResult = m_mediaFileSaveStep();
        }
        // A background save finishes the item's save through the media-save delegate calls.
        if (mediaResult != Saved)
            return mediaResult;
    }
    return updateItemAfterSave() ? Saved : SaveFailed;
}

bool VLItemEditController::emptyFieldsAllowSave()
{
    const QStringList emptyFields = VLItemSaveRules::emptyRequiredFieldNames(*m_item);
    if (emptyFields.isEmpty())
        return true;
    // The sheet just informs: its answer is ignored, and the save is refused without waiting for
    // it.
    VLItemSaveRules::emptyFieldsAlert(emptyFields).beginSheetModalForWindow(window(),
                                                                             [](const VLAlert::Response &) {});
    return false;
}

bool VLItemEditController::updateItemAfterSave()
{
    {
        VLUndoRegistrationPause pause(m_undoManager.get());
        // One timestamp serves both fields, so a new publication date and the last-edited date
        // agree exactly.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (m_autoUpdatePubDate)
            m_item->setPubDate(now);
        // An existing GUID is kept, because the feed and the editor registry find the item by it.
        if (m_item->guid().isEmpty())
            m_item->generateGUID();
        m_item->itemAttributes()->setLastEdited(now);
    }
    // Read before the count is zeroed, so that a failed feed write can restore it.
    const qint64 unsavedChanges = m_changeCount;
    forgetItemUndo();
    // The item is about to be handed to the feed, so later changes to it must not land in this
    // editor's undo stack.
    m_item->setUndoManager(nullptr);
    setChangeCount(0);

    const std::shared_ptr<VLFeedItem> saved = m_item;
    // Built before setItem runs, so the observers of both notifications receive the same pair of
    // items.
    const QVariantMap userInfo = {{QStringLiteral("item"), QVariant::fromValue(saved)},
                                  {QStringLiteral("originalItem"), QVariant::fromValue(m_originalItem)}};
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    center.postNotification(VLItemEditControllerWillSaveItemNotification, this, userInfo);
    const std::shared_ptr<VLFeed> itemFeed = feed();
    {
        // Replacing the item would rewrite the feed file at once; observers of did-save must see the feed
        // before its file changes, so the one write is the save below.
        std::optional<VLFeedXMLFileManager::SaveSuspension> suspension;
        // The suspension lasts until the end of this block. The call to save must stay outside it.
        if (itemFeed && itemFeed->feedXMLFileManager())
            suspension.emplace(*itemFeed->feedXMLFileManager());
        // A draft save leaves the feed's own item in place.
        if (!m_saveAsDraft && itemFeed)
            itemFeed->replaceItem(m_originalItem, saved);
        setItem(saved);
        center.postNotification(VLItemEditControllerDidSaveItemNotification, this, userInfo);
    }
    if (!itemFeed)
        return false;
    if (!itemFeed->save()) {
        // The draft stays the one copy of the edits on disk, and the editor still shows them as unsaved.
        setChangeCount(qMax<qint64>(unsavedChanges, 1));
        saveEditedData();
        return false;
    }
    // The draft goes only after the feed file has been written; deleting it earlier could lose the
    // edits if the write failed.
    if (!m_saveAsDraft)
        removeDraftOfOriginal();
    return true;
}

void VLItemEditController::removeDraftOfOriginal()
{
    if (const std::shared_ptr<VLFeed> itemFeed = feed())
        removeItemDraft(*itemFeed, m_originalItem, m_draftPresenter.get());
}

void VLItemEditController::removeItemDraft(VLFeed &feed, const std::shared_ptr<VLFeedItem> &item,
                                           VLItemDraftPresenter *presenter)
{
    feed.removeDraft(item);
    const QUrl url = item->draftsFileURL();
    // An item may have no draft file on disk, and then dropping it from the feed's drafts is all
    // there is to do.
    if (!QFileInfo::exists(url.toLocalFile()))
        return;
    VLError error;
    VLFileCoordinator(presenter).coordinateWritingItemAtURL(
        url, VLFileCoordinator::WritingForDeleting, &error,
        [](const QUrl &deleteURL, VLError *) { return QFile::remove(deleteURL.toLocalFile()); });
}

// --- Revert

void VLItemEditController::revertDocumentToSaved()
{
    VLAlert alert;
    alert.messageText = tr("Are you sure you want to revert this item to its saved state?");
    alert.informativeText = tr("Reverting will lose any changes you've made since it was last saved.");
    alert.buttonTitles = {tr("Revert"), tr("Cancel")};
    alert.beginSheetModalForWindow(window(), [editor = QPointer<VLItemEditController>(this)](
                                                 const VLAlert::Response &response) {
        if (!editor || response.button != 0)
            return;
        // The edited copy is cut off from undo and its steps are dropped before setItem brings the
        // original back, so undo cannot reach into the discarded copy.
        editor->m_item->setUndoManager(nullptr);
        editor->forgetItemUndo();
        editor->setChangeCount(0);
        editor->setItem(editor->m_originalItem);
        // This asks the item setItem has just put in place. For a draft, the file on disk may
        // still hold the edits that were reverted, so it is written again.
        if (editor->m_item->isDraft())
            editor->autosaveEditedItem();
    });
}
