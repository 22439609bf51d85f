/*
 * Paints the background by hand: the exposed area first, then the one-pixel line over it, which
 * the fill would otherwise cover.
 */
#include "VLEnclosurePreviewView.h"

#include <QPaintEvent>
#include <QPainter>

void VLEnclosurePreviewView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.fillRect(QRect(0, 0, width(), 1), palette().color(QPalette::Mid));
}
