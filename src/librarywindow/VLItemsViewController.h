#pragma once

#include <QWidget>

#include <memory>

class QSplitter;
class VLFeed;
class VLItemsArrayController;
class VLItemsRowSwipeLayer;
class VLItemsTableView;
class VLLibraryItemsController;
class VLPreviewContainerView;

// One layout of the library window's item list: a split view with the list first and the shared preview
// container second. The list's behaviour is its array controller's. Subclasses give the split its
// orientation, limits and autosave name.
class VLItemsViewController : public QWidget
{
    Q_OBJECT

public:
    ~VLItemsViewController() override;

    VLItemsArrayController *itemsArrayController() const { return m_itemsArrayController; }
    VLItemsTableView *itemsTable() const { return m_itemsTable; }
    // The rows' trailing "Remove" button, on rows whose controller offers it.
    VLItemsRowSwipeLayer *rowSwipeLayer() const { return m_rowSwipeLayer; }
    QSplitter *splitView() const { return m_splitView; }
    VLLibraryItemsController *libraryItemsController() const { return m_libraryItemsController; }
    // The empty view that receives the preview container when this layout is shown.
    QWidget *previewContainerHost() const { return m_previewContainerHost; }

    const std::shared_ptr<VLFeed> &selectedFeed() const;
    void setSelectedFeed(const std::shared_ptr<VLFeed> &feed);
    void bindArrayControllerToFeedItems();
    void bindArrayControllerToDrafts();
    // Moves the container here, hands its preview to the list and refreshes.
    void setPreviewContainerView(VLPreviewContainerView *container);

protected:
    // The layout takes the list's controller.
    VLItemsViewController(VLLibraryItemsController *libraryItemsController, VLItemsArrayController *itemsArrayController,
                          Qt::Orientation orientation, const QString &autosaveName, QWidget *parent);
    // Minimum sizes along the split, in pixels, and whether the list and the preview may collapse.
    void setSplitLimits(int listMinimum, int previewMinimum);

private:
    void saveSplitState() const;

    VLLibraryItemsController *m_libraryItemsController;
    VLItemsArrayController *m_itemsArrayController = nullptr;
    VLItemsTableView *m_itemsTable = nullptr;
    VLItemsRowSwipeLayer *m_rowSwipeLayer = nullptr;
    QSplitter *m_splitView = nullptr;
    QWidget *m_previewContainerHost = nullptr;
    QString m_autosaveName;
};
