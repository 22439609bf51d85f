/*
 * Answers the library window's menu and toolbar commands, deciding which are enabled and carrying
 * them out. For enabling, commandState gathers the selected feed, focus, toolbar, item list and
 * sidebar into one struct, which VLLibraryCommandValidation judges; change signals reach
 * setCommandsNeedValidation, which merges them into one later pass. Many commands just forward to
 * the sidebar, the items controller or its array controller. The longer ones open a panel or sheet
 * and finish in a callback, after the method itself has returned. Commands on a feed take the
 * sidebar's selection at the moment they start.
 */
#include "VLLibraryController.h"

#include "VLItemDrops.h"
#include "VLItemsArrayController.h"
#include "VLLibraryCommandRegistry.h"
#include "VLLibraryCommandValidation.h"
#include "VLLibraryItemsController.h"
#include "VLLibraryToolbarController.h"
#include "VLReorderItemsPanel.h"
#include "VLReplaceLinksController.h"
#include "VLSidebarController.h"
#include "VLSidebarOutlineView.h"
#include "VLWebPageLinksController.h"

#include "controls/VLOpenPanel.h"
#include "controls/VLToolbar.h"
#include "controls/VLToolbarItem.h"
#include "editing/ui/VLPreviewView.h"
#include "editors/VLItemEditController.h"
#include "editors/VLItemEditManager.h"
#include "feedxml/ui/VLReloadFeedPanel.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "model/ui/VLUnlinkFeedPanel.h"
#include "platform/VLAlert.h"
#include "platform/VLUserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

namespace {

// Holds the opposite of the Zoom Text Only check mark: true means the whole page zooms and the
// menu entry is unchecked.
const QString FullPageZoomKey = QStringLiteral("WebKitDebugFullPageZoomPreferenceKey");

// The items pane's layout as stored: 0 landscape, any other value (or none) portrait.
long long storedPreviewOrientation()
{
    const VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    // Validity is tested first because a stored 0 means landscape: a setting that was never
    // written has to give 1, not be taken for that 0.
    return defaults.objectForKey(VLLibraryItemsController::PreviewOrientationKey).isValid()
               ? defaults.integerForKey(VLLibraryItemsController::PreviewOrientationKey)
               : 1;
}

} // namespace

// --- Enabling.

VLLibraryCommandState VLLibraryController::commandState() const
{
    VLLibraryCommandState state;
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    state.hasFeed = feed != nullptr;
    // With no feed selected these fields keep the initial values of the struct, as the array
    // fields below do when there is no array controller.
    if (feed) {
        state.feedHasSourceURL = !feed->feedAttributes()->sourceURL().isEmpty();
        state.feedUsesiTunes = feed->useiTunesExtension();
        state.feedFileExists = feed->fileExists();
        state.feedItemsHaveValidationErrors = feed->itemsHaveValidationErrors();
        state.feedShowsItemPreviewInList = feed->feedAttributes()->showItemPreviewInList();
    }
    // The box is tested first so that detailView() is not called before there is a box to hold a
    // view.
    state.itemListShows = m_detailViewBox && detailView() == m_libraryItemsController;
    state.itemsViewVisible = itemsViewVisible();
    const QWidget *focus = QApplication::focusWidget();
    // The null test matters: no widget has the focus while another application is active, and that
    // must count as the sidebar not being focused.
    state.sidebarFocused = focus && focus == m_sidebarController->sidebarOutline();
    // isVisibleTo(this) asks whether the toolbar would show if the window did, so a minimized or
    // hidden window does not by itself turn the search state off.
    if (const VLToolbar *toolbar = m_toolbarController->toolbar(); toolbar && toolbar->isVisibleTo(this)) {
        const QList<VLToolbarItem *> items = toolbar->visibleItems();
        const bool searchInToolbar = std::any_of(items.cbegin(), items.cend(), [](const VLToolbarItem *item) {
            return item->itemIdentifier() == u"Search";
        });
        // An item the toolbar has no room for moves to its overflow, where the field is hidden.
        state.searchItemVisible = searchInToolbar && m_toolbarController->searchField()->isVisibleTo(this);
    }
    state.previewOrientation = storedPreviewOrientation();
    if (const VLItemsArrayController *array = m_libraryItemsController->itemsArrayController()) {
        state.arrayCanAdd = array->canAdd();
        state.arrayCanRemove = array->canRemove();
        state.arrayCanEditSelection = array->canEditSelection();
        state.arrayCanMoveItemUp = array->canMoveItemUp();
        state.arrayCanMoveItemDown = array->canMoveItemDown();
        state.arrayCanShowItemCategories = array->canShowItemCategories();
        state.arrayCanDuplicateItems = array->canDuplicateItems();
    }
    state.canPostToTwitter = m_libraryItemsController->canPostToTwitter();
    state.canPerformSharingService = m_libraryItemsController->canPerformSharingService();
    state.sidebarCanRemove = m_sidebarController->canRemove();
    state.sidebarCanUnlinkFeed = m_sidebarController->canUnlinkFeed();
    state.sidebarCanRename = m_sidebarController->canRename();
    state.sidebarCanRevealFile = m_sidebarController->canRevealFile();
    state.sidebarCanDuplicateFeed = m_sidebarController->canDuplicateFeed();
    return state;
}

