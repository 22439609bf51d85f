/*
 * Draws a table cell that stays empty apart from a warning button, shown when the callback given
 * at construction answers true for the row.
 */
#include "VLRowErrorCell.h"

#include "controls/VLCellErrorButton.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

VLRowErrorCell::VLRowErrorCell(RowHasErrors rowHasErrors, QObject *parent)
    : QStyledItemDelegate(parent), m_rowHasErrors(std::move(rowHasErrors))
{
}

void VLRowErrorCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    // The row's background and selection, as the other cells of the row draw them.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
    // The callback is asked again at every paint, so a repaint is enough to show a change. Half of
    // the width left over goes on either side, which centres the button.
    if (m_rowHasErrors(index.row()))
        VLCellErrorButton::paint(
            painter,
            VLCellErrorButton::rectInRow(option.rect, (option.rect.width() - VLCellErrorButton::Size) / 2),
            option.palette);
}
