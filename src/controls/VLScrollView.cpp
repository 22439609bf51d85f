/*
 * Lets the base class scroll first and posts afterwards, so observers read positions that are
 * already up to date.
 */
#include "VLScrollView.h"

#include "platform/VLNotificationCenter.h"

VLScrollView::VLScrollView(QWidget *parent)
    : QScrollArea(parent)
{
}

void VLScrollView::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    VLNotificationCenter::defaultCenter().postNotification(VLScrollViewDidReflectClipViewNotification, this);
}
