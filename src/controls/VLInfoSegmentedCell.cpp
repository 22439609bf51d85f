/*
 * Lays out, tracks and paints a row of segments from widths the caller passes in; only the
 * tracking state is kept between calls. Hit testing, tracking and painting share rectForSegment,
 * so they agree on where a segment lies as long as they get the same widths and height. A press
 * goes through startTrackingAt, continueTrackingAt and stopTracking, and draw shows whichever
 * segment is marked at that moment as pressed.
 */
#include "VLInfoSegmentedCell.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

namespace {

QColor whiteLevel(qreal level)
{
    return QColor::fromRgbF(float(level), float(level), float(level), 1.0f);
}

} // namespace

VLInfoSegmentedCell::SegmentColors VLInfoSegmentedCell::colorsForState(SegmentState state)
{
    switch (state) {
    case SegmentState::Pressed:
        return {whiteLevel(0.75), whiteLevel(0.7), whiteLevel(0.65)};
    case SegmentState::Selected:
        return {whiteLevel(0.8), whiteLevel(0.75), whiteLevel(0.7)};
    case SegmentState::Normal:
        break;
    }
    return {whiteLevel(1.0), whiteLevel(0.95), whiteLevel(0.9)};
}

QColor VLInfoSegmentedCell::lineColor()
{
    return whiteLevel(0.6);
}

// The left edge is the sum of the widths before the segment: with widths 33, 33 and 34, index 2
// starts at 66. The index must not be greater than the number of widths, because at() needs a
// valid position.
QRect VLInfoSegmentedCell::rectForSegment(const QList<int> &widths, qsizetype index, int height)
{
    int x = 0;
    for (qsizetype before = 0; before < index; ++before)
        x += widths.at(before);
    return QRect(x, 0, widths.value(index), height);
}

qsizetype VLInfoSegmentedCell::segmentAt(const QList<int> &widths, const QPoint &point, int height)
{
    for (qsizetype index = 0; index < widths.size(); ++index) {
        if (rectForSegment(widths, index, height).contains(point))
            return index;
    }
    return -1;
}

void VLInfoSegmentedCell::startTrackingAt(const QList<int> &widths, const QPoint &point, int height)
{
    const qsizetype segment = segmentAt(widths, point, height);
    // A press beside the segments leaves the tracking state alone; after a stopTracking that state
    // is -1, so the moves that follow are ignored.
    if (segment < 0)
        return;
    m_mouseDownSegment = segment;
    m_originalMouseDownSegment = segment;
}

void VLInfoSegmentedCell::continueTrackingAt(const QList<int> &widths, const QPoint &point, int height)
{
    if (m_originalMouseDownSegment < 0)
        return;
    const bool over = rectForSegment(widths, m_originalMouseDownSegment, height).contains(point);
    // Only the mark changes; the original segment is kept so that coming back to it marks it
    // again. After a press on segment 1, moving over segment 2 gives -1, not 2.
    m_mouseDownSegment = over ? m_originalMouseDownSegment : -1;
}

qsizetype VLInfoSegmentedCell::stopTracking()
{
    // Saved before the reset. It is -1 when no press was tracked or when the pointer was last seen
    // off the pressed segment.
    const qsizetype chosen = m_mouseDownSegment;
    m_mouseDownSegment = -1;
    m_originalMouseDownSegment = -1;
    return chosen;
}

void VLInfoSegmentedCell::draw(QPainter &painter, const QList<int> &widths, const QStringList &labels,
                               qsizetype selectedSegment, const QRect &frame) const
{
    for (qsizetype index = 0; index < widths.size(); ++index) {
        // Pressed is tested before selected, so a press on the selected segment is visible too.
        const SegmentState state = index == m_mouseDownSegment ? SegmentState::Pressed
                                   : index == selectedSegment  ? SegmentState::Selected
                                                               : SegmentState::Normal;
        drawSegment(painter, rectForSegment(widths, index, frame.height()), index, labels.value(index), state);
    }
    painter.fillRect(QRect(frame.left(), frame.bottom(), frame.width(), 1), lineColor());
}

void VLInfoSegmentedCell::drawSegment(QPainter &painter, const QRect &segment, qsizetype index, const QString &label,
                                      SegmentState state) const
{
    const SegmentColors colors = colorsForState(state);
    // With an odd height the extra row goes to the lower half: 25 splits into 12 and 13.
    const int upperHeight = segment.height() / 2;
    const QRect upper(segment.x(), segment.y(), segment.width(), upperHeight);
    QLinearGradient gradient(upper.topLeft(), upper.bottomLeft());
    gradient.setColorAt(0, colors.gradientStart);
    gradient.setColorAt(1, colors.gradientEnd);
    painter.fillRect(upper, gradient);
    painter.fillRect(QRect(segment.x(), segment.y() + upperHeight, segment.width(), segment.height() - upperHeight),
                     colors.lowerHalf);
    // The separator lies on a segment's own left edge, so neighbours share one line and the first
    // segment has none.
    if (index > 0)
        painter.fillRect(QRect(segment.x(), segment.y(), 1, segment.height()), lineColor());

    // The label in the small system font, shortened in the middle, centred on the segment.
    QFont font = painter.font();
    font.setPointSizeF(QApplication::font().pointSizeF() * 0.85);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int labelHeight = metrics.height();
    const QRect labelRect(segment.x(), segment.center().y() - labelHeight / 2, segment.width(), labelHeight);
    // The segments are light in every palette: the label is dark on them.
    painter.setPen(Qt::black);
    // The 4 pixels taken off keep a shortened label about 2 pixels clear of either edge.
    painter.drawText(labelRect, Qt::AlignCenter, metrics.elidedText(label, Qt::ElideMiddle, segment.width() - 4));
}
