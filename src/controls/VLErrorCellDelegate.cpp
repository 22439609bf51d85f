/*
 * Paints a cell in two passes: the style draws the item without its text, then the text is drawn
 * wrapped in the delegate's own font. The text width is the column width less a margin on each
 * side.
 */
#include "VLErrorCellDelegate.h"

#include "controls/VLErrorRowHeights.h"

#include <QApplication>
#include <QPainter>
#include <QTextOption>

#include <algorithm>

int VLErrorCellDelegate::textWidthForColumnWidth(int columnWidth)
{
    // A column of 100 leaves 94 for the text; one narrower than 6 gives 0, not a negative width.
    return std::max(0, columnWidth - 2 * HorizontalTextMargin);
}

VLErrorCellDelegate::VLErrorCellDelegate(const QFont &font, QObject *parent)
    : QStyledItemDelegate(parent), m_font(font)
{
}

void VLErrorCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Emptied so that the style draws the background and selection but not a second copy of the
    // text.
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    // Half of the vertical padding goes above the text.
    const int topMargin = VLErrorRowHeights::VerticalPadding / 2;
    const QRect textRect = option.rect.adjusted(HorizontalTextMargin, topMargin, -HorizontalTextMargin, 0);
    QTextOption textOption(Qt::AlignLeft | Qt::AlignTop);
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setFont(m_font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // Keeps text that is taller than the row from running into the rows below.
    painter->setClipRect(option.rect);
    painter->drawText(QRectF(textRect), index.data(Qt::DisplayRole).toString(), textOption);
    painter->restore();
}
