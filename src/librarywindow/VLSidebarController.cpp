/*
 * Connects the outline view to the sidebar model, and keeps selection and open folders across
 * reloads. A user's selection change goes from the outline's selection model to
 * outlineViewSelectionDidChange, while changes made during a reload are held back by
 * m_isReloading. Clicks on a row's accessory lead to the activity window or to an error display.
 * The outline can be used without a library: the root folder is then null and nothing is restored.
 */
#include "VLSidebarController.h"

#include "VLLibraryItemsController.h"

#include "VLSidebarControllerDelegate.h"
#include "VLSidebarFunctionView.h"
#include "VLSidebarItemError.h"
#include "VLSidebarModel.h"
#include "VLSidebarOutlineView.h"
#include "VLSidebarScrollView.h"

#include "controls/VLErrorMessagePopupPanel.h"
#include "controls/VLOutlineViewExtensions.h"
#include "model/VLFeed.h"
#include "model/VLFolder.h"
#include "model/VLLibrary.h"
#include "model/VLLibraryManager.h"
#include "publishing/VLPublishManager.h"
#include "publishing/ui/VLActivityPanelController.h"

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QSet>
#include <QVBoxLayout>

// The members are initialised in the order the class declares them, and the later ones use the
// earlier: library, root folder, model, then outline and scroll view. Reordering the declarations
// would break this.
VLSidebarController::VLSidebarController(VLSidebarControllerDelegate *delegate, QWidget *parent)
    : QWidget(parent), m_library(VLLibraryManager::sharedManager().library()),
      m_rootFolder(m_library ? m_library->rootFolder() : nullptr),
      m_model(new VLSidebarModel(m_rootFolder, this)), m_outline(new VLSidebarOutlineView),
      m_scrollView(new VLSidebarScrollView(m_outline, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollView);

    // Must come before the connection to selectionModel() below, because setModel() gives the view
    // a new selection model.
    m_outline->setModel(m_model);
    m_outline->setDelegate(this);
    m_model->setRenameHandler([this](const std::shared_ptr<VLFolderItem> &item, const QString &name) {
        return changeName(item, name);
    });
    m_model->setDropController(this);
    connect(m_outline->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_isReloading)
            outlineViewSelectionDidChange();
    });
    connect(m_outline, &QTreeView::expanded, this,
            [this](const QModelIndex &index) { outlineItemDidExpand(index, true); });
    connect(m_outline, &QTreeView::collapsed, this,
            [this](const QModelIndex &index) { outlineItemDidExpand(index, false); });
    connect(m_outline, &VLSidebarOutlineView::statusButtonClicked, this,
            &VLSidebarController::statusButtonClicked);
    connect(m_outline, &VLSidebarOutlineView::progressIndicatorClicked, this,
            &VLSidebarController::showActivityWindow);

    // The connections are in place by now, so the selection restored next passes through the same
    // handler as a user's click.
    registerObservers();
    restoreOutlineView();
    m_delegate = delegate;
}

VLSidebarController::~VLSidebarController()
{
    for (const VLNotificationCenter::Token token : m_observers)
        VLNotificationCenter::defaultCenter().removeObserver(token);
    // The child widgets are destroyed only later, by QWidget's destructor, when this class's
    // delegate part is already gone.
    m_outline->setDelegate(nullptr);
}

std::shared_ptr<VLFolderItem> VLSidebarController::selectedObject() const
{
    return m_model->itemAtIndex(VLOutlineViewExtensions::selectedItem(*m_outline));
}

std::shared_ptr<VLFolder> VLSidebarController::selectedFolder() const
{
    const std::shared_ptr<VLFolderItem> item = selectedObject();
    if (auto folder = std::dynamic_pointer_cast<VLFolder>(item))
        return folder;
    // A feed may have no parent folder, in which case the root folder is the answer.
    if (m_selectedFeed && m_selectedFeed->parentFolder())
        return m_selectedFeed->parentFolder();
    return m_rootFolder;
}

