#include "VLPortraitViewController.h"

#include "VLItemsArrayController.h"
#include "VLItemsTableView.h"

#include "controls/VLControlAction.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"

#include <QAction>
#include <QMenu>

namespace {

const char *const ToggleItemPreviewsAction = "toggleItemPreviews";
const char *const ToggleItemThumbnailsAction = "toggleItemThumbnails";

} // namespace

VLPortraitViewController::VLPortraitViewController(VLLibraryItemsController *libraryItemsController,
                                                   QWidget *parent)
    : VLItemsViewController(libraryItemsController, new VLItemsArrayController, Qt::Horizontal,
                            QStringLiteral("VLPortraitSplitView"), parent)
{
    setSplitLimits(150, 300);

    m_contextMenu = new QMenu(this);
    for (const char *name : {ToggleItemPreviewsAction, ToggleItemThumbnailsAction}) {
        QAction *action = m_contextMenu->addAction(QString());
        action->setObjectName(QString::fromLatin1(name));
        // The window's commands: the table sits in the library window, which answers them.
        connect(action, &QAction::triggered, this, [this, name, action] {
            VLControlAction::sendAction(name, window(), nullptr, action);
        });
    }
    connect(m_contextMenu, &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(m_contextMenu); });
    VLItemsTableView *table = itemsTable();
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            [this, table](const QPoint &position) { m_contextMenu->popup(table->viewport()->mapToGlobal(position)); });
}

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