bool VLLibraryController::validateMenuItem(const QByteArray &action) const
{
    // The two layout commands are answered by the items controller, which also carries them out;
    // the others are judged from the snapshot.
    if (action == "showPortraitPreview" || action == "showLandscapePreview")
        return m_libraryItemsController->validateAction(action);
    return VLLibraryCommandValidation::validateMenuItem(action, commandState());
}

bool VLLibraryController::validateToolbarItem(const QByteArray &action) const
{
    return VLLibraryCommandValidation::validateToolbarItem(action, commandState());
}

bool VLLibraryController::canReloadFeed() const
{
    return VLLibraryCommandValidation::predicate("canReloadFeed", commandState());
}

bool VLLibraryController::canShowLinksPanel() const
{
    return VLLibraryCommandValidation::predicate("canShowLinksPanel", commandState());
}

bool VLLibraryController::canSaveDocumentAs() const
{
    return VLLibraryCommandValidation::predicate("canSaveDocumentAs", commandState());
}

bool VLLibraryController::canFindItems() const
{
    return VLLibraryCommandValidation::predicate("canFindItems", commandState());
}

bool VLLibraryController::canAddNewItem() const
{
    return VLLibraryCommandValidation::predicate("canAddNewItem", commandState());
}

bool VLLibraryController::canNewItem() const
{
    // Uses the toolbar's rule for newItem, whereas canAddNewItem asks a named predicate, so a
    // change to one does not carry over to the other.
    return validateToolbarItem("newItem");
}

bool VLLibraryController::canDuplicate() const
{
    return VLLibraryCommandValidation::predicate("canDuplicate", commandState());
}

bool VLLibraryController::canRemoveSelectedItems() const
{
    return VLLibraryCommandValidation::predicate("canRemoveSelectedItems", commandState());
}

bool VLLibraryController::canCopyFeedURL() const
{
    return VLLibraryCommandValidation::predicate("canCopyFeedURL", commandState());
}

// Called from signals that can arrive in bursts, such as a click that changes both focus and
// selection. The first call queues a pass and the rest return at once, so ten signals before the
// event loop runs again cost one validation.
void VLLibraryController::setCommandsNeedValidation()
{
    if (m_commandValidationQueued)
        return;
    m_commandValidationQueued = true;
    // Queued so that the pass runs after the current handlers have finished, when the selection
    // and focus it reads have settled. Qt drops the call if the window is destroyed first.
    QMetaObject::invokeMethod(this, &VLLibraryController::validateCommands, Qt::QueuedConnection);
}

void VLLibraryController::validateCommands()
{
    // Cleared before validating, so that a change made during the pass can queue another one
    // instead of being lost.
    m_commandValidationQueued = false;
    m_commandRegistry->validate();
    m_toolbarController->validateVisibleItems();
}

// --- Menus rebuilt before they open.

