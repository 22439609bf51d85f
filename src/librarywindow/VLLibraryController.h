#pragma once

#include "VLSidebarControllerDelegate.h"

#include "platform/VLNotificationCenter.h"

#include <QList>
#include <QMainWindow>

#include <functional>

class QButtonGroup;
class QLineEdit;
class QStackedWidget;
class VLFeedViewController;
class VLLibraryItemsController;
class VLLibrarySplitViewController;
class VLLibraryToolbarController;
class VLMainMenuBar;
class VLRecessedButton;
class VLSettingsViewController;
class VLSidebarController;

// The library window: the sidebar of folders and feeds, and beside it a detail area that shows one of four
// views of the selected feed, chosen with a row of view buttons. The sidebar holds the window's one
// selection; this controller keeps the title and the view buttons in step with it. Its frame is kept in
// the user defaults under "LibraryWindow" (also its object name, by which the application finds it among
// its windows). Made once the library is loaded; main thread only.
class VLLibraryController : public QMainWindow, public VLSidebarControllerDelegate
{
    Q_OBJECT

public:
    static const QString FrameAutosaveName; // "LibraryWindow"

    // The detail views, as selectedLibraryView numbers them (and the restored window state keeps them).
    enum LibraryView : quint64 { FeedView = 0, ItemsView = 1, DraftsView = 2, SettingsView = 3 };

    explicit VLLibraryController(QWidget *parent = nullptr);
    ~VLLibraryController() override;

    // Shows the window, un-minimised, and brings it to the front; then loads the selected feed when it is
    // not loaded yet, with an alert when it cannot be, unless its load failed with an alert already since
    // it was selected (at launch, before the window showed).
    void showWindow();
    // Quits the program as its quit command does; the quit handler may ask the user and stay.
    void quit();
    void saveFrame() const;

    // What quitting the program from this window does (Ctrl+Q, or closing it while no other window of
    // the program is open); it may ask the user and stay.
    void setQuitHandler(std::function<void()> handler) { m_quitHandler = std::move(handler); }

    VLSidebarController *sidebarController() const { return m_sidebarController; }
    VLLibraryItemsController *libraryItemsController() const { return m_libraryItemsController; }
    VLFeedViewController *feedViewController() const { return m_feedViewController; }
    VLSettingsViewController *settingsViewController() const { return m_settingsViewController; }
    VLLibraryToolbarController *toolbarController() const { return m_toolbarController; }
    VLLibrarySplitViewController *splitViewController() const { return m_splitViewController; }
    VLRecessedButton *feedButton() const { return m_feedButton; }
    VLRecessedButton *itemsButton() const { return m_itemsButton; }
    VLRecessedButton *draftsButton() const { return m_draftsButton; }
    VLRecessedButton *settingsButton() const { return m_settingsButton; }

    quint64 selectedLibraryView() const { return m_selectedLibraryView; }
    bool itemsViewVisible() const { return m_selectedLibraryView == ItemsView; }
    // The view the detail area shows.
    QWidget *detailView() const;
    // Puts the view (the Items view for none) into the detail area, leaving selectedLibraryView and the
    // view buttons as they are; a search that was typed for the view before is cleared.
    void setDetailView(QWidget *view);
    // The view of a restored window state; a number that names no view is ignored.
    void restoreLibraryView(quint64 view);
    bool isSidebarVisible() const;
    // The warning icons and counts of the view buttons, for the selected feed.
    void updateViewButtons();

    // The title for the current selection. Hides QWidget's reading of the title, which it equals.
    QString windowTitle() const override;
    void sidebarControllerSelectedFeedDidChange(VLSidebarController *sidebarController,
                                                const std::shared_ptr<VLFeed> &feed) override;
    bool commitFeedEditing() override;
    // The search field's text filters the Feed view's or the Settings view's panes, whichever is shown;
    // the items lists follow the field themselves.
    void search(const QLineEdit *searchField);

    VLMainMenuBar *mainMenuBar() const { return m_mainMenuBar; }

    // Undo and Redo of the library's changes.
    Q_INVOKABLE bool canUndo() const;
    Q_INVOKABLE bool canRedo() const;
    // Whether the selected feed shows item previews (or thumbnails) in its list; inverted by the toggles.
    Q_INVOKABLE bool canToggleItemPreviews() const;
    Q_INVOKABLE bool canToggleItemThumbnails() const;

public slots:
    void undo();
    void redo();
    void toggleItemPreviews();
    void toggleItemThumbnails();
    void showFeedView();
    void showItemsView() override;
    void showDraftsView();
    void showSettingsView();
    void toggleSidebar();

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *makeDetailArea();
    void showLibraryView(LibraryView view);
    void observeNotifications();
    void stopObservingNotifications();
    bool isSelectedFeed(const void *feed) const;
    void loadSelectedFeed();
    bool isOnlyVisibleWindow() const;

    std::function<void()> m_quitHandler;
    VLSidebarController *m_sidebarController = nullptr;
    VLLibraryItemsController *m_libraryItemsController = nullptr;
    VLFeedViewController *m_feedViewController = nullptr;
    VLSettingsViewController *m_settingsViewController = nullptr;
    VLLibraryToolbarController *m_toolbarController = nullptr;
    VLLibrarySplitViewController *m_splitViewController = nullptr;
    VLMainMenuBar *m_mainMenuBar = nullptr;
    QStackedWidget *m_detailViewBox = nullptr;
    QButtonGroup *m_viewButtons = nullptr;
    VLRecessedButton *m_feedButton = nullptr;
    VLRecessedButton *m_itemsButton = nullptr;
    VLRecessedButton *m_draftsButton = nullptr;
    VLRecessedButton *m_settingsButton = nullptr;
    quint64 m_selectedLibraryView = ItemsView;
    QList<VLNotificationCenter::Token> m_observers;
};
