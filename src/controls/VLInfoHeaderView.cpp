/*
 * Paints a strip in the palette's window colour, then the separator over its bottom pixel row,
 * which the fill would cover if it came second.
 */
#include "VLInfoHeaderView.h"

#include "platform/VLColorExtensions.h"

#include <QPainter>

VLInfoHeaderView::VLInfoHeaderView(QWidget *parent)
    : QWidget(parent)
{
}

void VLInfoHeaderView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.fillRect(QRect(0, height() - 1, width(), 1), VLColorExtensions::separatorColor(palette()));
}
