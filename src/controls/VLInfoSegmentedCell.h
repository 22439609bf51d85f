#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

class QPainter;

// How a flat segmented control draws and tracks its segments: side by side from x = 0 with the given
// widths and the control's full height. A press marks its segment; the mark stays while the pointer is
// over that segment and goes while it is elsewhere; a release over it chooses it.
class VLInfoSegmentedCell
{
public:
    enum class SegmentState { Normal, Selected, Pressed };
    // The colours of a segment: a gradient from the top edge to the middle, then a flat lower half.
    struct SegmentColors
    {
        QColor gradientStart;
        QColor gradientEnd;
        QColor lowerHalf;
    };
    static SegmentColors colorsForState(SegmentState state);
    // The colour of the separators and of the line along the bottom edge.
    static QColor lineColor();

    // The segment's rectangle in a control of the height.
    static QRect rectForSegment(const QList<int> &widths, qsizetype index, int height);
    // The segment under the point; -1 for none.
    static qsizetype segmentAt(const QList<int> &widths, const QPoint &point, int height);

    qsizetype mouseDownSegment() const { return m_mouseDownSegment; }
    qsizetype originalMouseDownSegment() const { return m_originalMouseDownSegment; }
    // A press at the point: marks the segment under it.
    void startTrackingAt(const QList<int> &widths, const QPoint &point, int height);
    // The pointer moved: the pressed segment is marked while the point is over it.
    void continueTrackingAt(const QList<int> &widths, const QPoint &point, int height);
    // The release: answers the segment to choose (-1 for none) and ends the tracking.
    qsizetype stopTracking();

    // Draws every segment, its label centred, then the bottom line.
    void draw(QPainter &painter, const QList<int> &widths, const QStringList &labels, qsizetype selectedSegment,
              const QRect &frame) const;

private:
    void drawSegment(QPainter &painter, const QRect &segment, qsizetype index, const QString &label,
                     SegmentState state) const;

    qsizetype m_mouseDownSegment = -1;
    qsizetype m_originalMouseDownSegment = -1;
};
