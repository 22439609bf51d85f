/*
 * Puts back the saved state, so a nested suspension leaves updates off; the window must outlive
 * this object.
 */
#include "VLWindowDrawingSuspension.h"

#include <QWidget>

VLWindowDrawingSuspension::VLWindowDrawingSuspension(QWidget *widget)
    : m_window(widget->window())
    , m_wasEnabled(m_window->updatesEnabled())
{
    m_window->setUpdatesEnabled(false);
}

VLWindowDrawingSuspension::~VLWindowDrawingSuspension()
{
    m_window->setUpdatesEnabled(m_wasEnabled);
}
