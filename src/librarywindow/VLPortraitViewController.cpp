/*
 * Builds the portrait list pane on top of the shared items view: the sort header and the table are
 * stacked in one widget that takes the first place in the split. The array controller is given the
 * header, and the table gets its cell delegate and a context menu. Choosing a menu entry sends the
 * command of that name from the library window, and the entries are retitled from the selected
 * feed each time the menu is about to show.
 */
#include "VLPortraitViewController.h"

#include "VLPortraitItemCellDelegate.h"
#include "VLPortraitItemsArrayController.h"
#include "VLPortraitTableHeaderView.h"

#include "VLItemsTableView.h"

#include "controls/VLControlAction.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

const char *const ToggleItemPreviewsAction = "toggleItemPreviews";
const char *const ToggleItemThumbnailsAction = "toggleItemThumbnails";

} // namespace

VLPortraitViewController::VLPortraitViewController(VLLibraryItemsController *libraryItemsController,
                                                   QWidget *parent)
    : VLItemsViewController(libraryItemsController, new VLPortraitItemsArrayController, Qt::Horizontal,
                            QStringLiteral("VLPortraitSplitView"), parent)
{
    // The sort header sits above the list, in the list's place in the split.
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    m_portraitHeaderView = new VLPortraitTableHeaderView;
    // The splitter gives up the widget it held without deleting it and leaves it without a parent.
    // Adding the table to the layout below gives it one again.
    splitView()->replaceWidget(0, list);
    listLayout->addWidget(m_portraitHeaderView);
    listLayout->addWidget(itemsTable());
    setSplitLimits(150, 300);
    // The cast relies on the base class handing back the controller created in the initializer
    // list; a different type there must change this line too.
    static_cast<VLPortraitItemsArrayController *>(itemsArrayController())
        ->setPortraitHeaderView(m_portraitHeaderView);

    m_contextMenu = new QMenu(this);
    for (const char *name : {ToggleItemPreviewsAction, ToggleItemThumbnailsAction}) {
        // The text stays empty until menuNeedsUpdate fills it in, finding the action by its object
        // name.
        QAction *action = m_contextMenu->addAction(QString());
        action->setObjectName(QString::fromLatin1(name));
        // The window's commands: the table sits in the library window, which answers them.
        connect(action, &QAction::triggered, this,
                [this, name, action] { VLControlAction::sendAction(name, window(), nullptr, action); });
    }
    connect(m_contextMenu, &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(m_contextMenu); });
    VLItemsTableView *table = itemsTable();
    table->setItemDelegate(new VLPortraitItemCellDelegate(table));
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the position is relative to the viewport, so it is mapped from there and
    // not from the table.
    connect(table, &QWidget::customContextMenuRequested, this, [this, table](const QPoint &position) {
        m_contextMenu->popup(table->viewport()->mapToGlobal(position));
    });
}

// Without a selected feed both settings count as off and both entries read "Show". Actions with
// other object names keep their text.
void VLPortraitViewController::menuNeedsUpdate(QMenu *menu) const
{
    const std::shared_ptr<VLFeed> &feed = selectedFeed();
    const bool previews = feed && feed->feedAttributes()->showItemPreviewInList();
    const bool thumbnails = feed && feed->feedAttributes()->showItemThumbnails();
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String(ToggleItemPreviewsAction))
            action->setText(previews ? tr("Hide Item Previews") : tr("Show Item Previews"));
        else if (action->objectName() == QLatin1String(ToggleItemThumbnailsAction))
            action->setText(thumbnails ? tr("Hide Item Thumbnails") : tr("Show Item Thumbnails"));
    }
}
