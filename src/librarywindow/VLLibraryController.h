#pragma once

#include "VLLibraryCommandState.h"
#include "VLSidebarControllerDelegate.h"

#include "model/VLLibraryImportDelegate.h"

#include "platform/VLNotificationCenter.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QButtonGroup;
class QFileDialog;
class QMenu;
class QStackedWidget;
struct VLAlert;
class VLDownloadFeedPanel;
class VLExportFeedAccessoryViewController;
class VLFeedErrorPanel;
class VLFolder;
class VLItemsArrayController;
class VLLibraryCommandRegistry;
class VLReloadFeedPanel;
class VLReplaceLinksController;
class VLWebPageLinksController;
class VLFeedViewController;
class VLLibraryItemsController;
class VLLibrarySplitViewController;
class VLLibraryToolbarController;
class VLMainMenuBar;
class VLNewFeedPanel;
class VLPublishJob;
class VLPublishPanel;
class VLPublishProgressController;
class VLRecessedButton;
class VLSettingsViewController;
class VLSidebarController;

// The library window: the sidebar of folders and feeds, and beside it a detail area that shows one of four
// views of the selected feed, chosen with a row of view buttons. The sidebar holds the window's one
// selection; this controller keeps the title and the view buttons in step with it. Its frame is kept in
// the user defaults under "LibraryWindow" (also its object name, by which the application finds it among
// its windows). Made once the library is loaded; main thread only.
class VLLibraryController : public QMainWindow, public VLSidebarControllerDelegate, public VLLibraryImportDelegate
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

    // A file that could not be added to the library: an alert naming it, with Continue and Cancel while
    // more files follow (YES for Continue), else one button (always YES).
    bool libraryEncounteredError(const VLError &error, const QString &importingFile, bool moreComing) override;

    VLMainMenuBar *mainMenuBar() const { return m_mainMenuBar; }

    // An item another program posts (VLPostedItem's keywords), added at the top of the selected feed as the
    // undoable "Add Posted Item". Without a selected feed nothing is added, false is answered at once and
    // the user is told once the caller has its answer.
    bool addWeblogItem(const QHash<QString, QString> &fields);

    // Publishing, in VLLibraryControllerPublishing.cpp. Whether the selected feed is valid; an invalid one
    // gets the invalid-feed sheet, whose Show Errors opens the feed's errors.
    bool validateFeed();
    // The job's error with Retry, as a sheet on this window.
    void showErrorAlertForPublishJob(const std::shared_ptr<VLPublishJob> &job) override;
    // Made on first use and kept.
    VLPublishPanel &publishPanel();
    VLPublishProgressController &publishProgressController();
    VLFeedErrorPanel &errorPanel();

    // Undo and Redo of the library's changes.
    Q_INVOKABLE bool canUndo() const;
    Q_INVOKABLE bool canRedo() const;
    // Whether the selected feed shows item previews (or thumbnails) in its list; inverted by the toggles.
    Q_INVOKABLE bool canToggleItemPreviews() const;
    Q_INVOKABLE bool canToggleItemThumbnails() const;

    // --- Commands (VLLibraryControllerCommands.cpp, VLLibraryControllerImport.cpp). Each reads the sidebar's
    // selectedFeed and selectedFolder when it runs.
    VLLibraryCommandRegistry *commandRegistry() const { return m_commandRegistry; }
    // What the commands are enabled by, read now.
    VLLibraryCommandState commandState() const;
    bool validateMenuItem(const QByteArray &action) const;
    bool validateToolbarItem(const QByteArray &action) const;
    // Rebuilt before the menus open.
    void updateLinksMenu(QMenu *menu);
    void updateViewMenu(QMenu *menu);
    // Adds files opened from the desktop: files that are feeds of the library are only selected, the rest
    // are imported as copies into selectedFolder; then the first of them is selected.
    void importFiles(const QStringList &paths);
    // Whether the import dialog's link box may be on for the chosen paths: not for feed documents.
    static bool linkFilesAllowedForPaths(const QStringList &paths);
    // Whether the desktop may be handed a feed's address: web and feed-reader schemes only.
    static bool isSubscribableAddress(const QUrl &url);
    // The name a feed downloaded from the web is stored under in the directory.
    static QString filenameForDownloadedFeed(const VLFeed &feed, const QString &directory);

    Q_INVOKABLE bool canReloadFeed() const;
    Q_INVOKABLE bool canShowLinksPanel() const;
    Q_INVOKABLE bool canSaveDocumentAs() const;
    Q_INVOKABLE bool canFindItems() const;
    Q_INVOKABLE bool canAddNewItem() const;
    // The toolbar's New Item button.
    Q_INVOKABLE bool canNewItem() const;
    Q_INVOKABLE bool canDuplicate() const;
    Q_INVOKABLE bool canRemoveSelectedItems() const;
    Q_INVOKABLE bool canCopyFeedURL() const;

    VLReplaceLinksController *replaceLinksController() const { return m_replaceLinksController; }
    VLWebPageLinksController *webPageLinksController() const { return m_webPageLinksController; }
    VLReloadFeedPanel *reloadFeedPanel() const { return m_reloadFeedPanel; }
    VLDownloadFeedPanel *importURLPanel() const { return m_importURLPanel; }
    // The New Feed sheet while it shows.
    VLNewFeedPanel *newFeedPanel() const;
    VLExportFeedAccessoryViewController *exportFeedAccessoryViewController() const
    {
        return m_exportFeedAccessoryViewController;
    }

