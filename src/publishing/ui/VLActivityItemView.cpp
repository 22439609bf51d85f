#include "VLActivityItemView.h"

#include "VLActivityView.h"

#include <QLayout>
#include <QPainter>

VLActivityItemView::VLActivityItemView(QWidget *parent) : QWidget(parent) {}

void VLActivityItemView::setDrawsAlternatingBackground(bool draws)
{
    if (m_drawsAlternatingBackground == draws)
        return;
    m_drawsAlternatingBackground = draws;
    update();
}

VLActivityView *VLActivityItemView::activityView() const
{
    return qobject_cast<VLActivityView *>(parentWidget());
}

void VLActivityItemView::paintEvent(QPaintEvent *)
{
    if (!m_drawsAlternatingBackground)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::AlternateBase));
}

void VLActivityItemView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_shownView)
        m_shownView->resize(width(), m_shownView->height());
}

void VLActivityItemView::showView(QWidget *view)
{
    if (m_shownView == view)
        return;
    if (m_shownView)
        m_shownView->hide();
    m_shownView = view;
    view->setParent(this);
    const int height = view->height();
    view->setGeometry(0, 0, width(), height);
    view->show();
    resize(width(), height);
    // Nothing refits while the row is not yet among the view's rows.
    if (VLActivityView *activity = activityView())
        activity->setRowHeight(this, height);
}

void VLActivityItemView::setRowLayoutMargins(QLayout *layout)
{
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(2);
}

void VLActivityItemView::removeFromActivityView()
{
    if (VLActivityView *activity = activityView())
        activity->removeJob(activityJobObject(m_job));
}
