#pragma once

#include "VLSeasonHeaderCellDelegate.h"

#include <QStyledItemDelegate>

// Paints the seasons list's rows: an episode with its status or warning mark, the title line with the
// episode number, a "Trailer" or "Bonus" badge, the relative date and a line of preview text; header rows
// go to the season header's painting. A click on a warning opens the item's errors.
class VLEpisodeCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the mark lies in the row's rectangle.
    static QRect markRect(const QRect &cellRect);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The mark's tooltip over the mark.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    VLSeasonHeaderCellDelegate m_headerDelegate;
};
