/*
 * Builds the window's detail area, switches it between the four library views and keeps buttons
 * and title in step with the selected feed. The four views share three pages, since Items and
 * Drafts are one list with a different source. View buttons, the named show methods and a restored
 * view all pass through showLibraryView(), which changes the page by setDetailView() and then
 * records the view. The sidebar is made before the detail area and can call in early, so some
 * methods accept members that are still null.
 */
#include "VLLibraryController.h"

#include "VLLibraryItemsController.h"
#include "VLLibrarySplitViewController.h"
#include "VLLibraryToolbarController.h"
#include "VLRecessedButton.h"
#include "VLSidebarController.h"

#include "editors/VLFeedViewController.h"
#include "editors/VLSettingsViewController.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

// The three view controllers must exist before this is called, because they become pages of the
// stack here, which also takes them over as their parent.
QWidget *VLLibraryController::makeDetailArea()
{
    auto *area = new QWidget;
    m_viewButtons = new QButtonGroup(this);
    m_viewButtons->setExclusive(true);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(4);
    buttonRow->addStretch(1);
    const std::pair<VLRecessedButton **, LibraryView> buttons[] = {{&m_feedButton, FeedView},
                                                                   {&m_itemsButton, ItemsView},
                                                                   {&m_draftsButton, DraftsView},
                                                                   {&m_settingsButton, SettingsView}};
    // Indexed by the LibraryView value, so the order must follow the enum: titles[ItemsView] has
    // to be the Items title, wherever that button stands in the row.
    const QString titles[] = {tr("Feed"), tr("Items"), tr("Drafts"), tr("Settings")};
    for (const auto &[button, view] : buttons) {
        *button = new VLRecessedButton(titles[view], area);
        // Exactly as wide as its title and image: a badge or a warning icon widens it.
        (*button)->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The id is the view's own number. idClicked hands it back to showLibraryView(), which
        // also finds the button to check by it.
        m_viewButtons->addButton(*button, int(view));
        // The window opens on the Items view.
        (*button)->setChecked(view == ItemsView);
        buttonRow->addWidget(*button);
    }
    buttonRow->addStretch(1);
    // idClicked comes only from clicks, so the setChecked() in showLibraryView() does not lead
    // back here.
    connect(m_viewButtons, &QButtonGroup::idClicked, this,
            [this](int view) { showLibraryView(LibraryView(view)); });

    m_detailViewBox = new QStackedWidget(area);
    for (QWidget *view :
         {static_cast<QWidget *>(m_feedViewController), static_cast<QWidget *>(m_libraryItemsController),
          static_cast<QWidget *>(m_settingsViewController)})
        m_detailViewBox->addWidget(view);

    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(6);
    layout->addLayout(buttonRow);
    layout->addWidget(m_detailViewBox, 1);
    return area;
}

QWidget *VLLibraryController::detailView() const
{
    return m_detailViewBox->currentWidget();
}

// Null stands for the items list, and a widget not yet in the stack is added when first shown. If
// the page is already the current one nothing happens, so search text survives a switch between
// Items and Drafts, which share a page.
void VLLibraryController::setDetailView(QWidget *view)
{
    if (!view)
        view = m_libraryItemsController;
    if (!m_detailViewBox || m_detailViewBox->currentWidget() == view)
        return;
    if (m_detailViewBox->indexOf(view) < 0)
        m_detailViewBox->addWidget(view);
    m_detailViewBox->setCurrentWidget(view);
    // A search typed for the view before would filter the new one unseen.
    QLineEdit *searchField = m_toolbarController->searchField();
    if (!searchField->text().isEmpty())
        searchField->clear();
}

void VLLibraryController::showLibraryView(LibraryView view)
{
    // The sidebar, made first, may ask for the Items view before there are views: the window opens on it.
    if (!m_viewButtons)
        return;
    // Set before the page changes, so the list already has the right source when it appears. Feed
    // and Settings leave the flag alone, and the hidden list keeps its source.
    if (view == ItemsView || view == DraftsView)
        m_libraryItemsController->setShowDrafts(view == DraftsView);
    QWidget *content = m_libraryItemsController;
    if (view == FeedView)
        content = m_feedViewController;
    else if (view == SettingsView)
        content = m_settingsViewController;
    setDetailView(content);
    m_selectedLibraryView = view;
    // Needed when the call did not come from a click, as with a restored view; the exclusive group
    // then unchecks the previous button.
    m_viewButtons->button(int(view))->setChecked(true);
    setCommandsNeedValidation();
}

void VLLibraryController::showFeedView()
{
    showLibraryView(FeedView);
}

void VLLibraryController::showItemsView()
{
    showLibraryView(ItemsView);
}

void VLLibraryController::showDraftsView()
{
    showLibraryView(DraftsView);
}

void VLLibraryController::showSettingsView()
{
    showLibraryView(SettingsView);
}

void VLLibraryController::showSharingSettings()
{
    showSettingsView();
    m_settingsViewController->showSharingSettings();
}

// A number above SettingsView is ignored and the current view stays. Being unsigned, it needs no
// check for negative values.
void VLLibraryController::restoreLibraryView(quint64 view)
{
    if (view <= SettingsView)
        showLibraryView(LibraryView(view));
}

void VLLibraryController::toggleSidebar()
{
    m_splitViewController->toggleSidebar();
}

bool VLLibraryController::isSidebarVisible() const
{
    return !m_splitViewController->isSidebarCollapsed();
}

QString VLLibraryController::windowTitle() const
{
    // The sidebar may ask while it is still being made.
    const std::shared_ptr<VLFeed> feed = m_sidebarController ? m_sidebarController->selectedFeed() : nullptr;
    return tr("Velmor — %1").arg(feed ? feed->name() : tr("No Feed Selected"));
}

// The feed passed in is not used: title and buttons ask the sidebar again, so its selectedFeed()
// must already return the new feed when this is called.
void VLLibraryController::sidebarControllerSelectedFeedDidChange(VLSidebarController *,
                                                                 const std::shared_ptr<VLFeed> &)
{
    setWindowTitle(windowTitle());
    updateViewButtons();
}

void VLLibraryController::updateViewButtons()
{
    // Not made yet while the sidebar, made first, tells of its first selection.
    if (!m_feedButton)
        return;
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    const bool showsStatus =
        feed && feed->feedAttributes() && feed->feedAttributes()->showItemPublicationStatus();
    m_feedButton->setShowWarningIcon(feed && feed->hasValidationErrors());
    m_itemsButton->setShowWarningIcon(feed && feed->itemsHaveValidationErrors());
    // The unpublished count depends on the feed's status setting, the draft count does not. With 3
    // unpublished items and 2 drafts the counts are 3 and 2, or 0 and 2 with the setting off.
    m_itemsButton->setItemCount(showsStatus ? feed->unpublishedItemCount() : 0);
    m_draftsButton->setItemCount(feed ? quint64(feed->countOfDrafts()) : 0);
    m_toolbarController->validateVisibleItems();
}
