/*
 * Keeps the arrow's edge and shift as computed by VLErrorMessagePopupLayout for the last anchor,
 * and uses them both to paint the callout and to place the content view.
 * windowFrameToCalloutFromRect() updates this state but only returns the window's frame; moving
 * the window is left to the caller.
 */
#include "VLCalloutView.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

VLCalloutView::VLCalloutView(QWidget *parent) : QWidget(parent) {}

void VLCalloutView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void VLCalloutView::setContentView(QWidget *contentView)
{
    m_contentView = contentView;
    layoutContentView();
}

QRect VLCalloutView::windowFrameToCalloutFromRect(const QRect &rect, QWidget *view)
{
    QRectF anchor = rect;
    QScreen *screen = QGuiApplication::primaryScreen();
    // Without a view the rectangle counts as screen coordinates already, and the primary screen
    // sets the bounds.
    if (view) {
        anchor.moveTopLeft(view->mapToGlobal(rect.topLeft()));
        screen = view->screen();
    }
    const QRectF visibleScreen = screen ? QRectF(screen->availableGeometry()) : QRectF();

    const auto placement =
        VLErrorMessagePopupLayout::windowFrameToCalloutFromRect(anchor, window()->size(), visibleScreen);
    m_calloutXAdjustment = placement.calloutXAdjustment;
    m_calloutEdge = placement.calloutEdge;
    layoutContentView();
    update();
    return QRect(placement.frame.topLeft().toPoint(), window()->size());
}

void VLCalloutView::layoutContentView()
{
    if (!m_contentView)
        return;
    // Below the anchor the arrow is on top, so the fields sit at the bottom of the callout.
    const int top = m_calloutEdge == Qt::TopEdge ? int(VLErrorMessagePopupLayout::ArrowHeight) : 0;
    // The arrow band comes off the height whichever edge it is on; just the top offset differs, so
    // the content keeps its size when the callout flips to the other side.
    m_contentView->setGeometry(0, top, width(), height() - int(VLErrorMessagePopupLayout::ArrowHeight));
}

void VLCalloutView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(VLErrorMessagePopupLayout::calloutPath(size(), m_calloutEdge, m_calloutXAdjustment),
                     m_backgroundColor);
}

void VLCalloutView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutContentView();
}
