/*
 * Runs the portrait list's sort order, row height and reloads on top of the general items
 * controller. A stored order is loaded at construction, handed to the header when one is set, and
 * written back when the header reports a change. Notifications about the feed's list settings or
 * the thumbnail cache lead to a reload of the model. The observers are registered in the
 * constructor and stay until the destructor removes them.
 */
#include "VLPortraitItemsArrayController.h"

#include "VLItemsListModel.h"
#include "VLItemsTableView.h"

#include "feedxml/VLThumbnailManager.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "platform/VLUserDefaults.h"

#include <QHeaderView>

namespace {

const QString PortraitItemsSortDescriptorsKey = QStringLiteral("PortraitItemsSortDescriptors");

} // namespace

VLPortraitItemsArrayController::VLPortraitItemsArrayController(QObject *parent)
    : VLItemsArrayController(parent)
{
    setSortDescriptors(storedSortDescriptors());
    for (const QString &name :
         {VLFeedShowThumbnailsSettingDidChangeNotification, VLFeedShowPreviewSettingDidChangeNotification}) {
        // The callbacks capture this, so each token is kept for the destructor to remove; a
        // callback left registered would reach a destroyed controller.
        m_listObservers.append(VLNotificationCenter::defaultCenter().addObserver(
            name, nullptr,
            [this](const VLNotification &notification) { listSettingsDidChange(notification); }));
    }
    m_listObservers.append(VLNotificationCenter::defaultCenter().addObserver(
        VLThumbnailsManagerDidResetCacheNotification, nullptr,
        [this](const VLNotification &) { thumbnailManagerDidResetCache(); }));
    // The arranged items may now come from a feed with another preview setting, so the height is
    // worked out again.
    connect(this, &VLItemsArrayController::arrangedObjectsDidChange, this,
            &VLPortraitItemsArrayController::applyRowHeight);
}

VLPortraitItemsArrayController::~VLPortraitItemsArrayController()
{
    for (VLNotificationCenter::Token token : std::as_const(m_listObservers))
        VLNotificationCenter::defaultCenter().removeObserver(token);
}

QList<VLItemsArrayController::SortDescriptor> VLPortraitItemsArrayController::storedSortDescriptors()
{
    const QList<SortDescriptor> stored = VLItemsArrangement::sortDescriptorsFromJSON(
        VLUserDefaults::standardUserDefaults().stringForKey(PortraitItemsSortDescriptorsKey));
    // Only the first descriptor counts. If its key cannot be sorted by, the default order is used
    // even when a later descriptor would be valid.
    if (stored.isEmpty() || !VLItemsArrangement::isSortableKey(stored.first().key))
        return VLItemsArrangement::defaultSortDescriptors();
    return {stored.first()};
}

void VLPortraitItemsArrayController::setPortraitHeaderView(VLPortraitTableHeaderView *header)
{
    m_portraitHeaderView = header;
    // Null is accepted and merely forgets the header.
    if (header) {
        header->setDelegate(this);
        header->setSortDescriptors(sortDescriptors());
    }
}

int VLPortraitItemsArrayController::rowHeight() const
{
    // Without a selected feed the rows get the plain height.
    const std::shared_ptr<VLFeed> &feed = selectedFeed();
    return feed && feed->feedAttributes()->showItemPreviewInList() ? PreviewRowHeight : PlainRowHeight;
}

void VLPortraitItemsArrayController::applyRowHeight() const
{
    // Every row shows an item of the selected feed: one height serves them all.
    if (VLItemsTableView *table = itemsTable())
        table->verticalHeader()->setDefaultSectionSize(rowHeight());
}

bool VLPortraitItemsArrayController::rowOffersRemoveAction(qsizetype row) const
{
    // With three items, rows 0 to 2 qualify; -1 and 3 do not.
    return row >= 0 && row < arrangedObjects().size();
}

void VLPortraitItemsArrayController::removeRowItemBySwipe(qsizetype row)
{
    // Checked again here because at() requires a valid position.
    if (rowOffersRemoveAction(row))
        removeItems({arrangedObjects().at(row)}, false);
}

QString VLPortraitItemsArrayController::tableViewHeaderDisplayNameForSortDescriptorKey(
    const VLPortraitTableHeaderView &, const QString &key) const
{
    if (key == u"title")
        return tr("Title");
    if (key == u"pubDate")
        return tr("Date");
    if (key == u"itemNumber")
        return tr("Item Number");
    // A key the list does not offer has an empty name.
    return QString();
}

QStringList VLPortraitItemsArrayController::tableViewHeaderSortDescriptorKeyDisplayOrder(
    const VLPortraitTableHeaderView &) const
{
    return {QStringLiteral("itemNumber"), QStringLiteral("title"), QStringLiteral("pubDate")};
}

void VLPortraitItemsArrayController::tableViewHeaderSortDescriptorsDidChange(
    VLPortraitTableHeaderView &header)
{
    // The controller takes the order first, since both the refresh and the stored JSON are based
    // on its own descriptors.
    setSortDescriptors(header.sortDescriptors());
    refreshView();
    VLUserDefaults::standardUserDefaults().setObject(
        VLItemsArrangement::JSONFromSortDescriptors(sortDescriptors()), PortraitItemsSortDescriptorsKey);
}

void VLPortraitItemsArrayController::listSettingsDidChange(const VLNotification &notification)
{
    const std::shared_ptr<VLFeed> &feed = selectedFeed();
    VLItemsTableView *table = itemsTable();
    // Changes to other feeds are ignored, and so are changes while the table is hidden or not set.
    if (!feed || notification.object != feed.get() || !table || !table->isVisible())
        return;
    // The height is set before the reload, so that the rows come back at their new size.
    applyRowHeight();
    model()->reloadData();
}

// The thumbnails object forgets its pending requests on the same notification. Reloading before
// that could let a row find its key still waiting and not ask again. Queuing on this object also
// drops the call if the controller is destroyed first.
void VLPortraitItemsArrayController::thumbnailManagerDidResetCache()
{
    // A turn of the event loop later, whoever else hears of the reset having heard of it first.
    QMetaObject::invokeMethod(
        this, [this] { model()->reloadData(); }, Qt::QueuedConnection);
}
