/*
 * Builds one layout of an item list: a splitter with the table in its first pane and, in its
 * second, an empty host that a preview container moves into later. The constructor wires the table
 * to the array controller's model, selection model and delegate calls; the feed and binding
 * methods only forward to that controller. The position of the split is read from the user
 * defaults at construction and written back under the same key when the handle is dragged. The
 * list has no preview from this class until setPreviewContainerView() runs.
 */
#include "VLItemsViewController.h"

#include "VLItemsArrayController.h"
#include "VLItemsListModel.h"
#include "VLItemsPlaceholderView.h"
#include "VLItemsRowSwipeLayer.h"
#include "VLItemsTableView.h"

#include "editing/ui/VLPreviewContainerView.h"
#include "platform/VLCalendarDayObserver.h"
#include "platform/VLUserDefaults.h"

#include <QHeaderView>
#include <QSplitter>
#include <QVBoxLayout>

VLItemsViewController::VLItemsViewController(VLLibraryItemsController *libraryItemsController,
                                             VLItemsArrayController *itemsArrayController,
                                             Qt::Orientation orientation, const QString &autosaveName,
                                             QWidget *parent)
    : QWidget(parent), m_libraryItemsController(libraryItemsController),
      m_itemsArrayController(itemsArrayController), m_autosaveName(autosaveName)
{
    // Makes the controller a child of this widget, so it is destroyed with the layout whatever
    // parent it had before.
    m_itemsArrayController->setParent(this);
    m_itemsArrayController->setLibraryItemsController(libraryItemsController);

    m_itemsTable = new VLItemsTableView;
    m_itemsTable->setModel(m_itemsArrayController->model());
    // Has to follow setModel(), which installs a new selection model of its own and would replace
    // this one.
    m_itemsTable->setSelectionModel(m_itemsArrayController->selectionModel());
    m_itemsTable->horizontalHeader()->hide();
    m_itemsTable->setDelegate(m_itemsArrayController);
    // Relative dates ("Today", "Yesterday") move on at midnight.
    connect(&VLCalendarDayObserver::sharedObserver(), &VLCalendarDayObserver::calendarDayDidChange,
            m_itemsTable->viewport(), qOverload<>(&QWidget::update));
    m_itemsArrayController->setItemsTable(m_itemsTable);
    m_rowSwipeLayer = new VLItemsRowSwipeLayer(m_itemsTable, m_itemsArrayController);
    connect(m_itemsTable, &QAbstractItemView::doubleClicked, m_itemsArrayController,
            &VLItemsArrayController::rowDoubleClicked);
    auto *placeholder = new VLItemsPlaceholderView(tr("This feed has no items yet. Add one with the + button."));
    // An explicit hide() keeps Qt from showing the placeholder along with its parent.
    placeholder->hide();
    m_itemsTable->setPlaceholderView(placeholder);
    m_itemsArrayController->setPlaceholderView(placeholder);

    m_previewContainerHost = new QWidget;
    auto *hostLayout = new QVBoxLayout(m_previewContainerHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);

    m_splitView = new QSplitter(orientation, this);
    m_splitView->setObjectName(autosaveName);
    m_splitView->addWidget(m_itemsTable);
    m_splitView->addWidget(m_previewContainerHost);
    // Only the preview gets a stretch factor, so extra space from a larger window goes to it while
    // the list keeps its size.
    m_splitView->setStretchFactor(1, 1);
    // Needs both panes in place, as the state holds their sizes. With nothing stored the byte
    // array is empty, and restoreState() leaves the default split alone.
    m_splitView->restoreState(VLUserDefaults::standardUserDefaults().objectForKey(autosaveName).toByteArray());
    // The signal comes from moving the handle, not from restoreState(), so restoring writes
    // nothing back.
    connect(m_splitView, &QSplitter::splitterMoved, this, &VLItemsViewController::saveSplitState);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitView);
}

VLItemsViewController::~VLItemsViewController() = default;

void VLItemsViewController::setSplitLimits(int listMinimum, int previewMinimum)
{
    // The list's side of the split: the table, or what holds it with its header.
    QWidget *list = m_splitView->widget(0);
    const bool vertical = m_splitView->orientation() == Qt::Vertical;
    if (vertical) {
        list->setMinimumHeight(listMinimum);
        m_previewContainerHost->setMinimumHeight(previewMinimum);
    } else {
        list->setMinimumWidth(listMinimum);
        m_previewContainerHost->setMinimumWidth(previewMinimum);
    }
    // A minimum size alone does not stop a pane from collapsing to nothing when the handle is
    // dragged far enough.
    m_splitView->setCollapsible(0, false);
    m_splitView->setCollapsible(1, false);
}

void VLItemsViewController::saveSplitState() const
{
    VLUserDefaults::standardUserDefaults().setObject(m_splitView->saveState(), m_autosaveName);
}

const std::shared_ptr<VLFeed> &VLItemsViewController::selectedFeed() const
{
    return m_itemsArrayController->selectedFeed();
}

void VLItemsViewController::setSelectedFeed(const std::shared_ptr<VLFeed> &feed)
{
    m_itemsArrayController->setSelectedFeed(feed);
}

void VLItemsViewController::bindArrayControllerToFeedItems()
{
    m_itemsArrayController->bindArrayControllerToFeedItems();
}

void VLItemsViewController::bindArrayControllerToDrafts()
{
    m_itemsArrayController->bindArrayControllerToDrafts();
}

void VLItemsViewController::setPreviewContainerView(VLPreviewContainerView *container)
{
    // Reparenting takes the container out of the widget that held it, so one container can serve
    // several layouts in turn.
    container->setParent(m_previewContainerHost);
    m_previewContainerHost->layout()->addWidget(container);
    // Changing the parent hides a widget, so it is shown again explicitly.
    container->show();
    m_itemsArrayController->setPreviewView(container->previewView());
    m_itemsArrayController->refreshView();
}
