#pragma once

#include <QFont>
#include <QStyledItemDelegate>

// Draws an error list's cell: its text as plain text in the list's font, wrapped at word boundaries (or
// anywhere in a word too long for the column) inside the cell's text rectangle, at the top of the row.
class VLErrorCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // Space between a cell's edges and its text on the left and on the right.
    static constexpr int HorizontalTextMargin = 3;

    // The width the text of a column that wide wraps at.
    static int textWidthForColumnWidth(int columnWidth);

    VLErrorCellDelegate(const QFont &font, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    QFont m_font;
};
