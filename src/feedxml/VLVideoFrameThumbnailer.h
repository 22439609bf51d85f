#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

// A picture of a video file: its first frame, decoded in-process, scaled to fit a size. A file that takes
// too long or whose frames are too large gives none. Safe on any thread.
namespace VLVideoFrameThumbnailer {

QImage frameImageForFile(const QString &path, const QSizeF &maxSize);

} // namespace VLVideoFrameThumbnailer
