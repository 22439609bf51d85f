/*
 * Listens to feeds, publish jobs and item editors and answers each notification with a refresh to
 * match. Changed items queue a content reload, changed settings or validation queue a new
 * arrangement, and a finished job or a changed draft only redraws rows. A feed reload is handled
 * in two halves: feedWillReload() stores the selection's GUIDs and feedDidReload() turns them back
 * into objects, so the first must run before the second.
 */
#include "VLItemsArrayController.h"

#include "VLItemsListModel.h"

#include "editors/VLItemEditController.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishJobNotifications.h"

#include <QTimer>

void VLItemsArrayController::observeNotifications()
{
    observe(VLFeedItemsDidChangeNotification, &VLItemsArrayController::feedItemsDidChange);
    observe(VLFeedDidCheckValidationNotification, &VLItemsArrayController::feedDidCheckValidation);
    observe(VLFeedPublishFutureItemsDidChangeNotification, &VLItemsArrayController::feedSettingsDidChange);
    observe(VLFeedPublishStatusSettingsDidChangeNotification, &VLItemsArrayController::feedSettingsDidChange);
    observe(VLFeedWillReloadNotification, &VLItemsArrayController::feedWillReload);
    observe(VLFeedDidReloadNotification, &VLItemsArrayController::feedDidReload);
    observe(VLPublishJobDidEndNotification, &VLItemsArrayController::publishJobDidEnd);
    observe(VLFeedDidAddDraftItemNotification, &VLItemsArrayController::draftDidChange);
    observe(VLFeedDidRemoveDraftItemNotification, &VLItemsArrayController::draftDidChange);
    observe(VLItemEditControllerWillSaveItemNotification, &VLItemsArrayController::itemEditorWillSave);
    observe(VLItemEditControllerDidSaveItemNotification, &VLItemsArrayController::itemEditorDidSave);
}

// No sender is named; the reactions compare it themselves, so choosing another feed needs no new
// registration. The closure holds a bare pointer to the controller, so the registrations kept in
// m_observers must not outlive it.
void VLItemsArrayController::observe(const QString &name,
                                     void (VLItemsArrayController::*reaction)(const VLNotification &))
{
    m_observers.append(VLNotificationCenter::defaultCenter().addObserver(
        name, nullptr, [this, reaction](const VLNotification &notification) { (this->*reaction)(notification); }));
}

void VLItemsArrayController::feedItemsDidChange(const VLNotification &notification)
{
    // The feed is tested for null first, as a notification without an object would otherwise match
    // a controller without a feed.
    if (m_selectedFeed && notification.object == m_selectedFeed.get())
        setNeedsContentReload();
}

void VLItemsArrayController::feedDidCheckValidation(const VLNotification &notification)
{
    // The errors-only filter and the items' texts may have changed.
    if (m_selectedFeed && notification.object == m_selectedFeed.get()) {
        // The content list is still the same one, so the arrangement has to be told that its items
        // changed before it arranges again.
        m_arrangement.contentDidChange();
        setNeedsRearrange();
    }
}

void VLItemsArrayController::feedSettingsDidChange(const VLNotification &notification)
{
    if (m_selectedFeed && notification.object == m_selectedFeed.get())
        setNeedsRearrange();
}

void VLItemsArrayController::feedWillReload(const VLNotification &notification)
{
    if (!m_selectedFeed || notification.object != m_selectedFeed.get())
        return;
    m_savedSelectedItemGUIDs.clear();
    // GUIDs are kept in the order of selection, which feedDidReload() follows when it selects
    // again.
    for (const std::shared_ptr<VLFeedItem> &item : std::as_const(m_selectedObjects))
        m_savedSelectedItemGUIDs.append(item->guid());
}

void VLItemsArrayController::feedDidReload(const VLNotification &notification)
{
    if (!m_selectedFeed || notification.object != m_selectedFeed.get())
        return;
    const QStringList guids = std::exchange(m_savedSelectedItemGUIDs, {});
    // The reload replaced the item objects: the list takes the new ones before selecting among them.
    reloadContent();
    QList<std::shared_ptr<VLFeedItem>> found;
    for (const QString &guid : guids) {
        // An item whose GUID the reloaded feed no longer has drops out of the selection.
        if (std::shared_ptr<VLFeedItem> item = m_selectedFeed->itemWithGUID(guid))
            found.append(item);
    }
    // With nothing found, the selection stays as reloadContent() left it.
    if (!found.isEmpty()) {
        setSelectedObjects(found);
        refreshView();
    }
}

void VLItemsArrayController::publishJobDidEnd(const VLNotification &notification)
{
    // The feed is taken from the job, which is the notification's object here. The model is the
    // timer's context, so the queued redraw is dropped if the model is destroyed first.
    const auto *job = notification.objectAs<const VLPublishJob>();
    if (!job || !m_selectedFeed || job->feed() != m_selectedFeed)
        return;
    // The job's last changes of the items' statuses come in the same turn of the event loop.
    QTimer::singleShot(0, m_model, &VLItemsListModel::reloadData);
}

// The notification's object is the draft, not its feed, so the row is found by GUID among those
// shown. A draft without a GUID could match unrelated items that have none either, and is ignored.
void VLItemsArrayController::draftDidChange(const VLNotification &notification)
{
    const auto *draft = notification.objectAs<const VLFeedItem>();
    if (!draft || draft->guid().isEmpty())
        return;
    for (qsizetype row = 0; row < m_model->countOfRows(); ++row) {
        const VLFeedItem *item = m_model->itemAt(row);
        // Header rows have no item and are passed over.
        if (item && item->guid() == draft->guid()) {
            // A row showing another object with the draft's GUID is redrawn; a row showing the
            // draft itself is left alone. The search ends at the first match.
            if (item != draft)
                m_model->reloadRow(int(row));
            return;
        }
    }
}