void VLSidebarController::reloadData()
{
    m_reloadQueued = false;
    // Shared pointers, here and in the list below, keep the items alive while the model drops and
    // rebuilds its tree.
    const std::shared_ptr<VLFolderItem> selected = selectedObject();
    // A reset forgets which folders the outline shows open; it is taken from the outline, not from the
    // folders' flags, so a folder open inside a closed one stays so.
    QList<std::shared_ptr<VLFolderItem>> expanded;
    for (const VLFolderItem *item : m_model->items()) {
        const QModelIndex index = m_model->indexOfItem(item);
        if (m_outline->isExpanded(index))
            expanded.append(m_model->itemAtIndex(index));
    }

    // Without the flag, the selection changes caused by the reset and by selecting again would be
    // handled as if the user had made them.
    m_isReloading = true;
    m_model->reload();
    for (const auto &folder : expanded)
        m_outline->expand(m_model->indexOfItem(folder.get()));
    // An invalid index covers both an item that has left the tree and no earlier selection; the
    // check after the reload tells the two apart.
    const QModelIndex reselected = m_model->indexOfItem(selected.get());
    if (reselected.isValid())
        selectObject(selected);
    // Lowered before the handler is called below, so that selections made from there count again.
    m_isReloading = false;

    // The selected folder or feed is gone: the selection is now empty, and is handled as any change.
    if (selected && !reselected.isValid())
        outlineViewSelectionDidChange();
}

void VLSidebarController::restoreOutlineView()
{
    if (!m_rootFolder)
        return;
    expandItemsInFolder(m_rootFolder);
    const std::shared_ptr<VLFeed> stored = m_library->selectedFeed();
    // The stored feed may no longer be in the tree; the first item then takes its place, and an
    // empty root folder leaves nothing selected.
    if (stored && m_model->indexOfItem(stored.get()).isValid())
        selectObject(stored);
    else if (m_rootFolder->countOfItems() > 0)
        selectObject(m_rootFolder->objectInItemsAtIndex(0));
}

// Works from the top down by the folders' own flags, unlike reloadData, which asks the outline.
void VLSidebarController::expandItemsInFolder(const std::shared_ptr<VLFolder> &folder)
{
    for (const auto &item : folder->items()) {
        const auto subfolder = std::dynamic_pointer_cast<VLFolder>(item);
        if (subfolder && subfolder->isExpanded()) {
            m_outline->expand(m_model->indexOfItem(subfolder.get()));
            expandItemsInFolder(subfolder);
        }
    }
}

VLItemsArrayController *VLSidebarController::itemsArrayController() const
{
    return m_libraryItemsController ? m_libraryItemsController->itemsArrayController() : nullptr;
}

QAbstractButton *VLSidebarController::sidebarButton() const
{
    return m_sidebarButton;
}

void VLSidebarController::setSidebarButton(QAbstractButton *button)
{
    m_sidebarButton = button;
    // A button already inside the bar is not added twice, and null only clears the pointer.
    if (button && !m_scrollView->functionView()->isAncestorOf(button))
        m_scrollView->functionView()->addButton(button);
}

void VLSidebarController::showActivityWindow()
{
    VLActivityPanelController::sharedActivityController().showPanel();
}

void VLSidebarController::statusButtonClicked(const QModelIndex &index, const QRect &buttonRect)
{
    // The cast yields null for a folder, so a click there does nothing.
    if (const auto feed = std::dynamic_pointer_cast<VLFeed>(m_model->itemAtIndex(index)))
        showItemError(feed, buttonRect);
}

void VLSidebarController::showItemError(const std::shared_ptr<VLFeed> &feed, const QRect &anchorRect)
{
    // A publish job takes precedence: its alert goes through the delegate and the feed's own error
    // is not shown, even when there is no delegate.
    if (const std::shared_ptr<VLPublishJob> job = VLPublishManager::sharedManager().publishJobForFeed(feed)) {
        if (m_delegate)
            m_delegate->showErrorAlertForPublishJob(job);
        return;
    }
    const VLError error = VLSidebarItemError::errorForFeed(*feed);
    if (!error.isNull())
        VLErrorMessagePopupPanel::sharedPanel().showPanelToPopupFromRect(anchorRect, m_outline->viewport(),
                                                                         error);
}

bool VLSidebarController::outlineViewShouldBecomeFirstResponder(VLSidebarOutlineView *)
{
    // The outline gets the focus only if the delegate could commit the feed edits in progress;
    // with no delegate nothing holds it back.
    return !m_delegate || m_delegate->commitFeedEditing();
}
