/*
 * Hosts one pane widget at a time inside a scroll area and keeps its size in step with the visible
 * area. Swapping the pane, showing the container, a viewport resize and a layout request from the
 * pane all lead to layoutSubviews, which sets both sizes. The last two arrive through event
 * filters, which setModuleView and layoutSubviews install and move along when the watched widget
 * changes.
 */
#include "VLTemplateView.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

VLTemplateView::VLTemplateView(QWidget *parent) : QWidget(parent) {}

int VLTemplateView::containerHeight(int moduleHeight, int visibleHeight)
{
    return std::max(moduleHeight, visibleHeight);
}

QScrollArea *VLTemplateView::enclosingScrollArea() const
{
    // Inside a scroll area the parent is its viewport.
    QWidget *viewport = parentWidget();
    return viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
}

void VLTemplateView::setModuleView(QWidget *moduleView)
{
    if (QScrollArea *area = enclosingScrollArea()) {
        area->verticalScrollBar()->setValue(0);
        area->horizontalScrollBar()->setValue(0);
    }
    if (m_moduleView && m_moduleView != moduleView) {
        m_moduleView->removeEventFilter(this);
        m_moduleView->hide();
        // Without a parent the old pane no longer dies with this container; whoever made it keeps
        // it.
        m_moduleView->setParent(nullptr);
    }
    m_moduleView = moduleView;
    if (moduleView) {
        moduleView->setParent(this);
        // Rows a module adds later make it taller: its layout's request says so.
        moduleView->installEventFilter(this);
        moduleView->adjustSize();
        moduleView->setGeometry(0, 0, width(), moduleView->height());
        // Needed because setParent hides the widget it moves.
        moduleView->show();
    }
    layoutSubviews();
    update();
}

void VLTemplateView::layoutSubviews()
{
    QScrollArea *area = enclosingScrollArea();
    if (!area)
        return;
    // The filter goes on once per viewport and follows if the scroll area gets a different one.
    if (area->viewport() != m_watchedViewport) {
        if (m_watchedViewport)
            m_watchedViewport->removeEventFilter(this);
        m_watchedViewport = area->viewport();
        m_watchedViewport->installEventFilter(this);
    }
    const QSize visible = area->viewport()->size();
    if (visible.isEmpty())
        return;
    // A pane 200 high in a visible area of 300 keeps its 200 while the container gets 300; a pane
    // of 500 makes both 500, and the area scrolls.
    const int moduleHeight =
        m_moduleView ? std::max(m_moduleView->height(), m_moduleView->sizeHint().height()) : 0;
    resize(visible.width(), containerHeight(moduleHeight, visible.height()));
    if (m_moduleView)
        m_moduleView->setGeometry(0, 0, visible.width(), moduleHeight);
    update();
}

bool VLTemplateView::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_watchedViewport && event->type() == QEvent::Resize) ||
        (watched == m_moduleView && event->type() == QEvent::LayoutRequest))
        layoutSubviews();
    return QWidget::eventFilter(watched, event);
}

void VLTemplateView::showEvent(QShowEvent *event)
{
    // The first layout may have found no scroll area or size, and so no viewport to watch; showing
    // the container tries again.
    QWidget::showEvent(event);
    layoutSubviews();
}
