#include "VLLibraryController.h"

#include "VLLibraryItemsController.h"
#include "VLLibrarySplitViewController.h"
#include "VLLibraryToolbarController.h"
#include "VLPublishButton.h"
#include "VLSidebarController.h"
#include "VLToolbar.h"

#include "editors/VLFeedViewController.h"
#include "editors/VLSettingsViewController.h"
#include "model/VLFeed.h"
#include "model/VLLibraryManager.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>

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
    addEditActions();

    resize(1100, 700);
    restoreGeometry(VLUserDefaults::standardUserDefaults().objectForKey(FrameAutosaveName).toByteArray());
}

VLLibraryController::~VLLibraryController()
{
    stopObservingNotifications();
}

void VLLibraryController::addEditActions()
{
    // Shortcuts of the whole window: a text field with focus keeps its own undo and redo of typing.
    const auto addAction = [this](const QString &title, const QKeySequence &shortcut, auto perform) {
        auto *action = new QAction(title, this);
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, perform);
        QMainWindow::addAction(action);
    };
    // Until the program has menus, the window carries the quit command itself.
    addAction(tr("Quit Velmor"), QKeySequence::Quit, [this] {
        if (m_quitHandler)
            m_quitHandler();
    });
    addAction(tr("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), [] {
        VLUndoManager *undoManager = VLLibraryManager::undoManager();
        if (undoManager && undoManager->canUndo())
            undoManager->undo();
    });
    addAction(tr("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [] {
        VLUndoManager *undoManager = VLLibraryManager::undoManager();
        if (undoManager && undoManager->canRedo())
            undoManager->redo();
    });
}

void VLLibraryController::showWindow()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    loadSelectedFeed();
}

void VLLibraryController::loadSelectedFeed()
{
    const std::shared_ptr<VLFeed> feed = m_sidebarController->selectedFeed();
    // A missing file is the sidebar's to report; nothing can be loaded from it. A load that failed since
    // the feed was selected has had its alert: it is tried again when the feed is chosen again.
    if (feed && !feed->isLoaded() && feed->fileExists() && !m_sidebarController->selectedFeedFailedToLoad())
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
        m_quitHandler();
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
