/*
 * Draws a row's number in a pill and measures the room it needs. paint settles whether the window
 * is in front, takes the colour pair from coloursFor, fills the option's rectangle and centres the
 * text in it. sizeHint uses the same countText and font as paint, so the width it reports belongs
 * to the text that is drawn.
 */
#include "VLItemCountCell.h"

#include "VLWindowExtensions.h"

#include <QApplication>
#include <QPainter>

#include <cmath>

VLItemCountCell::VLItemCountCell(QObject *parent) : QStyledItemDelegate(parent) {}

VLItemCountCell::Colours VLItemCountCell::coloursFor(bool selectedRow, bool windowIsInFront) const
{
    // A selected row keeps its white pill when the window is not in front; there only the number
    // turns grey.
    if (selectedRow)
        return {Qt::white, windowIsInFront ? highlightTextColor() : grey()};
    return {windowIsInFront ? m_backgroundColor : grey(), Qt::white};
}

QString VLItemCountCell::countText(const QModelIndex &index)
{
    return QString::number(index.data().toLongLong());
}

QSize VLItemCountCell::cellSizeForBounds(const QSizeF &bounds, qreal textWidth)
{
    // The bounds' width plays no part. Text 20.4 wide in bounds 16 high gives floor(36.4) - 6 = 30
    // by 16.
    return {int(std::floor(textWidth + bounds.height())) - 6, int(std::floor(bounds.height()))};
}

QRectF VLItemCountCell::textRectWithFrame(const QRectF &frame, const QSizeF &textSize)
{
    // Only the offset is rounded: a frame 30 wide with text 21 wide gives 4.5, so the text starts
    // 5 in. The y offset keeps its fraction.
    const qreal x = frame.x() + std::round((frame.width() - textSize.width()) / 2);
    const qreal y = frame.y() + (frame.height() - textSize.height()) / 2;
    return {QPointF(x, y), textSize};
}

void VLItemCountCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    // Whether panels count or not, a window in front of the active application.
    const QWidget *window = option.widget ? option.widget->window() : nullptr;
    // Without a widget in the option there is no window, and the cell takes the colours of a
    // window that is not in front.
    const bool inFront = window && QApplication::applicationState() == Qt::ApplicationActive &&
                         (VLWindowExtensions::isFrontmostWindowIncludingPanels(window) ||
                          VLWindowExtensions::isFrontmostWindow(window));
    const Colours colours = coloursFor(option.state & QStyle::State_Selected, inFront);
    const QRectF frame = option.rect;
    // The view's painter goes on to other cells, so the pen, brush, font and render hint set below
    // must be undone.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colours.badge);
    painter->drawRoundedRect(frame, frame.height() / 2, frame.height() / 2);
    const QString text = countText(index);
    const QFontMetricsF metrics(option.font);
    const QRectF textRect =
        textRectWithFrame(frame, QSizeF(metrics.horizontalAdvance(text), metrics.height()));
    painter->setFont(option.font);
    painter->setPen(colours.text);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter->restore();
}

QSize VLItemCountCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFontMetricsF metrics(option.font);
    // An empty option rectangle has no usable height, so the font's line height plus 2 stands in:
    // a line of 14 gives bounds 16 high.
    return cellSizeForBounds(
        QSizeF(option.rect.size().isEmpty() ? QSizeF(0, metrics.height() + 2) : QSizeF(option.rect.size())),
        metrics.horizontalAdvance(countText(index)));
}
