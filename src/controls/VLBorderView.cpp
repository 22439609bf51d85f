/*
 * Fills the bottom row of pixels with a separator colour taken from the palette and paints nothing
 * else.
 */
#include "VLBorderView.h"

#include "platform/VLColorExtensions.h"

#include <QPainter>

VLBorderView::VLBorderView(QWidget *parent)
    : QWidget(parent)
{
}

void VLBorderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), VLColorExtensions::separatorColor(palette()));
}
