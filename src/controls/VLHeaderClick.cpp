/*
 * Carries one flag from press to release, so a click needs both calls in that order.
 */
#include "VLHeaderClick.h"

#include <QMouseEvent>

bool VLHeaderClick::press(const QMouseEvent *event, const QRect &area)
{
    m_pressedInArea = event->button() == Qt::LeftButton && area.contains(event->position().toPoint());
    return m_pressedInArea;
}

bool VLHeaderClick::release(const QMouseEvent *event, const QRect &area)
{
    const bool completes = m_pressedInArea && event->button() == Qt::LeftButton
        && area.contains(event->position().toPoint());
    // Cleared by the release of any button, so one press completes at most one click.
    m_pressedInArea = false;
    return completes;
}
