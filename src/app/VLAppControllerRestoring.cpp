// The application controller's part that keeps the selected feed and the open item editors for the next
// launch and brings them back.
#include "VLAppController.h"

#include "editors/VLItemEditController.h"
#include "editors/VLItemEditManager.h"
#include "librarywindow/VLLibraryController.h"
#include "librarywindow/VLSidebarController.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "platform/VLLog.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

// The longest a reported change waits before it is written; see invalidateRestorableState().
constexpr int RestorableStateDelayMilliseconds = 1000;

// Finds the item by its record identifier, or returns null. Items without attributes have no such
// identifier and are passed over.
std::shared_ptr<VLFeedItem> itemWithRecordIdentifier(const QList<std::shared_ptr<VLFeedItem>> &items,
                                                     const QString &identifier)
{
    for (const std::shared_ptr<VLFeedItem> &item : items) {
        if (item->itemAttributes() && item->itemAttributes()->libraryObjectIdentifier() == identifier)
            return item;
    }
    return nullptr;
}

} // namespace

// Takes a snapshot of the selection, the library view and the open editors. Without a loaded
// library it returns the default state, with hasLibrary not set here.
VLRestorableState VLAppController::currentRestorableState() const
{
    VLRestorableState state;
    const std::shared_ptr<VLLibrary> library = VLLibraryManager::sharedManager().library();
    if (!library || !VLLibraryManager::sharedManager().isLibraryLoaded())
        return state;
    state.hasLibrary = true;
    if (const std::shared_ptr<VLFeed> feed = library->selectedFeed())
        state.selectedFeedIdentifier = feed->libraryObjectIdentifier();
    if (m_libraryController)
        state.selectedView = qint64(m_libraryController->selectedLibraryView());
    VLItemEditManager &editors = VLItemEditManager::sharedManager();
    for (const std::shared_ptr<VLFeedItem> &item : editors.itemsForOpenEditingWindows()) {
        const std::shared_ptr<VLFeed> feed = item->feed();
        // restoreWindowState() finds an item by its feed's identifier and its own, so an item
        // lacking either could not be found again.
        if (!feed || !item->itemAttributes())
            continue;
        VLRestorableState::OpenWindow window;
        window.feedIdentifier = feed->libraryObjectIdentifier();
        window.itemIdentifier = item->itemAttributes()->libraryObjectIdentifier();
        // Decides which of the feed's lists, drafts or items, is searched when the window is
        // restored.
        window.isDraft = item->isDraft();
        // An editor that is missing or of another type still leaves an entry for its item, just
        // without frame and mode.
        if (auto *editor = dynamic_cast<VLItemEditController *>(
                editors.existingEditorForItemWithGUID(feed.get(), item->guid()))) {
            if (editor->isWindowLoaded())
                window.windowFrame = editor->window()->saveGeometry();
            window.editingMode = editor->selectedView();
        }
        state.openWindows.append(window);
    }
    return state;
}

// Only keeps the state; restoreWindowState() applies it later. When restoring is to be skipped, an
// empty state is kept instead.
void VLAppController::didDecodeRestorableState(const VLRestorableState &state)
{
    m_stateToRestore = m_skipRestore ? VLRestorableState() : state;
}

// A running timer is not restarted, so steady changes cannot put off the write forever. Changes at
// 0, 300 and 900 ms lead to one write at about 1000 ms, which reads the state as it is then.
void VLAppController::invalidateRestorableState()
{
    if (!m_restorableStateTimer.isActive())
        m_restorableStateTimer.start(RestorableStateDelayMilliseconds);
}

void VLAppController::writeRestorableState()
{
    // A direct call, such as the one when quitting, already covers the pending changes, so the
    // waiting write is dropped.
    m_restorableStateTimer.stop();
    currentRestorableState().writeToFile(VLRestorableState::filePath());
}

void VLAppController::observeRestorableStateChanges()
{
    // Without this the timer would go on writing the file every second after the first change.
    m_restorableStateTimer.setSingleShot(true);
    m_restorableStateTimer.callOnTimeout(this, &VLAppController::writeRestorableState);
    // An editor window that comes to the front changes the order the editors are kept in.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &VLAppController::invalidateRestorableState);
}

// Applies the kept state: first the selected feed, then the editors, last the library view. The
// library controller must exist by then if the state names a feed or a view. Feeds and items that
// have gone since are logged and passed over, so one lost item does not keep the others from
// reopening.
void VLAppController::restoreWindowState()
{
    // Taking the state out leaves an empty one behind, so a second call does not open the editors
    // again.
    VLRestorableState state = std::exchange(m_stateToRestore, VLRestorableState());
    if (m_skipRestore)
        return;
    const std::shared_ptr<VLLibrary> library = VLLibraryManager::sharedManager().library();
    if (!library)
        return;
    if (!state.selectedFeedIdentifier.isEmpty()) {
        if (const std::shared_ptr<VLFeed> feed = library->feedWithIdentifier(state.selectedFeedIdentifier))
            m_libraryController->sidebarController()->setSelectedFeed(feed);
        else
            VLLog::log("The feed %@ selected at the last quit is no longer in the library.",
                       state.selectedFeedIdentifier);
    }
    for (const VLRestorableState::OpenWindow &window : std::as_const(state.openWindows)) {
        const std::shared_ptr<VLFeed> feed = library->feedWithIdentifier(window.feedIdentifier);
        // The item is looked up in the feed's own lists, so the feed's data is loaded first. A
        // failed load is only logged, and the lookup below still decides whether the editor opens.
        if (feed && !feed->isLoaded()) {
            VLError error;
            if (!feed->loadData(&error))
                VLLog::log("Could not load the feed of an editor to restore: %@", error);
        }
        const std::shared_ptr<VLFeedItem> item =
            feed ? itemWithRecordIdentifier(window.isDraft ? feed->drafts() : feed->items(), window.itemIdentifier)
                 : nullptr;
        if (!item) {
            VLLog::log("Not reopening the editor of the item %@, which is no longer in the library.",
                       window.itemIdentifier);
            continue;
        }
        VLItemEditController *editor = VLItemEditManager::sharedManager().editorForItem(item);
        if (!editor)
            continue;
        // The frame is empty if the window was not loaded when the state was taken; the editor
        // then keeps its own placement.
        if (!window.windowFrame.isEmpty())
            editor->window()->restoreGeometry(window.windowFrame);
        // A mode that names none leaves the editor in the one it opened in.
        if (window.editingMode == VLItemEditController::PreviewMode)
            editor->showPreview();
        else if (window.editingMode == VLItemEditController::TemplateMode)
            editor->showTemplate();
        else if (window.editingMode == VLItemEditController::EditMode)
            editor->showEditView();
        // Shown last, so that the window appears with its frame and mode already set.
        editor->showWindow();
    }
    // A negative value stands for no view and leaves the current one alone.
    if (state.selectedView >= 0)
        m_libraryController->restoreLibraryView(quint64(state.selectedView));
}
