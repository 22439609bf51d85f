/*
 * Boils a folder or feed down to the plain values its sidebar row shows. ofItem picks a reader by
 * the item's dynamic type, and the reader fills the one status object, whose defaults (FeedCell,
 * folder icon, file present) stand wherever nothing is set. The string methods work from the
 * stored kind and icon alone, so they need no model object.
 */
#include "VLSidebarRowStatus.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFolder.h"
#include "publishing/VLPublishJob.h"
#include "publishing/VLPublishManager.h"

namespace {

void readFeed(const std::shared_ptr<VLFeed> &feed, VLSidebarRowStatus &status)
{
    status.isFeed = true;
    status.icon = feed->useiTunesExtension() ? VLSidebarRowStatus::PodcastIcon : VLSidebarRowStatus::FeedIcon;
    // First: naming an unloaded feed without a name or title loads it, which settles its flags below.
    status.name = feed->name();
    status.fileExists = feed->fileExists();
    const std::shared_ptr<VLPublishJob> job = VLPublishManager::sharedManager().publishJobForFeed(feed);
    if (job) {
        status.bytesWritten = job->bytesWritten();
        status.bytesToWrite = job->bytesToWrite();
    }
    // A job without an error wins over the checks below, so a feed being published shows progress
    // even when its file is missing or it has validation errors.
    if (job && !job->isError()) {
        status.kind = VLSidebarRowStatus::ProgressCell;
        return;
    }
    // Any job that gets this far carries an error, so its presence alone makes an error row.
    if (job || !status.fileExists || feed->hasValidationErrors() || feed->itemsHaveValidationErrors()) {
        status.kind = VLSidebarRowStatus::ErrorCell;
        return;
    }
    const auto &attributes = feed->feedAttributes();
    if (attributes && attributes->showItemPublicationStatus()) {
        // Counted only when the feed's attributes ask for it: a 0 in the status can also mean that
        // nothing was counted.
        status.unpublishedItemCount = feed->unpublishedItemCount();
        if (status.unpublishedItemCount != 0) {
            status.kind = VLSidebarRowStatus::StatusCell;
            status.hasScheduledItems = feed->hasScheduledItems();
        }
    }
}

void readFolder(VLFolder &folder, VLSidebarRowStatus &status)
{
    status.name = folder.name();
    if (status.name.isEmpty())
        status.name = QStringLiteral("Untitled");
    status.fileExists = folder.folderExists();
    if (!status.fileExists)
        status.kind = VLSidebarRowStatus::ErrorCell;
}

} // namespace

VLSidebarRowStatus VLSidebarRowStatus::ofItem(const std::shared_ptr<VLFolderItem> &item)
{
    // An item that is neither feed nor folder, null included, comes back with the defaults and an
    // empty name.
    VLSidebarRowStatus status;
    if (const auto feed = std::dynamic_pointer_cast<VLFeed>(item))
        readFeed(feed, status);
    else if (auto *folder = dynamic_cast<VLFolder *>(item.get()))
        readFolder(*folder, status);
    return status;
}

QString VLSidebarRowStatus::identifier(Kind kind)
{
    switch (kind) {
    case StatusCell:
        return QStringLiteral("StatusCell");
    case ErrorCell:
        return QStringLiteral("ErrorCell");
    case ProgressCell:
        return QStringLiteral("ProgressCell");
    case FeedCell:
        break;
    }
    return QStringLiteral("FeedCell");
}

QString VLSidebarRowStatus::iconName() const
{
    const QString kindName = icon == PodcastIcon ? QStringLiteral("SidebarPodcast")
                             : icon == FeedIcon  ? QStringLiteral("SidebarFeed")
                                                 : QStringLiteral("Folder");
    // A podcast gives "SidebarPodcastMediumTemplate", a folder "FolderMediumTemplate".
    return QStringLiteral("%1%2Template").arg(kindName, QStringLiteral("Medium"));
}

QString VLSidebarRowStatus::iconAccessibleName() const
{
    return icon == PodcastIcon ? QStringLiteral("Podcast Icon")
           : icon == FeedIcon  ? QStringLiteral("Feed Icon")
                               : QStringLiteral("Folder Icon");
}
