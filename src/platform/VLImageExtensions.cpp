#include "VLImageExtensions.h"

#include <algorithm>
#include <cmath>

namespace {

// The scaled side is worked out as side × limit ÷ bound rather than side × (limit ÷ bound): the product
// of whole numbers is exact, so a side that should land on a whole number is not rounded down below it
// (1400 ÷ 3000 × 3000 comes out a hair under 1400).
int scaledSide(int side, qreal limit, int bound)
{
    return std::max(1, int(std::floor(side * limit / bound)));
}

// A side of no pixels is no picture at all.
int wholePixels(qreal side)
{
    return std::max(1, int(std::floor(side)));
}

} // namespace

namespace VLImageExtensions {

QSize pixelSize(const QSizeF &size)
{
    return QSize(wholePixels(size.width()), wholePixels(size.height()));
}

QSize imageSizeWithMaxSize(const QSize &size, const QSizeF &maximum)
{
    if (size.isEmpty() || maximum.isEmpty())
        return size;
    const int width = size.width();
    const int height = size.height();
    // Compared as cross products, exact for pixel sizes, instead of as ratios.
    const bool heightBinds = height * maximum.width() > maximum.height() * width;
    if (width > maximum.width() && !heightBinds)
        return QSize(wholePixels(maximum.width()), scaledSide(height, maximum.width(), width));
    if (height > maximum.height())
        return QSize(scaledSide(width, maximum.height(), height), wholePixels(maximum.height()));
    return size;
}

QRect croppedImageRectToFitSize(const QSize &size, const QSizeF &target)
{
    if (size.isEmpty())
        return {};
    if (target.isEmpty())
        return QRect(QPoint(0, 0), size);
    const int width = size.width();
    const int height = size.height();
    // The larger of the two scales, so that the picture covers the target whatever the two shapes.
    const bool widthBinds = target.width() * height >= target.height() * width;
    const QSize drawn = widthBinds
                            ? QSize(wholePixels(target.width()), scaledSide(height, target.width(), width))
                            : QSize(scaledSide(width, target.height(), height), wholePixels(target.height()));
    const QPoint origin(int(std::floor((target.width() - drawn.width()) * 0.5)),
                        int(std::floor((target.height() - drawn.height()) * 0.5)));
    return QRect(origin, drawn);
}

QImage resizedImageWithMaxSize(const QImage &image, const QSizeF &maximum)
{
    const QSize size = imageSizeWithMaxSize(image.size(), maximum);
    if (image.isNull() || size == image.size())
        return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage croppedImageToFitSize(const QImage &image, const QSizeF &target)
{
    if (image.isNull() || target.isEmpty())
        return image;
    const QRect drawn = croppedImageRectToFitSize(image.size(), target);
    const QImage scaled = image.scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled.copy(QRect(-drawn.topLeft(), pixelSize(target)));
}

} // namespace VLImageExtensions
