#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QSizeF>

// Proportional resizing and centre cropping of pictures. Every size is in pixels: there are no points
// here, so a maximum of 1400 by 1400 gives a bitmap of 1400 by 1400 whatever the screen. A maximum or
// target that is empty (zero in either side) means no limit. Sides are rounded down, but never below one
// pixel. Pure functions, safe on any thread.
namespace VLImageExtensions {

// The whole pixels of a maximum or target: each side rounded down, at least one.
QSize pixelSize(const QSizeF &size);

// The size scaled down proportionally, never up, to fit the maximum, each side rounded down.
QSize imageSizeWithMaxSize(const QSize &size, const QSizeF &maximum);
// Where a picture of that size is drawn so that it covers the target, centred: the origin is negative on
// the sides that are cut off. Each side and the origin rounded down.
QRect croppedImageRectToFitSize(const QSize &size, const QSizeF &target);

// A new picture of imageSizeWithMaxSize when the picture is larger than the maximum, else the picture
// itself.
QImage resizedImageWithMaxSize(const QImage &image, const QSizeF &maximum);
// A new picture of exactly the target's pixelSize that the picture covers, centred,
// the overflow cut off; the picture itself for an empty target.
QImage croppedImageToFitSize(const QImage &image, const QSizeF &target);

} // namespace VLImageExtensions