void VLLibraryController::updateLinksMenu(QMenu *menu)
{
    // Clearing also deletes the entries this menu owns, and their connections with them; otherwise
    // each opening would add another set.
    menu->clear();
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    QList<QByteArray> identifiers;
    // A feed with the iTunes extension gets four entries in all, any other feed, or no feed, gets
    // three.
    if (feed && feed->useiTunesExtension())
        identifiers << "subscribeToPodcast" << "submitToiTunes";
    else
        identifiers << "subscribeToFeed";
    identifiers << "showLinksPanel" << "copyFeedURL";
    const QHash<QByteArray, QString> titles = {{"subscribeToPodcast", tr("Subscribe to Podcast")},
                                               {"submitToiTunes", tr("Submit to Apple Podcasts…")},
                                               {"subscribeToFeed", tr("Subscribe to Feed")},
                                               {"showLinksPanel", tr("Web Page HTML…")},
                                               {"copyFeedURL", tr("Copy Feed URL")}};
    for (const QByteArray &identifier : std::as_const(identifiers)) {
        // These are separate actions from the registry's, so their enabled state is worked out
        // here each time the menu is rebuilt.
        QAction *item = menu->addAction(titles.value(identifier));
        item->setObjectName(QString::fromLatin1(identifier));
        // A command another part of the program adds later is shown, disabled until something answers it.
        QAction *command = m_commandRegistry->action(identifier);
        // The registry is asked first: an identifier without a command stays disabled whatever the
        // validation would say, and gets no handler.
        item->setEnabled(command && validateMenuItem(identifier));
        if (command)
            connect(item, &QAction::triggered, this, [this, identifier] { m_commandRegistry->perform(identifier); });
    }
}

void VLLibraryController::updateViewMenu(QMenu *menu)
{
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    // The keys are the object names of the menu's actions. Entries that depend on the feed are
    // unchecked when none is selected, and the two layout entries are exact opposites, so one of
    // them is checked at any time.
    const QHash<QByteArray, bool> checks = {
        {"toggleSidebar", isSidebarVisible()},
        {"showFeedView", m_selectedLibraryView == FeedView},
        {"showItemsView", m_selectedLibraryView == ItemsView},
        {"showSettingsView", m_selectedLibraryView == SettingsView},
        {"toggleItemThumbnails", feed && feed->feedAttributes()->showItemThumbnails()},
        {"toggleItemPreviews", feed && feed->feedAttributes()->showItemPreviewInList()},
        {"showPortraitPreview", storedPreviewOrientation() != 0},
        {"showLandscapePreview", storedPreviewOrientation() == 0},
        {"toggleShowErrorsOnly", m_libraryItemsController->showErrorsOnly()},
        {"toggleZoomTextOnly", !VLUserDefaults::standardUserDefaults().boolForKey(FullPageZoomKey)}};
    // This runs for the Feed menu as well as View. Actions whose name is not in the table,
    // separators among them, are left as they are.
    for (QAction *action : menu->actions()) {
        const auto check = checks.constFind(action->objectName().toLatin1());
        if (check == checks.cend())
            continue;
        // Qt flips a checkable action by itself when it is triggered, even if the command changed
        // nothing, so the true state is written again at each opening.
        action->setCheckable(true);
        action->setChecked(*check);
    }
}

// --- Forwarded commands.

void VLLibraryController::showPortraitPreview()
{
    m_libraryItemsController->showPortraitPreview(this);
}

void VLLibraryController::showLandscapePreview()
{
    m_libraryItemsController->showLandscapePreview(this);
}

void VLLibraryController::toggleShowErrorsOnly()
{
    m_libraryItemsController->toggleShowErrorsOnly();
}

void VLLibraryController::toggleZoomTextOnly()
{
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    // Writes the inverse of the stored value: from true (whole page) it becomes false, and
    // updateViewMenu then shows Zoom Text Only as checked.
    defaults.setObject(!defaults.boolForKey(FullPageZoomKey), FullPageZoomKey);
}

// Calls the given member function on the items array controller, and does nothing when there is
// none. The item commands below go through here so that the null test stands in one place.
void VLLibraryController::sendToItemsArrayController(void (VLItemsArrayController::*command)())
{
    if (VLItemsArrayController *array = m_libraryItemsController->itemsArrayController())
        (array->*command)();
}

void VLLibraryController::newFolder()
{
    m_sidebarController->newFolder();
}

void VLLibraryController::rename()
{
    m_sidebarController->rename();
}

void VLLibraryController::remove()
{
    m_sidebarController->remove();
}

void VLLibraryController::revealFile()
{
    m_sidebarController->revealFile();
}

void VLLibraryController::unlinkFeed()
{
    if (const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed())
        VLUnlinkFeedPanel::sharedPanel().showSheetToUnlinkFeed(feed, this);
}

