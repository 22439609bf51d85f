/*
 * Paints the bar in layers: a gradient over the upper half, a flat tone over the lower, then the
 * edge lines, and the grip image last so that nothing covers it. gripRect works from the current
 * size, so the grip stays centred after a resize.
 */
#include "VLHorizontalResizeView.h"

#include "VLTemplateImage.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

const QString horizontalSplitResizeImage = QStringLiteral("HorizontalSplitResize");

QColor resizeViewWhite(float white)
{
    return QColor::fromRgbF(white, white, white);
}

} // namespace

VLHorizontalResizeView::VLHorizontalResizeView(QWidget *parent)
    : QWidget(parent)
{
    // Qt does not clear the background for such a widget, so the two fills in paintEvent must go
    // on covering all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRectF VLHorizontalResizeView::gripRect() const
{
    const QSizeF image = VLTemplateImage::defaultSize(horizontalSplitResizeImage);
    // With a width of 101 and an image 8 wide, 46.5 becomes 47; the top edge is not rounded.
    return QRectF(QPointF(std::ceil(width() / 2.0 - image.width() / 2), height() / 2.0 - image.height() / 2),
                  image);
}

void VLHorizontalResizeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Integer division: a height of 23 gives the gradient 11 rows and the flat part the remaining
    // 12.
    const int upperHeight = height() / 2;
    QLinearGradient gradient(0, 0, 0, upperHeight);
    gradient.setColorAt(0, resizeViewWhite(1.0f));
    gradient.setColorAt(1, resizeViewWhite(0.95f));
    painter.fillRect(QRect(0, 0, width(), upperHeight), gradient);
    painter.fillRect(QRect(0, upperHeight, width(), height() - upperHeight), resizeViewWhite(0.9f));

    const QColor line = resizeViewWhite(0.6f);
    painter.fillRect(QRect(0, 0, 1, height()), line);
    painter.fillRect(QRect(0, height() - 1, width(), 1), line);

    const QRectF grip = gripRect();
    painter.drawPixmap(grip.topLeft(),
                       VLTemplateImage::pixmap(horizontalSplitResizeImage, grip.size(), devicePixelRatioF()));
}
