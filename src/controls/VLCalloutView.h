#pragma once

#include "controls/VLErrorMessagePopupLayout.h"

#include <QColor>
#include <QWidget>

// The content of the error callout window: draws the rounded body with its arrow and works out where the
// window goes so that the arrow points at an anchor. The fields' container (contentView) is kept clear of
// the arrow band.
class VLCalloutView : public QWidget
{
    Q_OBJECT

public:
    explicit VLCalloutView(QWidget *parent = nullptr);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);

    qreal calloutXAdjustment() const { return m_calloutXAdjustment; }
    Qt::Edge calloutEdge() const { return m_calloutEdge; }

    QWidget *contentView() const { return m_contentView; }
    void setContentView(QWidget *contentView);

    // The screen frame of a window of this view's current size whose arrow points at the rectangle (in
    // the view's coordinates); remembers the arrow's edge and shift and moves the content view to match.
    QRect windowFrameToCalloutFromRect(const QRect &rect, QWidget *view);

    // Places the content view for the current size and arrow edge; done on every resize as well.
    void layoutContentView();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor m_backgroundColor;
    qreal m_calloutXAdjustment = 0;
    Qt::Edge m_calloutEdge = Qt::BottomEdge;
    QWidget *m_contentView = nullptr;
};
