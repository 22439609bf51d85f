/*
 * Item and feed commands behind the pane's menus: collects what the selected items offer for
 * sharing, brings menu entries into line with the selection and the selected feed, and posts to
 * Twitter. The selection is read afresh from the array controller on each call, so nothing here
 * has to be kept in step with it. The share menu and validateAction ask the same can... methods,
 * so a command is enabled by one rule wherever it appears. Existing entries are found by object
 * name, which must therefore match the names given where the menus are built.
 */
#include "VLLibraryItemsController.h"

#include "VLItemsArrayController.h"

#include "controls/VLControlAction.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"
#include "platform/VLAlert.h"
#include "platform/VLSharingService.h"
#include "weblogs/VLBatchSharingJob.h"
#include "weblogs/VLSharingManager.h"
#include "weblogs/VLTwitterSettings.h"
#include "weblogs/VLWeblog.h"
#include "weblogs/ui/VLTwitterPostPanel.h"

#include <QAction>
#include <QMenu>

namespace {

// A null controller counts as an empty selection, so callers only have to test for emptiness.
QList<std::shared_ptr<VLFeedItem>> selectedItemsOf(const VLItemsArrayController *controller)
{
    return controller ? controller->selectedObjects() : QList<std::shared_ptr<VLFeedItem>>();
}

// The link a shared item points readers to: its own web address.
QUrl linkForSharingOf(const VLFeedItem &item)
{
    const QString scheme = item.link().scheme().toLower();
    // Other schemes, such as mailto or file, give an empty QUrl, which itemsForSharing leaves out.
    return scheme == u"http" || scheme == u"https" ? item.link() : QUrl();
}

} // namespace

QStringList VLLibraryItemsController::itemsForSharing() const
{
    // The list does not run parallel to the selection: a titled item with a web link adds two
    // strings, an untitled one with a file link adds none.
    QStringList items;
    for (const std::shared_ptr<VLFeedItem> &item : selectedItemsOf(itemsArrayController())) {
        if (!item->title().isEmpty())
            items.append(item->title());
        const QUrl link = linkForSharingOf(*item);
        if (!link.isEmpty())
            items.append(link.toString());
    }
    return items;
}

void VLLibraryItemsController::updateItemsMenu(QMenu *menu) const
{
    // An empty selection takes the plural titles as well.
    const bool one = selectedItemsOf(itemsArrayController()).size() == 1;
    for (QAction *action : menu->actions()) {
        if (action->objectName() == u"editSelectedItems")
            action->setText(one ? tr("Edit Item") : tr("Edit Items"));
        else if (action->objectName() == u"remove")
            action->setText(one ? tr("Remove Item...") : tr("Remove Items..."));
    }
}

void VLLibraryItemsController::updateShareMenu(QMenu *menu)
{
    // Clearing deletes the actions the menu owns along with their connections, so refilling it
    // leaves no duplicates behind.
    menu->clear();
    const QString accountName =
        m_selectedFeed ? m_selectedFeed->feedAttributes()->twitterSettings()->accountName() : QString();
    QAction *twitter =
        menu->addAction(accountName.isEmpty() ? tr("Twitter") : tr("Twitter (%1)").arg(accountName));
    twitter->setObjectName(QStringLiteral("postToTwitter"));
    // Enabled states are fixed while the menu is filled, so it has to be filled again once the
    // selection has changed.
    twitter->setEnabled(canPostToTwitter());
    connect(twitter, &QAction::triggered, this, &VLLibraryItemsController::postToTwitter);

    const QStringList items = itemsForSharing();
    for (const VLSharingService &service : VLSharingService::sharingServicesForItems(items)) {
        QAction *action = menu->addAction(service.title());
        action->setObjectName(QStringLiteral("performSharingService"));
        action->setEnabled(canPerformSharingService());
        // The service is captured by value because the loop variable is gone when the action
        // fires. The items are collected again at that moment, while the list above only chose
        // which services to offer.
        connect(action, &QAction::triggered, this, [this, service] { service.performWithItems(itemsForSharing()); });
    }
}

quint64 VLLibraryItemsController::effectiveEditorTextFormat() const
{
    return m_selectedFeed ? m_selectedFeed->feedAttributes()->effectiveEditorTextFormat() : 0;
}

