/*
 * Holds no state: the rectangle from rectInRow() is meant to be passed to both paint() and
 * isClick(), so that the drawn button and the clickable area are the same.
 */
#include "VLCellErrorButton.h"

#include "controls/VLErrorButton.h"
#include "controls/VLTemplateImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace VLCellErrorButton {

QRect rectInRow(const QRect &rowRect, int rightMargin)
{
    // QRect::right() is the last pixel inside the row, hence the + 1. A row at x 0, 100 wide, with
    // a margin of 4 gives 99 - 4 - 16 + 1 = 80, so the button covers 80 to 95.
    return QRect(rowRect.right() - rightMargin - Size + 1, rowRect.top() + (rowRect.height() - Size) / 2, Size,
                 Size);
}

void paint(QPainter *painter, const QRect &buttonRect, const QPalette &palette)
{
    const QColor color = palette.color(QPalette::Active, QPalette::WindowText);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(buttonRect, VLTemplateImage::pixmap(VLErrorButton::DefaultImageName,
                                                            QSizeF(Size, Size), color, ratio));
}

bool isClick(const QEvent *event, const QRect &buttonRect)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouseEvent = static_cast<const QMouseEvent *>(event);
    return mouseEvent->button() == Qt::LeftButton && buttonRect.contains(mouseEvent->position().toPoint());
}

} // namespace VLCellErrorButton
