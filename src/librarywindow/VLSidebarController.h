#pragma once

#include "VLSidebarDropRules.h"
#include "VLSidebarOutlineDelegate.h"

#include "platform/VLNotificationCenter.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QMimeData;
class QItemSelection;
class VLFeed;
class VLFolder;
class VLFolderItem;
class VLItemsArrayController;
class VLLibraryItemsController;
class VLLibrary;
class VLSidebarControllerDelegate;
class VLSidebarModel;
class VLSidebarOutlineView;
class VLSidebarScrollView;
class VLError;
class VLOutlineView;

// The sidebar pane of the library window: the library's folders and feeds in an outline over a bar of
// buttons. It holds the window's one selection (selectedFeed), loads a feed when it is selected, and
// shows on every row whether the feed is being published, has errors or has unpublished items.
//
// Changes of the library reach it as notifications. All requests to reload the outline made during one
// turn of the event loop become one reload at the start of the next.
class VLSidebarController : public QWidget, private VLSidebarOutlineDelegate
{
    Q_OBJECT

public:
    // Takes the library (and its root folder) from VLLibraryManager::sharedManager().library(). The outline
    // is restored (expanded folders, then the library's selected feed or the first item) before the
    // delegate is taken, so the delegate hears only of later changes: read selectedFeed() after making it.
    explicit VLSidebarController(VLSidebarControllerDelegate *delegate, QWidget *parent = nullptr);
    ~VLSidebarController() override;

    // The selected feed; none while a folder or nothing is selected. Setting the same feed again does
    // nothing; setting none always tells the delegate and empties the undo history.
    std::shared_ptr<VLFeed> selectedFeed() const { return m_selectedFeed; }
    void setSelectedFeed(const std::shared_ptr<VLFeed> &feed);
    // The folder or feed of the selected row.
    std::shared_ptr<VLFolderItem> selectedObject() const;
    // The selected folder, else the selected feed's folder, else the root folder: where new items go.
    std::shared_ptr<VLFolder> selectedFolder() const;
    // Expands the folders above the item as needed, then selects its row alone and scrolls to it.
    void selectObject(const std::shared_ptr<VLFolderItem> &item);
    // Takes the tree and every row's status afresh and selects again what was selected.
    void reloadData();
    // Expands the folders marked expanded (not those inside a collapsed one), then selects the library's
    // selected feed, else the first item.
    void restoreOutlineView();

    VLSidebarOutlineView *sidebarOutline() const { return m_outline; }
    VLSidebarModel *sidebarModel() const { return m_model; }
    VLSidebarScrollView *scrollView() const { return m_scrollView; }
    // Hidden while the sidebar is collapsed; placed in the function bar.
    QAbstractButton *sidebarButton() const;
    void setSidebarButton(QAbstractButton *button);
    // The window's items pane, whose list the sidebar drops items on and takes dragged or copied items from.
    void setLibraryItemsController(VLLibraryItemsController *controller) { m_libraryItemsController = controller; }
    // The array controller of the item list shown; none before the pane is set.
    VLItemsArrayController *itemsArrayController() const;

    // Shows the feed's validation error, or a summary of its errors, in the error popup at the rectangle
    // (in the outline viewport's coordinates).
    void showItemError(const std::shared_ptr<VLFeed> &feed, const QRect &anchorRect);

    // Loads the feed; afterwards its row shows what loading and validating found. A failure is told in
    // the alert "The feed "…" could not be loaded." and leaves the feed selected and unloaded. When a sync
    // tool left conflict copies of the feed's file, the conflict sheet comes first, and the feed loads
    // when it ends, whichever way.
    void loadSelectedFeed(const std::shared_ptr<VLFeed> &feed);
    // Whether loading the selected feed failed, and was told, since it was selected: as at launch, when
    // the stored selection is loaded before the window shows.
    bool selectedFeedFailedToLoad() const { return m_selectedFeedFailedToLoad; }

    // --- Editing the tree (each asks and reports through alerts on the library window).
    // A new folder in selectedFolder, its name then edited in place.
    void newFolder();
    // Edits the selected row's name in place; Escape keeps the name.
    void rename();
    // Renames the folder or feed to the text typed; false when the name stays as it was.
    bool changeName(const std::shared_ptr<VLFolderItem> &item, const QString &text);
    // Removes the selected folder or feed, when canRemove.
    void remove();
    void removeFolder(const std::shared_ptr<VLFolder> &folder);
    void removeFeed(const std::shared_ptr<VLFeed> &feed);
    void duplicateFeed();
    // Shows the selected item in the desktop's file manager.
    void revealFile();
    void showMissingAlertForFeed(const std::shared_ptr<VLFeed> &feed);
    void showMissingAlertForFolder(const std::shared_ptr<VLFolder> &folder);
    // The unlink sheet for the feed; a feed it unlinked becomes the selected one.
    void showUnlinkFeedAlertForFeed(const std::shared_ptr<VLFeed> &feed);

