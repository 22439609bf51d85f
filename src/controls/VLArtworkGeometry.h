#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSizeF>
#include <QStringList>

// Where an artwork well puts things, and the picture it shows for the one it is given. Pure functions, in
// the well's own coordinates (y growing downwards).
namespace VLArtworkGeometry {

// The picture a well shows: with automatic resizing and a maximum that is not zero, the picture cropped to
// fill the maximum (mode 0, no bands on any target) or scaled down to fit in it (any other mode); the
// picture itself otherwise.
QImage fittedImage(const QImage &original, bool automaticallyResizeImage, const QSizeF &maxImageSize,
                   int imageSizeMode);

// Where a picture of that pixel size is drawn in a well of that size: at its pixel size, never enlarged,
// scaled down only to fit, centred with the offsets rounded down.
QRect imageRect(const QSize &imageSize, const QSize &wellSize);

// Where the well's menu opens: 3 points under its lower-left corner, or at the bottom of the part of the
// well that is shown when that point lies outside it (as it does whenever the corner is scrolled away).
QPoint menuPoint(const QSize &wellSize, const QRect &visibleRect);

// The hint, one word per line.
QStringList hintLines(const QString &message);

// The menu arrow's top left in a well of that size: centred, its bottom 5 points above the well's.
QPoint menuArrowOrigin(const QSize &wellSize, const QSize &arrowSize);

} // namespace VLArtworkGeometry
