#pragma once

#include <QImage>
#include <QSizeF>

class QIODevice;

// Decodes pictures for thumbnails at the size they are needed, never more: a large JPEG is decoded
// scaled down, and a picture beyond the pixel or memory caps is refused. Safe on any thread.
namespace VLThumbnailImageDecoder {

enum class Fit {
    // Scaled down to fit inside the size.
    Inside,
    // Scaled down only so far that it still covers the size.
    Covering,
};

// The picture the device holds, decoded for the size; none when it holds no picture or one too large.
// originalSize, when given, receives the stored picture's size.
QImage decode(QIODevice &device, const QSizeF &size, Fit fit, QSize *originalSize = nullptr);

} // namespace VLThumbnailImageDecoder