    // --- Drags, drops and Paste (formats in VLPasteboardTypes; rules in VLSidebarDropRules).
    // The first of the rows becomes draggedItem; the answer holds its kind and its path as a file URL.
    std::unique_ptr<QMimeData> mimeDataForItems(const QList<std::shared_ptr<VLFolderItem>> &items);
    const std::shared_ptr<VLFolderItem> &draggedItem() const { return m_draggedItem; }
    // The answer and the place for a drop proposed onto the item (childIndex -1) or among its items; no
    // item is the root folder.
    VLSidebarDropRules::Target validateDrop(const QMimeData &data, Qt::DropActions allowed,
                                            const std::shared_ptr<VLFolderItem> &item, int childIndex) const;
    // Performs the drop as validated; false when refused. Items dropped on a feed are copied into it
    // (one undo step); files, RSS items and links become items; a row moves (never leaving the library);
    // feed files join the folder, as links when the drag allows no copy.
    bool acceptDrop(const QMimeData &data, Qt::DropActions allowed, const std::shared_ptr<VLFolderItem> &item,
                    int childIndex);
    // Paste: a feed is selected and the data offers the item type or the RSS flavour; copies of the
    // pane's copiedItems, else the RSS items, go into the feed ("Paste").
    bool outlineViewCanPaste(VLSidebarOutlineView *outline, const QMimeData &data) override;
    void outlineViewPaste(VLSidebarOutlineView *outline, const QMimeData &data) override;

    bool canRevealFile() const;
    bool canRename() const;
    // A feed none of whose publish jobs is waiting or running (a failed one does not count), or a folder
    // without such a feed at any depth.
    bool canRemove() const;
    bool canDuplicateFeed() const;
    bool canUnlinkFeed() const;

signals:
    // Emitted after the delegate call whenever selectedFeed changes.
    void selectedFeedDidChange(const std::shared_ptr<VLFeed> &feed);

private:
    // Outline events.
    void outlineViewSelectionDidChange();
    void outlineItemDidExpand(const QModelIndex &index, bool expanded);
    bool outlineViewShouldBecomeFirstResponder(VLSidebarOutlineView *outline) override;
    void outlineViewEnterKeyPressed(VLOutlineView *outline) override;
    void outlineViewDeleteSelection(VLOutlineView *outline) override;
    void statusButtonClicked(const QModelIndex &index, const QRect &buttonRect);
    // A publishing feed's progress indicator: the activity window, for the user to follow every job.
    void showActivityWindow();

    // Selection.
    void loadFeedData(const std::shared_ptr<VLFeed> &feed);
    void expandItemsInFolder(const std::shared_ptr<VLFolder> &folder);
    bool isLibraryWindowVisible() const;

    // Observers.
    void registerObservers();
    void observe(const QString &name, const void *sender,
                 void (VLSidebarController::*reaction)(const VLNotification &));
    void setNeedsReload();
    void reloadIfNeeded();
    void reloadOutline(const VLNotification &notification);
    void reloadOutlineForFeed(const VLNotification &notification);
    void reloadOutlineForJob(const VLNotification &notification);
    void reloadRowOfFeed(const VLNotification &notification);
    void reloadRow(const VLFolderItem *item);
    void updateProgress(const VLNotification &notification);
    void feedNameDidChange(const VLNotification &notification);
    void showSidebarButton(const VLNotification &notification);
    void hideSidebarButton(const VLNotification &notification);
    // Editing.
    void editNameOfItem(const std::shared_ptr<VLFolderItem> &item);
    bool renameFolder(const std::shared_ptr<VLFolder> &folder, const QString &text);
    void removeFolderNow(const std::shared_ptr<VLFolder> &folder);
    // Deletes the feed's file in the tree: a link for good, an own file into the Trash.
    bool deleteFeedFile(const std::shared_ptr<VLFeed> &feed, VLError *error);
    void removeFeedNow(const std::shared_ptr<VLFeed> &feed);
    // Takes a feed out of the library: its editors closed, its jobs cancelled, its library data removed.
    void forgetFeed(const std::shared_ptr<VLFeed> &feed);
    // The feeds above the item in the outline, nearest first.
    QList<std::shared_ptr<VLFeed>> feedsAbove(const VLFolderItem *item) const;
    // Drops.
    VLSidebarDropRules::Drag dragOfData(const QMimeData &data, Qt::DropActions allowed) const;
    bool acceptDropOnFeed(const QMimeData &data, const VLSidebarDropRules::Drag &drag,
                          const std::shared_ptr<VLFeed> &feed);
    bool moveRowIntoFolder(const std::shared_ptr<VLFolderItem> &row, const std::shared_ptr<VLFolder> &folder,
                           int childIndex);
    bool importFilesIntoFolder(const QStringList &paths, bool asLinks, const std::shared_ptr<VLFolder> &folder);
    // Whether the feed lies in this sidebar's tree now.
    bool isInTree(const VLFolderItem *item) const;

    VLSidebarControllerDelegate *m_delegate = nullptr;
    std::shared_ptr<VLLibrary> m_library;
    std::shared_ptr<VLFolder> m_rootFolder;
    VLSidebarModel *m_model;
    VLSidebarOutlineView *m_outline;
    VLSidebarScrollView *m_scrollView;
    QPointer<QAbstractButton> m_sidebarButton;
    std::shared_ptr<VLFeed> m_selectedFeed;
    VLLibraryItemsController *m_libraryItemsController = nullptr;
    // The row of the last drag out of the sidebar, kept until the next.
    std::shared_ptr<VLFolderItem> m_draggedItem;
    bool m_selectedFeedFailedToLoad = false;
    QList<VLNotificationCenter::Token> m_observers;
    bool m_reloadQueued = false;
    // While set, the outline's own selection changes are the controller's doing and are not handled.
    bool m_isReloading = false;
    // The validation done while a selected feed loads must not reload the outline under the change.
    bool m_ignoresValidation = false;
};
