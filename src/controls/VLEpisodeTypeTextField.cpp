/*
 * Draws a label's centred text over a translucent rounded plate and widens the size hint to make
 * room for the corners.
 */
#include "VLEpisodeTypeTextField.h"

#include <QPainter>

VLEpisodeTypeTextField::VLEpisodeTypeTextField(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

QSize VLEpisodeTypeTextField::sizeHint() const
{
    QSize size = QLabel::sizeHint();
    // An invalid hint has a negative width and is left alone; a width of 40 becomes 46.
    if (size.width() >= 0)
        size.rwidth() += 2 * BadgeCornerRadius;
    return size;
}

void VLEpisodeTypeTextField::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before QLabel opens its own on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, qRound(255 * 0.35)));
        painter.drawRoundedRect(QRectF(rect()), BadgeCornerRadius, BadgeCornerRadius);
    }
    QLabel::paintEvent(event);
}
