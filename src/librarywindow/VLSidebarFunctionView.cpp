/*
 * Lays out buttons in a row from the left and paints an optional one-pixel line along the top.
 */
#include "VLSidebarFunctionView.h"

#include "platform/VLColorExtensions.h"

#include <QHBoxLayout>
#include <QPainter>

VLSidebarFunctionView::VLSidebarFunctionView(QWidget *parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(4, 2, 4, 2);
    m_layout->setSpacing(2);
    m_layout->addStretch(1);
}

void VLSidebarFunctionView::setDrawBorder(bool drawBorder)
{
    if (drawBorder == m_drawBorder)
        return;
    m_drawBorder = drawBorder;
    update();
}

void VLSidebarFunctionView::addButton(QWidget *button)
{
    // The stretch from the constructor stays the last layout entry, so count() - 1 puts each new
    // button after the earlier ones.
    m_layout->insertWidget(m_layout->count() - 1, button);
}

QSize VLSidebarFunctionView::sizeHint() const
{
    return QWidget::sizeHint().expandedTo(QSize(0, 26));
}

void VLSidebarFunctionView::paintEvent(QPaintEvent *)
{
    if (!m_drawBorder)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), VLColorExtensions::separatorColor(palette()));
}
