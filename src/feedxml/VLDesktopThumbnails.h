#pragma once

#include <QImage>
#include <QString>

// The thumbnails the desktop keeps for files, in $XDG_CACHE_HOME/thumbnails (the freedesktop.org layout:
// a PNG per file named by the MD5 of its URI). Safe on any thread.
namespace VLDesktopThumbnails {

// The largest cached thumbnail of the file whose "Thumb::URI" and "Thumb::MTime" still match it; none
// when there is no such entry or the file changed since it was made.
QImage thumbnailForFile(const QString &path);
// The file a thumbnail of the file would have in the size folder ("normal", "large", ...).
QString thumbnailPathForFile(const QString &path, const QString &sizeFolder);

} // namespace VLDesktopThumbnails
