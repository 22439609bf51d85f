#include "VLLibraryController.h"

#include "platform/VLUserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>

const QString VLLibraryController::FrameAutosaveName = QStringLiteral("LibraryWindow");

VLLibraryController::VLLibraryController(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(FrameAutosaveName);
    setWindowTitle(QStringLiteral("Velmor"));
    setCentralWidget(new QWidget(this));
    resize(900, 600);
    restoreGeometry(VLUserDefaults::standardUserDefaults().objectForKey(FrameAutosaveName).toByteArray());

    // Until the program has menus, the window carries the quit command itself.
    auto *quitAction = new QAction(tr("Quit Velmor"), this);
    quitAction->setShortcut(QKeySequence::Quit);
    quitAction->setShortcutContext(Qt::WindowShortcut);
    connect(quitAction, &QAction::triggered, this, [this] {
        if (m_quitHandler)
            m_quitHandler();
    });
    addAction(quitAction);
}

void VLLibraryController::showWindow()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void VLLibraryController::saveFrame() const
{
    VLUserDefaults::standardUserDefaults().setObject(saveGeometry(), FrameAutosaveName);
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
