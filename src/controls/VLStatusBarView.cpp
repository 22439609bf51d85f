/*
 * Draws a one-pixel line across the full width, taking its colour from the current palette at each
 * paint.
 */
#include "VLStatusBarView.h"

#include "platform/VLColorExtensions.h"

#include <QPainter>

VLStatusBarView::VLStatusBarView(QWidget *parent)
    : QWidget(parent)
{
}

void VLStatusBarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), VLColorExtensions::separatorColor(palette()));
}
