/*
 * Connects mouse, context menu and paint events to the segment cell and holds the labels, menus
 * and selection. Labels and menus are resized together, so one index serves both, and the widths
 * are worked out afresh on each use. A left press starts the tracking, moves update it, and a left
 * release may select a segment and send the action. Selecting through setSelectedSegment alone
 * sends none.
 */
#include "VLInfoSegmentedControl.h"

#include "VLControlAction.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

VLInfoSegmentedControl::VLInfoSegmentedControl(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QList<int> VLInfoSegmentedControl::segmentWidths(int width, qsizetype count)
{
    QList<int> widths;
    if (count <= 0)
        return widths;
    const int each = width / int(count);
    widths.fill(each, count);
    // The last segment takes the remainder: a width of 100 in 3 segments gives 33, 33 and 34.
    widths.last() = width - int(count - 1) * each;
    return widths;
}

void VLInfoSegmentedControl::setSegmentCount(qsizetype count)
{
    m_labels.resize(count);
    m_menus.resize(count);
    // A selection beyond the new end would point at a label and menu that were just dropped.
    if (m_selectedSegment >= count)
        m_selectedSegment = -1;
    update();
}

void VLInfoSegmentedControl::setLabel(const QString &label, qsizetype segment)
{
    if (segment < 0 || segment >= m_labels.size())
        return;
    m_labels[segment] = label;
    update();
}

void VLInfoSegmentedControl::setSelectedSegment(qsizetype segment)
{
    m_selectedSegment = segment >= 0 && segment < m_labels.size() ? segment : -1;
    update();
}

void VLInfoSegmentedControl::setMenu(QMenu *menu, qsizetype segment)
{
    if (segment >= 0 && segment < m_menus.size())
        m_menus[segment] = menu;
}

QMenu *VLInfoSegmentedControl::menuForSegment(qsizetype segment) const
{
    // The range test matters even for a matching selection: -1 for no segment equals -1 for
    // nothing selected, and at() must not get it.
    if (segment < 0 || segment >= m_menus.size() || segment != m_selectedSegment)
        return nullptr;
    return m_menus.at(segment);
}

QSize VLInfoSegmentedControl::sizeHint() const
{
    // Room for 80 pixels a segment, and for one segment when there are none: 3 segments ask for
    // 240.
    return {int(std::max<qsizetype>(segmentCount(), 1)) * 80, fontMetrics().height() + 8};
}

void VLInfoSegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_cell.draw(painter, widths(), m_labels, m_selectedSegment, rect());
}

void VLInfoSegmentedControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_cell.startTrackingAt(widths(), event->position().toPoint(), height());
    update();
}

void VLInfoSegmentedControl::mouseMoveEvent(QMouseEvent *event)
{
    m_cell.continueTrackingAt(widths(), event->position().toPoint(), height());
    update();
}

void VLInfoSegmentedControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The release position is applied first, since it decides the choice and may differ from that
    // of the last move.
    m_cell.continueTrackingAt(widths(), event->position().toPoint(), height());
    const qsizetype chosen = m_cell.stopTracking();
    update();
    if (chosen < 0)
        return;
    // Selected before the action goes out, so that a receiver asking for the selected segment gets
    // the new one. Choosing the segment already selected sends the action again.
    setSelectedSegment(chosen);
    VLControlAction::sendActionOfControl(this);
}

void VLInfoSegmentedControl::contextMenuEvent(QContextMenuEvent *event)
{
    const qsizetype segment = VLInfoSegmentedCell::segmentAt(widths(), event->pos(), height());
    if (QMenu *menu = menuForSegment(segment)) {
        menu->popup(event->globalPos());
        event->accept();
        return;
    }
    // An ignored event goes on to the parent widget, which can then offer its own menu.
    event->ignore();
}
