/*
 * Sets up an item editor, keeps its working copy and undo state in step, and takes it down again.
 * The constructor picks the item to work on, then setItem copies it and binds the copy to the
 * editor's undo manager. Notifications from that manager adjust the change count and queue one
 * validation with a draft write. The window is built on first request, and commitEditing moves
 * field values into the copy. Feed-side preparation runs with the library's undo registration
 * paused, so it leaves no undo steps there.
 */
#include "VLItemEditController.h"


#include "VLConfigurableView.h"
#include "VLExpandableView.h"
#include "VLItemDraftPresenter.h"
#include "VLItemEditManager.h"
#include "VLItemFieldCompletions.h"
#include "VLItemEditViewController.h"
#include "VLItemEditWindow.h"

#include "controls/VLItemErrorController.h"
#include "controls/VLItemErrorPanel.h"
#include "controls/VLTextEditingState.h"
#include "editing/ui/VLItemPreviewController.h"
#include "feedxml/VLMediaFile.h"
#include "feedxml/ui/VLMediaSaveProgressPanel.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLFolderItem.h"
#include "model/VLItemEnclosure.h"
#include "model/VLLibraryManager.h"
#include "platform/VLAlert.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLOperationQueue.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

const QString VLItemEditController::SuppressWindowCascadeKey = QStringLiteral("VLSuppressWindowCascade");
const QString VLItemEditController::AskWhenSavingKey = QStringLiteral("VLEditorAskWhenSaving");
const QString VLItemEditController::ValidationHelpAnchor = QStringLiteral("validate_feed");

namespace {

// How far a new editor window is moved from an open one of its feed, so that it does not hide it.
constexpr int ItemEditorCascadeOffset = 22;

// An old autosave file of the item becomes a draft of the feed; the draft, or none when there is no such
// file or it does not read as an item (the item itself is opened then).
std::shared_ptr<VLFeedItem> importLegacyAutosave(const std::shared_ptr<VLFeedItem> &item,
                                                 const std::shared_ptr<VLFeed> &feed)
{
    // The feed and the library identifier together locate the file, so this works only for an item
    // that has a feed.
    const QUrl url =
        VLFeedItem::autosaveURLForItemInFeed(feed, item->itemAttributes()->libraryObjectIdentifier());
    if (url.isEmpty() || !QFileInfo::exists(url.toLocalFile()))
        return nullptr;
    VLError error;
    std::shared_ptr<VLFeedItem> draft = VLFeedItem::draftItemFromURL(url, feed, &error);
    if (!draft)
        return nullptr;
    draft->setFeed(feed);
    feed->addDraft(draft);
    // The old file goes only after the feed holds the draft; one that could not be read stays on
    // disk.
    QFile::remove(url.toLocalFile());
    return draft;
}

} // namespace

