#pragma once

#include "VLItemsArrangement.h"
#include "VLSeasonsArrangement.h"

#include "platform/VLNotificationCenter.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <memory>
#include <optional>

class QClipboard;
class QItemSelectionModel;
class QMimeData;
class QModelIndex;
class QWidget;
class VLFeed;
class VLFeedItem;
class VLItemsListModel;
class VLItemsTableView;
class VLLibraryItemsController;
class VLPreviewView;

// The controller behind an item list of the library window: it arranges the selected feed's items or
// drafts (see VLItemsArrangement), keeps the selection in the order the user made it, drives the preview
// and the placeholder, and carries the item commands. The commands and their can-predicates are
// invokable by name, as the window's controls find them. Main thread only.
class VLItemsArrayController : public QObject
{
    Q_OBJECT

public:
    using SortDescriptor = VLItemsArrangement::SortDescriptor;

    explicit VLItemsArrayController(QObject *parent = nullptr);
    ~VLItemsArrayController() override;

    VLLibraryItemsController *libraryItemsController() const { return m_libraryItemsController; }
    void setLibraryItemsController(VLLibraryItemsController *controller)
    {
        m_libraryItemsController = controller;
    }

    // --- Content: the selected feed's items, or its drafts once bound to them.
    const std::shared_ptr<VLFeed> &selectedFeed() const { return m_selectedFeed; }
    void setSelectedFeed(const std::shared_ptr<VLFeed> &feed);
    void bindArrayControllerToFeedItems();
    void bindArrayControllerToDrafts();
    bool isBoundToDrafts() const { return m_boundToDrafts; }
    const QList<std::shared_ptr<VLFeedItem>> &content() const { return m_content; }
    // Takes the list as it is now, arranges it and refreshes the views.
    void setContent(const QList<std::shared_ptr<VLFeedItem>> &content);

    // --- Arranging. A list grouped by season holds its header rows as null objects among them.
    const QList<std::shared_ptr<VLFeedItem>> &arrangedObjects() const;
    // The first arranged item, skipping header rows; none in an empty list.
    std::shared_ptr<VLFeedItem> firstArrangedItem() const;
    QString searchString() const { return m_arrangement.searchString(); }
    void setSearchString(const QString &searchString);
    bool showErrorsOnly() const { return m_arrangement.showErrorsOnly(); }
    void setShowErrorsOnly(bool showErrorsOnly);
    const QList<SortDescriptor> &sortDescriptors() const { return m_arrangement.sortDescriptors(); }
    void setSortDescriptors(const QList<SortDescriptor> &descriptors);
    // Arranges at once, keeping the selected objects that stay arranged.
    void rearrangeObjects();
    // Arranges once when the event loop next turns, however often it is asked before.
    void setNeedsRearrange();
    // Whether this list stores its order under "ItemTableSortDescriptors" when the program ends.
    void setWritesSortDescriptors(bool writes) { m_writesSortDescriptors = writes; }
    void saveSortDescriptors() const;

    // --- Selection, in the order it was made.
    VLItemsListModel *model() const { return m_model; }
    QItemSelectionModel *selectionModel() const { return m_selectionModel; }
    const QList<std::shared_ptr<VLFeedItem>> &selectedObjects() const { return m_selectedObjects; }
    bool setSelectedObjects(const QList<std::shared_ptr<VLFeedItem>> &objects);
    // The arranged rows of the selection, ascending.
    QList<qsizetype> selectionIndexes() const;
    void setSelectionIndexes(const QList<qsizetype> &indexes);
    // The one selected item; none for no or several.
    std::shared_ptr<VLFeedItem> selection() const;
    bool canSelectNext() const;
    bool canSelectPrevious() const;
    void selectNext();
    void selectPrevious();
    // A swipe on the table: a negative horizontal or vertical delta selects the next object, any other the
    // previous one.
    Q_INVOKABLE void tableViewSwipeWithDelta(const QPointF &delta);
    // The trailing action a swipe over a row reveals: whether the row offers "Remove", and what it does.
    // The landscape list offers none.
    virtual bool rowOffersRemoveAction(qsizetype row) const;
    virtual void removeRowItemBySwipe(qsizetype row);

    // --- Views.
    VLItemsTableView *itemsTable() const;
    void setItemsTable(VLItemsTableView *table);
    QWidget *placeholderView() const;
    void setPlaceholderView(QWidget *view);
    VLPreviewView *previewView() const;
    void setPreviewView(VLPreviewView *view);
    void refreshView();
    void showPlaceholderView();
    void hidePlaceholderView();

    // --- Keys of the table: Delete removes, Space and Shift+Space page the preview.
    Q_INVOKABLE void tableViewDeleteSelection();
    Q_INVOKABLE void tableViewSpaceKeyPressed(bool shiftKeyDown);