void VLLibraryController::newItem()
{
    sendToItemsArrayController(&VLItemsArrayController::add);
}

void VLLibraryController::editSelectedItems()
{
    sendToItemsArrayController(&VLItemsArrayController::editSelectedItems);
}

void VLLibraryController::removeSelectedItems()
{
    sendToItemsArrayController(&VLItemsArrayController::remove);
}

void VLLibraryController::moveItemUp()
{
    sendToItemsArrayController(&VLItemsArrayController::moveItemUp);
}

void VLLibraryController::moveItemDown()
{
    sendToItemsArrayController(&VLItemsArrayController::moveItemDown);
}

void VLLibraryController::showItemCategories()
{
    sendToItemsArrayController(&VLItemsArrayController::showItemCategories);
}

void VLLibraryController::showLinksPanel()
{
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    if (!feed)
        return;
    // Created at first use and kept, so later calls reuse the same controller with whichever feed
    // is then selected.
    if (!m_webPageLinksController)
        m_webPageLinksController = new VLWebPageLinksController(this);
    m_webPageLinksController->showSheetOnWindow(this, feed, nullptr);
}

bool VLLibraryController::isSubscribableAddress(const QUrl &url)
{
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("feed"),
                                        QStringLiteral("podcast"), QStringLiteral("itpc")};
    return url.isValid() && !url.host().isEmpty() && schemes.contains(url.scheme().toLower());
}

void VLLibraryController::copyFeedURL()
{
    QClipboard *clipboard = QApplication::clipboard();
    // Cleared before the address is looked up, so without a feed or an address the clipboard ends
    // up empty rather than holding something the user could take for the feed's URL.
    clipboard->clear();
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    const QUrl url = feed ? feed->feedAttributes()->sourceURL() : QUrl();
    if (url.isEmpty())
        return;
    // Offered both as a URL and as text, so that it pastes into programs that accept only one of
    // them. The clipboard takes ownership of the object, which must not be deleted here.
    auto *data = new QMimeData;
    data->setUrls({url});
    // Fully encoded, so spaces and non-ASCII characters become percent escapes and the pasted text
    // stays one unbroken address.
    data->setText(url.toString(QUrl::FullyEncoded));
    clipboard->setMimeData(data);
}

void VLLibraryController::subscribeToFeed()
{
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    // The address is the feed's own setting, possibly read from a downloaded file: only web and feed
    // addresses go to the desktop, never a local file or a program's scheme.
    if (const QUrl url = feed ? feed->feedAttributes()->sourceURL() : QUrl(); isSubscribableAddress(url))
        QDesktopServices::openUrl(url);
    else
        QApplication::beep();
}

void VLLibraryController::subscribeToPodcast()
{
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    // The podcast address is derived by the feed, but it passes the same scheme and host test
    // before it reaches the desktop; a refused address only beeps.
    if (const QUrl url = feed ? feed->podcastSubscribeURL() : QUrl(); isSubscribableAddress(url))
        QDesktopServices::openUrl(url);
    else
        QApplication::beep();
}

// --- Commands with logic of their own.

void VLLibraryController::newItemWithEnclosure()
{
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    if (!feed)
        return;
    VLOpenPanel::Request request;
    request.window = this;
    // The callback holds the feed by shared pointer, so the item goes to the feed that was
    // selected when the panel opened, even if the selection has changed since. An empty path means
    // that no file was chosen.
    VLOpenPanel::chooseFile(request, [this, feed](const QString &path) {
        if (path.isEmpty())
            return;
        VLItemDrops::showEnclosureInItemTemplate(feed, this);
        const std::shared_ptr<VLFeedItem> item = VLFeedItem::feedItemWithFeed(feed, QUrl::fromLocalFile(path));
        item->addSeasonAndEpisodeIfNecessary();
        VLItemEditManager::sharedManager().editorForItem(item)->showWindow();
        // Comes last, after the template, the item and its editor have been dealt with, so that
        // whatever those steps recorded is dropped along with the rest.
        VLItemDrops::emptyUndoHistory();
    });
}

void VLLibraryController::duplicate()
{
    // The focus decides what is duplicated: the feed when the sidebar outline has it, otherwise
    // the selected items. commandState makes the same comparison for sidebarFocused, and the two
    // should change together.
    if (QApplication::focusWidget() == m_sidebarController->sidebarOutline())
        m_sidebarController->duplicateFeed();
    else if (VLItemsArrayController *array = m_libraryItemsController->itemsArrayController())
        array->duplicateItems();
}

