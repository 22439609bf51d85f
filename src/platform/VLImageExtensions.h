#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QSizeF>

class QColor;

// Proportional resizing and centre cropping of pictures, tinting and badging. The forms without a scale
// factor work in pixels: a maximum of 1400 by 1400 gives a bitmap of 1400 by 1400 whatever the screen. The
// forms with one scale the limits by that factor over the primary screen's pixel ratio. A maximum or target
// that is empty (zero or negative in either side) means no limit. Sides are rounded down, but never below
// one pixel. Pure functions; those that ask for the screen's ratio belong on the main thread.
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

// The primary screen's device pixel ratio; 1 without a screen.
qreal screenScaleFactor();
// The limits for a scale factor: the size times the factor over the screen's ratio. A factor of 0 stands
// for the screen's own, which leaves the size as it is.
QSizeF scaledLimits(const QSizeF &size, qreal scaleFactor);
// resizedImageWithMaxSize and croppedImageToFitSize on the limits for the scale factor.
QImage resizedImageWithMaxSize(const QImage &image, const QSizeF &maximum, qreal scaleFactor);
QImage croppedImageToFitSize(const QImage &image, const QSizeF &target, qreal scaleFactor);

// A new picture of the same size whose opaque parts are painted over with the colour; its alpha sets the
// strength, and transparent parts stay transparent.
QImage imageWithColorOverlay(const QImage &image, const QColor &color);
// A new picture of the same size with the alias badge drawn over it at that size.
QImage iconWithAliasBadge(const QImage &image);

} // namespace VLImageExtensions