    // --- The pasteboard (formats in VLPasteboardTypes): the table's Cut, Copy and Paste, the list's drags
    // and drops. Items themselves travel in the pane's copiedItems and draggedItems; the item type only
    // says so, and the RSS flavour carries them for other programs.
    // The formats the list takes in a drop, in the order a drop prefers them.
    static QStringList itemsTableDragTypes();
    Q_INVOKABLE bool tableViewCanCopySelectedItemsToPasteboard(QClipboard *clipboard) const;
    Q_INVOKABLE bool tableViewCanCutSelectedItemsToPasteboard(QClipboard *clipboard) const;
    Q_INVOKABLE bool tableViewCanPasteDataFromPasteboard(QClipboard *clipboard) const;
    Q_INVOKABLE void tableViewCopySelectedItemsToPasteboard(QClipboard *clipboard);
    Q_INVOKABLE void tableViewCutSelectedItemsToPasteboard(QClipboard *clipboard);
    Q_INVOKABLE void tableViewPasteDataFromPasteboard(QClipboard *clipboard);
    // A feed is selected and the data offers the item type or the RSS flavour.
    bool canPasteData(const QMimeData &data) const;
    // Copies of the selected items become the pane's copiedItems; the answer holds the item type and the
    // selection's RSS flavour. A cut also removes the items from the feed ("Cut", one undo step and one
    // write).
    std::unique_ptr<QMimeData> copySelectedItems(bool cut);
    // Fresh copies of copiedItems at the top of the feed for the item type, else the RSS items imported;
    // "Paste".
    void pasteData(const QMimeData &data);
    // The arranged items of the rows, ascending, become the pane's draggedItems; the answer holds the item
    // type and their RSS flavour.
    std::unique_ptr<QMimeData> mimeDataForRows(QList<int> rows);
    // What a drop would do: a reorder moves between rows, above the row it answers; the other drops copy
    // onto the whole list (row -1). No operation: refused.
    struct DropProposal
    {
        Qt::DropAction operation = Qt::IgnoreAction;
        int row = -1;
    };
    DropProposal validateDrop(const QMimeData &data, int proposedRow) const;
    // Performs a drop at the row validateDrop answered; false when refused.
    bool acceptDrop(const QMimeData &data, int row);

    // --- Predicates.
    Q_INVOKABLE bool canEditSelection() const;
    Q_INVOKABLE bool canAdd() const;
    Q_INVOKABLE bool canRemove() const;
    Q_INVOKABLE bool canReorderItems() const;
    Q_INVOKABLE bool canMoveItemUp() const;
    Q_INVOKABLE bool canMoveItemDown() const;
    Q_INVOKABLE bool canShowItemCategories() const;
    Q_INVOKABLE bool canDuplicateItems() const;

public slots:
    // --- Commands.
    // A new item of the feed in an editor of its own; it enters the feed when the editor saves it.
    void add();
    // An editor for each selected item, asking first above nine items.
    void editSelectedItems();
    // The table's double click: the selection's editors, when the click was on a row.
    void rowDoubleClicked(const QModelIndex &index);
    void tableViewEnterKeyPressed();
    void showItemCategories();
    void remove();
    // Removes the items from the selected feed (or its drafts), deleting their weblog posts too when asked
    // and the feed has a weblog; one feed write and one undo step.
    void removeItems(const QList<std::shared_ptr<VLFeedItem>> &items, bool removeFromWeblog);
    void duplicateItems();
    void moveItemUp();
    void moveItemDown();
    // The toolbar's search field changed.
    void search();

signals:
    void selectionDidChange();
    void arrangedObjectsDidChange();

protected:
    QWidget *parentWindow() const;
    // The rows of a list that groups the searched, filtered and sorted items; none for the plain lists,
    // which show the arranged items as they are.
    virtual std::optional<VLSeasonsArrangement::Rows> arrangeObjects(const VLItemsArrangement::Arranged &arranged) const;

private:
    // The next item row from the row on, in the direction; -1 when there is none.
    qsizetype selectableRow(qsizetype row, int step) const;
    void observeNotifications();
    void observe(const QString &name, void (VLItemsArrayController::*reaction)(const VLNotification &));
    void reloadContent();
    // Sets the content again when the event loop next turns: a batch of item changes posts one
    // notification per item.
    void setNeedsContentReload();
    void feedItemsDidChange(const VLNotification &notification);
    void feedDidCheckValidation(const VLNotification &notification);
    void feedSettingsDidChange(const VLNotification &notification);
    void feedWillReload(const VLNotification &notification);
    void feedDidReload(const VLNotification &notification);
    void publishJobDidEnd(const VLNotification &notification);
    void draftDidChange(const VLNotification &notification);
    void itemEditorWillSave(const VLNotification &notification);
    void itemEditorDidSave(const VLNotification &notification);
    void selectionModelDidChange();
    void syncSelectionModel();
    // The same with the selected rows already known.
    void syncSelectionModel(const QList<qsizetype> &selectedRows);
    void moveSelectedItems(int offset);
    QList<std::shared_ptr<VLFeedItem>> draggedItems() const;
    // Moves the dragged items of the feed, in their order, to stand just above the item of the arranged
    // row (the end for none); one undo step ("Reorder Item") and one write.
    bool reorderDraggedItems(int row);
    // Whether the selected feed's first (or last) item is selected; true without a feed or items.
    bool selectionHoldsFeedEnd(bool last) const;

    VLLibraryItemsController *m_libraryItemsController = nullptr;
    std::shared_ptr<VLFeed> m_selectedFeed;
    bool m_boundToDrafts = false;
    QList<std::shared_ptr<VLFeedItem>> m_content;
    VLItemsArrangement m_arrangement;
    bool m_rearrangeQueued = false;
    bool m_contentReloadQueued = false;
    bool m_writesSortDescriptors = false;
    VLItemsListModel *m_model = nullptr;
    QItemSelectionModel *m_selectionModel = nullptr;
    QList<std::shared_ptr<VLFeedItem>> m_selectedObjects;
    bool m_syncingSelection = false;
    QPointer<VLItemsTableView> m_itemsTable;
    QPointer<QWidget> m_placeholderView;
    QPointer<VLPreviewView> m_previewView;
    // The selection across an item editor's save, with the saved copy in place of the original.
    QList<std::shared_ptr<VLFeedItem>> m_savedSelectedItems;
    QStringList m_savedSelectedItemGUIDs;
    QList<VLNotificationCenter::Token> m_observers;
};
