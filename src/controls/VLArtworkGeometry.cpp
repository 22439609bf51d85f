/*
 * Works out, without a widget, which picture an artwork well keeps and where picture, menu, hint
 * and arrow go. The scaling itself is left to VLImageExtensions.
 */
#include "VLArtworkGeometry.h"

#include "platform/VLImageExtensions.h"

#include <cmath>

namespace VLArtworkGeometry {

QImage fittedImage(const QImage &original, bool automaticallyResizeImage, const QSizeF &maxImageSize,
                   int imageSizeMode)
{
    // QSizeF::isEmpty() holds when either side is zero or less, so a default-made size, -1 by -1,
    // also means no maximum.
    if (original.isNull() || !automaticallyResizeImage || maxImageSize.isEmpty())
        return original;
    return imageSizeMode == 0 ? VLImageExtensions::croppedImageToFitSize(original, maxImageSize)
                              : VLImageExtensions::resizedImageWithMaxSize(original, maxImageSize);
}

QRect imageRect(const QSize &imageSize, const QSize &wellSize)
{
    const QSize drawn = VLImageExtensions::imageSizeWithMaxSize(imageSize, QSizeF(wellSize));
    // A picture 50 wide in a well 101 wide gives 25.5, so x = 25.
    const int x = int(std::floor((wellSize.width() - drawn.width()) * 0.5));
    const int y = int(std::floor((wellSize.height() - drawn.height()) * 0.5));
    return {QPoint(x, y), drawn};
}

QPoint menuPoint(const QSize &wellSize, const QRect &visibleRect)
{
    const QPoint underCorner(0, wellSize.height() + 3);
    if (visibleRect.contains(underCorner))
        return underCorner;
    // y + height is the row just past the shown part: rows 0 to 59 give 60.
    return {0, visibleRect.y() + visibleRect.height()};
}

QStringList hintLines(const QString &message)
{
    return message.split(u' ');
}

QPoint menuArrowOrigin(const QSize &wellSize, const QSize &arrowSize)
{
    // A 12 by 8 arrow in a 100 by 100 well lies at x = 50 - 6 = 44 and y = 100 - 5 - 8 = 87.
    return {int(std::floor(wellSize.width() * 0.5 - arrowSize.width() * 0.5)),
            wellSize.height() - 5 - arrowSize.height()};
}

} // namespace VLArtworkGeometry
