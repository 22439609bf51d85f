#pragma once

#include "VLInfoSegmentedCell.h"

#include <QPointer>
#include <QWidget>

class QMenu;

// A flat segmented control: the segments share the width evenly (the last takes what the division leaves)
// and are divided again whenever the control is resized. A segment is chosen by releasing the mouse over
// the segment that was pressed, which then sends the control's action (VLControlAction); a segment's menu
// opens only on the segment that is selected.
class VLInfoSegmentedControl : public QWidget
{
    Q_OBJECT

public:
    explicit VLInfoSegmentedControl(QWidget *parent = nullptr);

    // Every segment but the last floor(width / count) wide, the last the rest; none without segments.
    static QList<int> segmentWidths(int width, qsizetype count);

    qsizetype segmentCount() const { return m_labels.size(); }
    void setSegmentCount(qsizetype count);
    QString labelForSegment(qsizetype segment) const { return m_labels.value(segment); }
    void setLabel(const QString &label, qsizetype segment);
    int widthForSegment(qsizetype segment) const { return widths().value(segment); }
    // -1 when none is selected.
    qsizetype selectedSegment() const { return m_selectedSegment; }
    void setSelectedSegment(qsizetype segment);
    // Not owned.
    void setMenu(QMenu *menu, qsizetype segment);
    // The segment's menu while it is the selected one; null otherwise or out of range.
    QMenu *menuForSegment(qsizetype segment) const;
    const VLInfoSegmentedCell &cell() const { return m_cell; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The segments' widths for the control's width of the moment: a resize divides it again.
    QList<int> widths() const { return segmentWidths(width(), segmentCount()); }

    VLInfoSegmentedCell m_cell;
    QStringList m_labels;
    QList<QPointer<QMenu>> m_menus;
    qsizetype m_selectedSegment = -1;
};
