#include "VLLibraryController.h"

#include "VLLibraryItemsController.h"
#include "VLLibrarySplitViewController.h"
#include "VLLibraryToolbarController.h"
#include "VLItemsArrayController.h"
#include "VLItemsTableView.h"
#include "VLMainMenuBar.h"
#include "VLPublishButton.h"
#include "VLSidebarController.h"

#include "controls/VLToolbar.h"
#include "editors/VLFeedViewController.h"
#include "editors/VLSettingsViewController.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QTimer>

const QString VLLibraryController::FrameAutosaveName = QStringLiteral("LibraryWindow");

VLLibraryController::VLLibraryController(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(FrameAutosaveName);

    // The sidebar comes first: the others follow its selection, which it may set while it is being made
    // (the delegate calls then find no view buttons yet, and the state is taken up below).
    m_sidebarController = new VLSidebarController(this, this);
    m_libraryItemsController = new VLLibraryItemsController(m_sidebarController, this);
    m_feedViewController = new VLFeedViewController(this);
    m_settingsViewController = new VLSettingsViewController(this);
    m_toolbarController = new VLLibraryToolbarController(this);

    m_splitViewController = new VLLibrarySplitViewController(m_sidebarController, makeDetailArea(), this);
    setCentralWidget(m_splitViewController);
    setDetailView(m_libraryItemsController);
    addToolBar(m_toolbarController->toolbar());
    m_libraryItemsController->setSearchField(m_toolbarController->searchField());
    connect(m_toolbarController->searchField(), &QLineEdit::textChanged, this, &VLLibraryController::search);
    m_sidebarController->setLibraryItemsController(m_libraryItemsController);
    m_mainMenuBar = new VLMainMenuBar(this, this);
    setMenuBar(m_mainMenuBar);
    createCommands();
    addMenusForCommands();

    // They follow the selection from now on; what the sidebar chose while being made, they take here.
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    VLPublishButton *publishButton = m_toolbarController->publishButton();
    m_feedViewController->setSelectedFeed(feed);
    m_settingsViewController->setSelectedFeed(feed);
    publishButton->setSelectedFeed(feed);
    connect(m_sidebarController, &VLSidebarController::selectedFeedDidChange, m_feedViewController,
            &VLFeedViewController::setSelectedFeed);
    connect(m_sidebarController, &VLSidebarController::selectedFeedDidChange, m_settingsViewController,
            &VLSettingsViewController::setSelectedFeed);
    connect(m_sidebarController, &VLSidebarController::selectedFeedDidChange, publishButton,
            &VLPublishButton::setSelectedFeed);
    setWindowTitle(windowTitle());
    updateViewButtons();
    observeNotifications();

    resize(1100, 700);
    restoreGeometry(VLUserDefaults::standardUserDefaults().objectForKey(FrameAutosaveName).toByteArray());
}

VLLibraryController::~VLLibraryController()
{
    // Closing the window moves the focus, which must no longer reach this half-destroyed window.
    disconnect(qApp, nullptr, this, nullptr);
    stopObservingNotifications();
}

void VLLibraryController::quit()
{
    if (m_quitHandler)
        m_quitHandler();
}

bool VLLibraryController::canUndo() const
{
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    return undoManager && undoManager->canUndo();
}

bool VLLibraryController::canRedo() const
{
    VLUndoManager *undoManager = VLLibraryManager::undoManager();
    return undoManager && undoManager->canRedo();
}

void VLLibraryController::undo()
{
    if (canUndo())
        VLLibraryManager::undoManager()->undo();
}

void VLLibraryController::redo()
{
    if (canRedo())
        VLLibraryManager::undoManager()->redo();
}

bool VLLibraryController::canToggleItemPreviews() const
{
    return validateMenuItem("toggleItemPreviews");
}

bool VLLibraryController::canToggleItemThumbnails() const
{
    return validateMenuItem("toggleItemThumbnails");
}

void VLLibraryController::toggleItemPreviews()
{
    if (const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed())
        feed->feedAttributes()->setShowItemPreviewInList(!feed->feedAttributes()->showItemPreviewInList());
}

void VLLibraryController::toggleItemThumbnails()
{
    if (const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed())
        feed->feedAttributes()->setShowItemThumbnails(!feed->feedAttributes()->showItemThumbnails());
}

void VLLibraryController::showWindow()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // Once the window and its views are on screen, the item list takes the keyboard.
    QTimer::singleShot(0, this, [this] {
        if (VLItemsArrayController *controller = m_libraryItemsController->itemsArrayController()) {
            if (VLItemsTableView *table = controller->itemsTable())
                table->setFocus(Qt::OtherFocusReason);
        }
    });
    loadSelectedFeed();
}

void VLLibraryController::loadSelectedFeed()
{
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    if (feed && !feed->fileExists()) {
        m_sidebarController->showMissingAlertForFeed(feed);
        return;
    }
    // A load that failed since the feed was selected has had its alert: it is tried again when the feed is
    // chosen again.
    if (feed && !feed->isLoaded() && !m_sidebarController->selectedFeedFailedToLoad())
        m_sidebarController->loadSelectedFeed(feed);
}

void VLLibraryController::saveFrame() const
{
    VLUserDefaults::standardUserDefaults().setObject(saveGeometry(), FrameAutosaveName);
}

bool VLLibraryController::commitFeedEditing()
{
    // Asked by the sidebar, which may take focus while the window is still being made.
    return !m_feedViewController || m_feedViewController->commitEditing();
}

void VLLibraryController::closeEvent(QCloseEvent *event)
{
    // The last window closing quits, as the quit command would: the questions may keep the program, and
    // then the window, open.
    if (isOnlyVisibleWindow() && m_quitHandler) {
        event->ignore();
        quit();
        return;
    }
    QMainWindow::closeEvent(event);
}

void VLLibraryController::hideEvent(QHideEvent *event)
{
    saveFrame();
    QMainWindow::hideEvent(event);
}

bool VLLibraryController::isOnlyVisibleWindow() const
{
    const auto windows = QApplication::topLevelWidgets();
    return std::none_of(windows.begin(), windows.end(), [this](const QWidget *window) {
        return window != this && window->isWindow() && window->isVisible();
    });
}
