#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QStyledItemDelegate>

// A list cell that shows the row's number (its display data) in a pill. In a selected row of the front
// window the pill is white and the number takes the highlight colour; elsewhere the number is white on the
// badge colour, and both turn grey when the window is not in front.
class VLItemCountCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Calibrated white 0.53.
    static QColor grey() { return QColor::fromRgbF(0.53f, 0.53f, 0.53f); }

    explicit VLItemCountCell(QObject *parent = nullptr);

    // Grey unless set.
    QColor highlightTextColor() const
    {
        return m_highlightTextColor.isValid() ? m_highlightTextColor : grey();
    }
    void setHighlightTextColor(const QColor &color) { m_highlightTextColor = color; }
    // The pill's colour in an unselected row.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }

    struct Colours
    {
        QColor badge;
        QColor text;
    };
    Colours coloursFor(bool selectedRow, bool windowIsInFront) const;

    // The count as shown ("%ld").
    static QString countText(const QModelIndex &index);
    // The height the bounds' rounded down; the width that of the text plus the height, rounded down, less 6.
    static QSize cellSizeForBounds(const QSizeF &bounds, qreal textWidth);
    // The text's rectangle centred in the frame, its x rounded (halves away from zero).
    static QRectF textRectWithFrame(const QRectF &frame, const QSizeF &textSize);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QColor m_highlightTextColor;
    QColor m_backgroundColor = grey();
};