public slots:
    // Opens the New Feed sheet on the selected folder; in its first-run form when the window itself asks
    // and the library holds no feed.
    void newFeed(QObject *sender = nullptr);
    void newFolder();
    void rename();
    void remove();
    void revealFile();
    void newItem();
    void newItemWithEnclosure();
    void editSelectedItems();
    void removeSelectedItems();
    void moveItemUp();
    void moveItemDown();
    void showItemCategories();
    void showLinksPanel();
    void copyFeedURL();
    void subscribeToFeed();
    void subscribeToPodcast();
    void duplicate();
    void reorderItems();
    void reloadFeed();
    void replaceLinks();
    void findItems();
    // The toolbar's search field filters what the shown view lists: the Feed view's or the Settings view's
    // panes, or the item list.
    void search();
    void importFile();
    void importURL();
    void unlinkFeed();
    void saveDocumentAs();

    void publish();
    void validate();
    void showPublishProgress();
    void submitToiTunes();

    void undo();
    void redo();
    void toggleItemPreviews();
    void toggleItemThumbnails();
    // The items pane's layouts and its errors-only filter.
    void showPortraitPreview();
    void showLandscapePreview();
    void toggleShowErrorsOnly();
    // Whether previews zoom their text alone ("WebKitDebugFullPageZoomPreferenceKey" off) or the whole page.
    void toggleZoomTextOnly();
    void showFeedView();
    void showItemsView() override;
    void showDraftsView();
    void showSettingsView();
    // The Settings view, opened at the feed's sharing settings.
    void showSharingSettings();
    void toggleSidebar();

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void createCommands();
    // The item commands go to the array controller of the list shown.
    void sendToItemsArrayController(void (VLItemsArrayController::*command)());
    void addMenusForCommands();
    // Validates the commands and the toolbar once, on the next turn of the event loop.
    void setCommandsNeedValidation();
    void validateCommands();
    void panelSelectionDidChange(QFileDialog *panel);
    void addAndSelectFeeds(QList<std::shared_ptr<VLFeed>> feeds, const QList<QUrl> &urls, bool asLinks,
                           const std::shared_ptr<VLFolder> &folder);
    void addDownloadedFeed(const std::shared_ptr<VLFeed> &feed, const std::shared_ptr<VLFolder> &folder);
    void exportFeed(const std::shared_ptr<VLFeed> &feed, const QString &path, quint64 format);
    QWidget *makeDetailArea();
    void showLibraryView(LibraryView view);
    void observeNotifications();
    void stopObservingNotifications();
    bool isSelectedFeed(const void *feed) const;
    void loadSelectedFeed();
    bool isOnlyVisibleWindow() const;
    void observePublishJobs();
    void publishJobDidEnd(const VLNotification &notification);
    void publishJobDidEncounterError(const VLNotification &notification);
    void offerSubmissionOrSubscription(const std::shared_ptr<VLFeed> &feed, const VLAlert &offer);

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
    VLLibraryCommandRegistry *m_commandRegistry = nullptr;
    bool m_commandValidationQueued = false;
    VLReplaceLinksController *m_replaceLinksController = nullptr;
    VLWebPageLinksController *m_webPageLinksController = nullptr;
    VLReloadFeedPanel *m_reloadFeedPanel = nullptr;
    VLDownloadFeedPanel *m_importURLPanel = nullptr;
    QPointer<VLNewFeedPanel> m_newFeedPanel;
    VLExportFeedAccessoryViewController *m_exportFeedAccessoryViewController = nullptr;
    VLPublishPanel *m_publishPanel = nullptr;
    VLPublishProgressController *m_publishProgressController = nullptr;
    VLFeedErrorPanel *m_errorPanel = nullptr;
};