VLItemEditController::VLItemEditController(const std::shared_ptr<VLFeedItem> &item,
                                           VLItemEditManager *itemManager)
    : m_itemManager(itemManager),
      m_autosaveTimer(new QTimer(this)),
      m_autosaveQueue(std::make_unique<VLOperationQueue>(1)),
      m_autosaveGeneration(std::make_shared<std::atomic<quint64>>(0))
{
    m_draftPresenter = std::make_shared<VLItemDraftPresenter>(
        [editor = QPointer<VLItemEditController>(this)] {
            // The presenter posts this to the main queue, so it can arrive after the editor has
            // been deleted.
            if (editor)
                editor->checkWhetherToRestoreFromDraftFile();
        });
    m_autosaveTimer->setSingleShot(true);
    m_autosaveTimer->setInterval(500);
    connect(m_autosaveTimer, &QTimer::timeout, this, &VLItemEditController::autosaveEditedItem);

    const std::shared_ptr<VLFeed> feed = item->feed();
    std::shared_ptr<VLFeedItem> workingItem = item;
    // An item without a feed has no draft to look for, gets no frame name and counts as new below.
    if (feed) {
        if (const std::shared_ptr<VLFeedItem> draft = feed->existingDraftForItem(item)) {
            workingItem = draft;
            m_openedFromDraft = true;
        } else if (const std::shared_ptr<VLFeedItem> imported = importLegacyAutosave(item, feed)) {
            workingItem = imported;
            m_openedFromDraft = true;
        }
        m_frameAutosaveName = QStringLiteral("ItemEditWindow %1").arg(feed->identifier());
    }
    // Asks about the working item, which may be a draft and not the item passed in.
    const bool isNewItem = !feed || !feed->containsItem(workingItem.get());
    {
        VLUndoRegistrationPause pause(VLLibraryManager::undoManager());
        if (feed) {
            const quint64 status = workingItem->itemAttributes()->itemStatus();
            // The feed's setting is taken over only for an item that is new or waiting to be
            // published, was never published and has no future date. In other cases the automatic
            // date stays off.
            if ((status == VLFeedItemAttributes::NeedsPublishingStatus || isNewItem) &&
                !workingItem->itemAttributes()->lastPublished().isValid() && !workingItem->hasFuturePubDate())
                m_autoUpdatePubDate = feed->feedAttributes()->autoUpdateItemPubDates();
        }
        // A draft already holds the user's values, so defaults go only into a new item that did
        // not come from one.
        if (!m_openedFromDraft && isNewItem)
            workingItem->populateWithDefaultValues();
        if (workingItem->guid().isEmpty())
            workingItem->generateGUID();
    }
    // Must come before setItem, which hands this manager to the copy. No item exists yet, so this
    // call only registers the observers.
    setUndoManager(std::make_unique<VLUndoManager>());
    setItem(workingItem);

    // The edited copy changes with saves and reverts: the buttons always read the current one.
    m_itemErrorController = new VLItemErrorController(this);
    m_itemErrorController->setContent([this] { return m_item ? m_item->errors() : VLValidationErrors(); });
    connect(this, &VLItemEditController::validationDidFinish, m_itemErrorController,
            &VLErrorController::refresh);
    startObservingTemplates();
}

