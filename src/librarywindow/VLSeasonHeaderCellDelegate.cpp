/*
 * Paints a season's row as a filled background and one bold line, whose title is made from the
 * season number in the header that the model supplies under HeaderRole.
 */
#include "VLSeasonHeaderCellDelegate.h"

#include "VLItemCellPainting.h"
#include "VLItemCellText.h"
#include "VLItemsListModel.h"

#include <QPainter>

void VLSeasonHeaderCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    // The view paints its other rows with the same painter, so its state is put back at the end.
    painter->save();
    painter->fillRect(option.rect, option.palette.color(QPalette::AlternateBase));
    QFont font = option.font;
    font.setBold(true);
    const auto header = index.data(VLItemsListModel::HeaderRole).value<VLSeasonHeader>();
    VLItemCellPainting::drawLine(painter, option.rect.adjusted(6, 0, -6, 0),
                                 VLItemCellText::seasonHeaderTitle(header.season), font,
                                 option.palette.color(QPalette::PlaceholderText));
    painter->restore();
}