void VLLibraryController::reorderItems()
{
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    if (!feed)
        return;
    VLReorderItemsPanel &panel = VLReorderItemsPanel::sharedPanel();
    // The panel is a shared object, so holding it by reference is enough, while the feed is held
    // by shared pointer to outlive a change of selection.
    panel.showSheetOnWindow(this, [this, feed, &panel](int response) {
        if (response != 1)
            return;
        VLAlert alert(tr("Are you sure you want to reorder all items in the feed?"), tr("This cannot be undone!"),
                      {tr("Reorder"), tr("Cancel")});
        // The answer is the index of the button: 0 is Reorder, and any other answer leaves the
        // feed as it was.
        if (alert.runModal() != 0)
            return;
        QString key;
        // The tag picks the sort key. A tag other than 0 or 1 ends the command before anything is
        // reordered or saved.
        switch (panel.tag()) {
        case 0:
            key = QStringLiteral("title");
            break;
        case 1:
            key = QStringLiteral("pubDate");
            break;
        default:
            return;
        }
        // The order is passed as JSON text holding an array with one descriptor; by title,
        // ascending, that is [{"ascending":true,"key":"title"}].
        const QJsonObject descriptor{{QStringLiteral("key"), key}, {QStringLiteral("ascending"), panel.ascending()}};
        feed->reorderItemsWithSortDescriptors(
            QString::fromUtf8(QJsonDocument(QJsonArray{descriptor}).toJson(QJsonDocument::Compact)));
        // The list has an arrangement of its own, so it is told to rebuild after the feed's items
        // have moved.
        if (VLItemsArrayController *array = m_libraryItemsController->itemsArrayController())
            array->rearrangeObjects();
        feed->save();
    });
}

void VLLibraryController::reloadFeed()
{
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    if (!feed)
        return;
    if (!m_reloadFeedPanel)
        m_reloadFeedPanel = new VLReloadFeedPanel(this);
    m_reloadFeedPanel->showSheetOnWindow(this, feed, [this](int response) {
        // Fetched when the sheet ends and not when it opens, so a list that has gone away in the
        // meantime is noticed.
        VLItemsArrayController *array = m_libraryItemsController->itemsArrayController();
        if (!array)
            return;
        if (response == 1)
            array->rearrangeObjects();
        array->setSelectionIndexes({0});
    });
}

void VLLibraryController::replaceLinks()
{
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    if (!feed)
        return;
    VLItemEditManager &editors = VLItemEditManager::sharedManager();
    if (editors.hasEditorForItems(feed->items())) {
        // The editors' copies would write the old addresses back: they close (and may save) first.
        const QPointer<VLLibraryController> window = this;
        // Calls replaceLinks again once every editor has closed; that second run finds no editors
        // and goes on to the sheet. If the user keeps one open, allClosed is false and the command
        // ends there. The guarded pointer covers a window destroyed while the editors were still
        // asking.
        editors.closeEditorsForItems(feed->items(), [window](bool allClosed) {
            if (window && allClosed)
                window->replaceLinks();
        });
        // Returns even if the callback has already run, because the repeated call does the
        // remaining work.
        return;
    }
    if (!m_replaceLinksController)
        m_replaceLinksController = new VLReplaceLinksController(this);
    // Only a confirmed replacement refreshes the preview, which may otherwise still show the old
    // addresses.
    m_replaceLinksController->showSheetOnWindow(this, feed, [this](int response) {
        if (response == 1)
            if (VLPreviewView *preview = m_libraryItemsController->previewView())
                preview->refreshPreview();
    });
}

void VLLibraryController::findItems()
{
    // The window is restored, raised and activated before the field is focused, since keyboard
    // input goes to the active window.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    // A hidden toolbar is shown first, because the search field sits in it and a hidden widget
    // cannot take the focus.
    if (VLToolbar *toolbar = m_toolbarController->toolbar(); toolbar && toolbar->isHidden())
        toolbar->show();
    QLineEdit *field = m_toolbarController->searchField();
    field->setFocus(Qt::ShortcutFocusReason);
    // Selects the old search text, so typing replaces it.
    field->selectAll();
}

