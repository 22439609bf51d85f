#pragma once

#include <QString>

#include <memory>

class VLFolderItem;

// What one sidebar row shows, taken from its folder or feed in one go. The existence checks, the publish
// job, the error flags, the counts and the name (which may load a feed) are read here and nowhere else, so
// that showing and painting rows never reach the disk.
struct VLSidebarRowStatus
{
    // The four row kinds, first match wins from the bottom: a running or queued job, then errors, then
    // unpublished items, then nothing to report.
    enum Kind { FeedCell, StatusCell, ErrorCell, ProgressCell };
    enum Icon { FolderIcon, FeedIcon, PodcastIcon };

    static VLSidebarRowStatus ofItem(const std::shared_ptr<VLFolderItem> &item);

    // "FeedCell", "StatusCell", "ErrorCell" or "ProgressCell".
    static QString identifier(Kind kind);
    // The Template image by "%@%@Template" for the medium size the desktop always uses.
    QString iconName() const;
    // "Podcast Icon", "Feed Icon" or "Folder Icon".
    QString iconAccessibleName() const;
    // A feed's error button opens the error details; a missing feed's takes no click.
    bool statusButtonHasAction() const { return kind == ErrorCell && isFeed && fileExists; }

    Kind kind = FeedCell;
    Icon icon = FolderIcon;
    bool isFeed = false;
    // The feed's file or the folder's directory.
    bool fileExists = true;
    QString name;
    qsizetype unpublishedItemCount = 0;
    bool hasScheduledItems = false;
    qint64 bytesWritten = 0;
    qint64 bytesToWrite = 0;
};
