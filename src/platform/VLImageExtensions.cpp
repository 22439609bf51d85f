#include "VLImageExtensions.h"

#include "VLEngineResources.h"

#include <QColor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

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

// The part of the picture inside the rectangle, sharing the picture's pixels where its format allows.
QImage imagePartSharingPixels(const QImage &image, const QRect &part)
{
    if (part == image.rect())
        return image;
    if (image.depth() < 8)
        return image.copy(part);
    const uchar *first = image.constScanLine(part.y()) + part.x() * (image.depth() / 8);
    return QImage(first, part.width(), part.height(), image.bytesPerLine(), image.format());
}

// A transparent picture of the size, ready to be painted on.
QImage blankImageLike(const QImage &image)
{
    QImage blank(image.size(), QImage::Format_ARGB32_Premultiplied);
    blank.setDevicePixelRatio(image.devicePixelRatio());
    blank.fill(Qt::transparent);
    return blank;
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
    const QSize size = pixelSize(target);
    const QRect drawn = croppedImageRectToFitSize(image.size(), target);
    // Only the part that shows is scaled: scaling the whole picture first would make a long strip cropped
    // to a square millions of pixels wide.
    const qreal horizontal = qreal(image.width()) / drawn.width();
    const qreal vertical = qreal(image.height()) / drawn.height();
    const QRect shown = QRect(qRound(-drawn.x() * horizontal), qRound(-drawn.y() * vertical),
                              std::max(1, qRound(size.width() * horizontal)),
                              std::max(1, qRound(size.height() * vertical)))
                            .intersected(image.rect());
    return imagePartSharingPixels(image, shown).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

qreal screenScaleFactor()
{
    const QScreen *screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->devicePixelRatio() : 1.0;
}

QSizeF scaledLimits(const QSizeF &size, qreal scaleFactor)
{
    const qreal screen = screenScaleFactor();
    const qreal factor = scaleFactor == 0 ? screen : scaleFactor;
    return size * (factor / screen);
}

QImage resizedImageWithMaxSize(const QImage &image, const QSizeF &maximum, qreal scaleFactor)
{
    return resizedImageWithMaxSize(image, scaledLimits(maximum, scaleFactor));
}

QImage croppedImageToFitSize(const QImage &image, const QSizeF &target, qreal scaleFactor)
{
    return croppedImageToFitSize(image, scaledLimits(target, scaleFactor));
}

QImage imageWithColorOverlay(const QImage &image, const QColor &color)
{
    if (image.isNull())
        return image;
    QImage tinted = blankImageLike(image);
    QPainter painter(&tinted);
    painter.drawImage(QPointF(0, 0), image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), color);
    return tinted;
}

QImage iconWithAliasBadge(const QImage &image)
{
    if (image.isNull())
        return image;
    VLEngineResources::ensureRegistered();
    // A renderer of its own for each call: one renderer must not draw on two threads at once.
    QSvgRenderer badge(QStringLiteral(":/images/AliasBadgeIcon.svg"));
    QImage badged = blankImageLike(image);
    QPainter painter(&badged);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(QPointF(0, 0), image.deviceIndependentSize());
    painter.drawImage(whole, image);
    badge.render(&painter, whole);
    return badged;
}

} // namespace VLImageExtensions
