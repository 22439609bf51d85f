#pragma once

#include <QStyledItemDelegate>

// Paints a season's header row in the seasons list: "Season n", or "No Season", as a group row.
class VLSeasonHeaderCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