void VLLibraryItemsController::updateEditorMenu(QMenu *menu, quint64 textFormat) const
{
    QMenu *weblogMenu = nullptr;
    for (QAction *action : menu->actions()) {
        // Every format entry is set, not just the matching one, so that the tick of an earlier
        // format goes away.
        if (action->objectName() == u"editorTextFormat")
            action->setChecked(action->data().toULongLong() == textFormat);
        else if (action->objectName() == u"weblogMenu")
            weblogMenu = action->menu();
    }
    if (!weblogMenu)
        return;
    // With no feed or no weblog this is null, which counts as not WordPress and takes the extra
    // entry out.
    const std::shared_ptr<VLWeblog> weblog = m_selectedFeed ? m_selectedFeed->feedAttributes()->weblog() : nullptr;
    const bool wordPress = weblog && weblog->weblogSoftware() == VLWeblog::WordPressSoftware;
    const QList<QAction *> actions = weblogMenu->actions();
    // Without a match the index equals the number of actions: 5 entries and no match give 5, so
    // present is false.
    const qsizetype readMore = std::find_if(actions.begin(), actions.end(), [](const QAction *action) {
                                   return action->objectName() == u"insertWordPressReadMoreLink";
                               }) - actions.begin();
    const bool present = readMore < actions.size();
    // Only a mismatch between weblog and menu changes anything, so repeated calls neither add the
    // entry twice nor delete it twice.
    if (wordPress && !present) {
        weblogMenu->addSeparator();
        QAction *action = weblogMenu->addAction(tr("Read More Break"));
        action->setObjectName(QStringLiteral("insertWordPressReadMoreLink"));
        // The command belongs to the item editor in front; with none, there is nothing to insert into.
        connect(action, &QAction::triggered, weblogMenu,
                [action] { VLControlAction::sendAction("insertWordPressReadMoreLink", nullptr, nullptr, action); });
    } else if (!wordPress && present) {
        // The separator added with the entry goes with it. The list is a copy taken earlier, so
        // with the entry at index 5, deleting the separator at 4 does not shift it.
        if (readMore > 0 && actions.at(readMore - 1)->isSeparator())
            delete actions.at(readMore - 1);
        delete actions.at(readMore);
    }
}

bool VLLibraryItemsController::validateAction(const QByteArray &action) const
{
    if (action == "duplicateItems")
        return canDuplicateItems();
    if (action == "postToTwitter")
        return canPostToTwitter();
    if (action == "performSharingService")
        return canPerformSharingService();
    if (action == "showLandscapePreview")
        return canShowLandscapePreview();
    if (action == "showPortraitPreview")
        return canShowPortraitPreview();
    // Names not listed above are always allowed here.
    return true;
}

bool VLLibraryItemsController::canPostToTwitter() const
{
    const QList<std::shared_ptr<VLFeedItem>> items = selectedItemsOf(itemsArrayController());
    // all_of is true for an empty list, hence the separate test. One untitled item among three is
    // enough to refuse the command.
    return !items.isEmpty() && std::all_of(items.begin(), items.end(), [](const std::shared_ptr<VLFeedItem> &item) {
        return !item->title().isEmpty();
    });
}

bool VLLibraryItemsController::canPerformSharingService() const
{
    return window() && !selectedItemsOf(itemsArrayController()).isEmpty();
}

bool VLLibraryItemsController::canShowPortraitPreview() const
{
    return !shouldShowSeasonsView();
}

bool VLLibraryItemsController::canShowLandscapePreview() const
{
    return !shouldShowSeasonsView();
}

void VLLibraryItemsController::postToTwitter()
{
    if (!m_selectedFeed)
        return;
    // The account is checked before the selection, so the setup alert appears even when no item is
    // selected.
    if (m_selectedFeed->feedAttributes()->twitterSettings()->accountIdentifier().isEmpty()) {
        const VLAlert alert{tr("Velmor is not set up to post to Twitter."), tr("Set up Twitter in Sharing settings."),
                            {tr("Settings…"), tr("Cancel")}};
        // Button 0 is the first title, Settings; any other answer just ends the command.
        if (alert.runModal() == 0)
            VLControlAction::sendAction("showSharingSettings", window(), nullptr, this);
        return;
    }
    const QList<std::shared_ptr<VLFeedItem>> items = selectedItemsOf(itemsArrayController());
    // One item opens the panel and none does nothing; two or more go on to a single batch job for
    // the whole selection.
    if (items.size() < 2) {
        if (!items.isEmpty())
            VLTwitterPostPanel::sharedPanel().showPanelToAnnounceItem(items.first(), window());
        return;
    }
    VLSharingManager::sharedManager().addJob(VLBatchSharingJob::twitterSharingJobForFeed(*m_selectedFeed, items));
}