VLItemEditController::~VLItemEditController()
{
    // Cancelling first makes writes still in the queue skip themselves; the wait then covers one
    // that is already running. The other order would write every queued copy before closing.
    cancelDraftWrites();
    m_autosaveQueue->waitUntilAllOperationsAreFinished();
    stopPresentingDraft();
    // A media save of an editor that went without saving stops unheard; the file stays as it was.
    if (const std::shared_ptr<VLMediaFile> mediaFile = m_savingMediaFile.lock()) {
        // Another object may have become the delegate since, and its save must go on. The delegate
        // is cleared before the cancel so that no callback reaches an editor being destroyed.
        if (mediaFile->saveDelegate() == this) {
            mediaFile->setSaveDelegate(nullptr);
            mediaFile->cancelBackgroundSave();
        }
    }
    // The undo observers call back through a plain pointer to this editor, so their tokens must
    // not outlive it.
    for (const quint64 token : std::as_const(m_undoObservers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
    for (const quint64 token : std::as_const(m_fieldRefreshObservers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
    for (const quint64 token : std::as_const(m_windowObservers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
    for (const quint64 token : std::as_const(m_templateObservers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
    for (const quint64 token : std::as_const(m_fieldObservers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
    // The copy is shared and can outlive the editor, while the undo manager it points to is
    // destroyed with the editor.
    if (m_item)
        m_item->setUndoManager(nullptr);
    delete m_errorPanel;
    // The rows are out of the window while another mode shows.
    if (m_configurableView && !m_configurableView->parent())
        delete m_configurableView;
    delete m_window;
}

std::shared_ptr<VLFeed> VLItemEditController::feed() const
{
    return m_item ? m_item->feed() : nullptr;
}

// --- The window

QWidget *VLItemEditController::window()
{
    // The window is stored before its content is loaded, so a call to window() during loading
    // returns it and does not start a second one.
    if (m_window)
        return m_window;
    m_window = new VLItemEditWindow(this);
    m_window->resize(640, 720);
    // Without a remembered frame the result is empty and the window keeps its 640 by 720 size.
    const QByteArray savedFrame =
        VLUserDefaults::standardUserDefaults().objectForKey(m_frameAutosaveName).toByteArray();
    if (!savedFrame.isEmpty())
        m_window->restoreGeometry(savedFrame);
    // Editors of one feed share the remembered frame; a new one steps aside from an open one.
    if (m_itemManager && !VLUserDefaults::standardUserDefaults().boolForKey(SuppressWindowCascadeKey)) {
        // The first other visible editor of the feed decides: if its window is at (100, 80), this
        // one goes to (122, 102). Only the position changes; the restored size stays.
        for (VLItemEditController *other : m_itemManager->editors()) {
            if (other != this && other->isWindowLoaded() && other->m_window->isVisible() &&
                other->feed() == feed()) {
                m_window->move(other->m_window->pos() + QPoint(ItemEditorCascadeOffset, ItemEditorCascadeOffset));
                break;
            }
        }
    }
    m_window->setWindowTitle(m_item->title().isEmpty() ? tr("Untitled Item") : m_item->title());
    loadWindowChrome();
    loadEditLayout();
    updateEditorAppearance();
    return m_window;
}

bool VLItemEditController::isWindowLoaded() const
{
    // The window is held by a QPointer, so this turns false again once the window is deleted.
    return !m_window.isNull();
}

void VLItemEditController::showWindow()
{
    QWidget *editorWindow = window();
    editorWindow->show();
    editorWindow->raise();
    editorWindow->activateWindow();
}

// --- The edited copy

void VLItemEditController::setItem(const std::shared_ptr<VLFeedItem> &item)
{
    // Presenting stops before the copy is exchanged and starts again at the end, so the presenter
    // is never left on the previous copy's file while the item changes.
    stopPresentingDraft();
    {
        VLUndoRegistrationPause pause(VLLibraryManager::undoManager());
        // The outgoing copy may still be held elsewhere; without this its later changes would land
        // in the editor's undo history.
        if (m_item)
            m_item->setUndoManager(nullptr);
        m_item = item->copy();
        m_item->setUndoManager(m_undoManager.get());
        m_originalItem = item;
    }
    // The panes hold the edited item themselves and would go on editing the old copy. They get the
    // new one before the fields are refreshed.
    for (VLItemEditViewController *itemPane : itemPanes())
        itemPane->setItem(m_item);
    refreshFields();
    startPresentingDraft();
}

QList<VLItemEditViewController *> VLItemEditController::itemPanes() const
{
    QList<VLItemEditViewController *> panes;
    // Counts through the enum's values, so their numeric order is the pane order and Enclosure and
    // WordPress must stay its ends. Panes that were not made, or are of another class, fail the
    // cast and are left out.
    for (int kind = int(VLItemEditorMenuRules::Pane::Enclosure); kind <= int(VLItemEditorMenuRules::Pane::WordPress); ++kind) {
        if (auto *itemPane = qobject_cast<VLItemEditViewController *>(pane(VLItemEditorMenuRules::Pane(kind))))
            panes.append(itemPane);
    }
    return panes;
}

void VLItemEditController::setOriginalItem(const std::shared_ptr<VLFeedItem> &item)
{
    m_originalItem = item;
}

// --- Undo and change count

void VLItemEditController::setUndoManager(std::unique_ptr<VLUndoManager> undoManager)
{
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    // The observers are tied to the old manager as sender, so they are removed before it is
    // replaced and destroyed.
    for (const quint64 token : std::as_const(m_undoObservers))
        center.removeObserver(token);
    m_undoObservers.clear();
    m_undoManager = std::move(undoManager);
    if (m_item)
        m_item->setUndoManager(m_undoManager.get());
    // Opening a group or redoing adds one and undoing takes one off: two opened groups, an undo
    // and a redo give 1, 2, 1, 2. Closing a group leaves the count alone but still schedules
    // validation and a draft write.
    const std::pair<const QString *, int> countChanges[] = {
        {&VLUndoManagerDidUndoChangeNotification, -1},
        {&VLUndoManagerDidRedoChangeNotification, 1},
        {&VLUndoManagerDidOpenUndoGroupNotification, 1},
        {&VLUndoManagerWillCloseUndoGroupNotification, 0},
    };
    for (const auto &[name, delta] : countChanges) {
        m_undoObservers.append(center.addObserver(*name, m_undoManager.get(),
                                                  [this, delta = delta](const VLNotification &) {
                                                      undoManagerDidChange(delta);
                                                  }));
    }
}

void VLItemEditController::undoManagerDidChange(int countDelta)
{
    if (countDelta != 0)
        setChangeCount(m_changeCount + countDelta);
    scheduleValidationAndAutosave();
}

// A group opens inside the setter that registers the first change, before the value is stored: the
// validation and the draft copy wait until the change is complete.
void VLItemEditController::scheduleValidationAndAutosave()
{
    // Several changes before the next turn of the event loop share one validation and one draft
    // write.
    if (m_validationScheduled)
        return;
    m_validationScheduled = true;
    // The queued connection delays the call even on the same thread, and with the editor as
    // context Qt drops it if the editor is deleted first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared first, so that a change made during the validation can schedule another run.
            m_validationScheduled = false;
            validateItemForSave(false, false);
            autosaveEditedItem();
        },
        Qt::QueuedConnection);
}

void VLItemEditController::setChangeCount(qint64 changeCount)
{
    m_changeCount = changeCount;
    // Works in one direction only: undoing back to 0 does not clear the draft mark, which needs
    // setSaveAsDraft.
    if (changeCount > 0 && !m_saveAsDraft)
        m_saveAsDraft = true;
    emit changeCountChanged(changeCount);
}

void VLItemEditController::forgetItemUndo()
{
    const VLFeedItem &edited = *m_item;
    // Undo steps are found by the address of their target, and the item's attribute objects are
    // targets of their own, so each is named. The editor itself is included for the steps of
    // setAutoUpdatePubDate.
    for (const void *target :
         {static_cast<const void *>(&edited), static_cast<const void *>(edited.enclosure().get()),
          static_cast<const void *>(edited.iTunesAttributes().get()),
          static_cast<const void *>(edited.sparkleAttributes().get()),
          static_cast<const void *>(edited.dublinCoreAttributes().get()),
          static_cast<const void *>(edited.mediaAttributes().get()),
          static_cast<const void *>(edited.weblogAttributes().get()),
          static_cast<const void *>(edited.itemAttributes().get()), static_cast<const void *>(this)})
        m_undoManager->removeAllActionsWithTarget(target);
}

void VLItemEditController::setAutoUpdatePubDate(bool autoUpdatePubDate)
{
    if (autoUpdatePubDate == m_autoUpdatePubDate)
        return;
    // Undoing calls this setter with the previous value, which registers the opposite step in turn
    // and so provides the redo.
    m_undoManager->registerUndoWithTarget(this, [editor = QPointer<VLItemEditController>(this),
                                                 previous = m_autoUpdatePubDate] {
        if (editor)
            editor->setAutoUpdatePubDate(previous);
    });
    m_autoUpdatePubDate = autoUpdatePubDate;
    if (!autoUpdatePubDate && !m_item->pubDate().isValid())
        m_item->setPubDate(QDateTime::currentDateTimeUtc());
    // One step, named after the switch, also when it dated the item.
    m_undoManager->setActionName(tr("Auto Update Date"));
}

// --- Committing

bool VLItemEditController::commitEditing()
{
    // Template mode commits its own content and Preview has nothing to commit; the steps below
    // belong to the rows of Edit mode.
    if (m_selectedView == TemplateMode)
        return commitTemplateMode();
    if (m_selectedView != EditMode)
        return true;
    // Stops at the first refusal. Values that earlier steps have already put into the copy stay
    // there.
    for (const std::function<bool()> &step : m_commitSteps) {
        if (!step())
            return false;
    }
    // The extension panes after the editor's own fields and the enclosure, in pane order.
    for (VLItemEditViewController *itemPane : itemPanes()) {
        if (!itemPane->commitEditing())
            return false;
    }
    return true;
}

// --- Unique ID

void VLItemEditController::generateGUID()
{
    // The original's ID decides, not the copy's: where it has none, no existing ID is replaced and
    // no question is needed.
    if (m_originalItem->guid().isEmpty()) {
        m_item->generateGUID();
        return;
    }
    VLAlert alert;
    alert.messageText = tr("Are you sure you want to generate a new Unique ID to replace the existing one?");
    alert.informativeText =
        tr("The Unique ID (GUID) helps applications to uniquely identify items in your feed. Changing the "
           "Unique ID can cause this item to appear as a duplicate in some applications.");
    alert.buttonTitles = {tr("Generate"), tr("Cancel")};
    alert.beginSheetModalForWindow(window(), [editor = QPointer<VLItemEditController>(this)](
                                                 const VLAlert::Response &response) {
        // Button 0 is the first title, "Generate". The answer may come after the editor is gone,
        // hence the guarded pointer.
        if (editor && response.button == 0)
            editor->m_item->generateGUID();
    });
}

void VLItemEditController::toggleGUIDEditable()
{
    // Holds a plain pointer to the editor, so the alert's answer below checks its guarded pointer
    // before calling this.
    const auto makeEditable = [this](bool editable) {
        m_guidEditable = editable;
        emit guidEditableChanged(editable);
    };
    if (m_guidEditable) {
        makeEditable(false);
        return;
    }
    // Locking the field again, or unlocking it for an item that was never published, needs no
    // confirmation.
    if (!m_originalItem->itemAttributes()->lastPublished().isValid()) {
        makeEditable(true);
        return;
    }
    VLAlert alert;
    alert.messageText = tr("Are you sure you want to edit the Unique ID?");
    alert.informativeText =
        tr("Changing the Unique ID of a published item can make it appear as a duplicate in some applications.");
    alert.buttonTitles = {tr("Make Editable"), tr("Cancel")};
    alert.beginSheetModalForWindow(window(), [editor = QPointer<VLItemEditController>(this),
                                              makeEditable](const VLAlert::Response &response) {
        if (editor && response.button == 0)
            makeEditable(true);
    });
}

// --- Focus and text state around a save

void VLItemEditController::saveEditingState()
{
    // Takes the window's own focus widget, which is known even while another window is active.
    // Without a window there is nothing to remember.
    m_responderBeforeSave = m_window ? m_window->focusWidget() : nullptr;
    // Emptied first, so that focus in a widget that is not a text editor leaves no attributes from
    // an earlier save.
    m_editingAttributes.clear();
    if (auto *plainTextEdit = qobject_cast<QPlainTextEdit *>(m_responderBeforeSave))
        m_editingAttributes = VLTextEditingState::editingAttributes(*plainTextEdit);
    else if (auto *textEdit = qobject_cast<QTextEdit *>(m_responderBeforeSave))
        m_editingAttributes = VLTextEditingState::editingAttributes(*textEdit);
}

void VLItemEditController::restoreEditingState()
{
    // The pointer has become null if the widget was deleted during the save, and then neither
    // focus nor text state is restored.
    if (m_responderBeforeSave) {
        m_responderBeforeSave->setFocus();
        if (auto *plainTextEdit = qobject_cast<QPlainTextEdit *>(m_responderBeforeSave))
            VLTextEditingState::restoreEditingAttributes(*plainTextEdit, m_editingAttributes);
        else if (auto *textEdit = qobject_cast<QTextEdit *>(m_responderBeforeSave))
            VLTextEditingState::restoreEditingAttributes(*textEdit, m_editingAttributes);
    }
    // Each saved state is used once; another restore without a new saveEditingState does nothing.
    m_responderBeforeSave.clear();
    m_editingAttributes.clear();
}
