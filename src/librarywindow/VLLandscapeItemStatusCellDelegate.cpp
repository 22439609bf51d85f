/*
 * Draws the status cell of an item row and answers its tool tip requests. Both start from
 * statusColumnIndicator(), which turns the item's status and the row's emphasis into an indicator:
 * paint() draws it over the cell background, and helpEvent() shows its text.
 */
#include "VLLandscapeItemStatusCellDelegate.h"

#include "VLItemCellPainting.h"

#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

VLItemStatusIndicator statusColumnIndicator(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    VLFeedItem *item = VLItemCellPainting::itemAt(index);
    // A row without an item gets a default indicator, so both callers can use the result without a
    // null check.
    if (!item)
        return {};
    return VLItemStatusIndicator::forStatusColumn(item->itemAttributes()->itemStatus(),
                                                  VLItemCellPainting::isEmphasised(option));
}

} // namespace

void VLLandscapeItemStatusCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    VLItemCellPainting::drawBackground(painter, option, index);
    // Keeps the indicator's painter settings from leaking into the cells drawn next.
    painter->save();
    VLItemCellPainting::drawIndicator(painter, statusColumnIndicator(option, index), option.rect,
                                      VLItemCellPainting::textColor(option, QPalette::Text));
    painter->restore();
}

QSize VLLandscapeItemStatusCellDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(24, 20);
}

bool VLLandscapeItemStatusCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                                  const QStyleOptionViewItem &option,
                                                  const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString toolTip = statusColumnIndicator(option, index).toolTip;
    // An indicator without text also takes down a tip still showing from another cell.
    if (toolTip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), toolTip, view);
    // Counts as handled even without text, so the view looks no further for a tip.
    return true;
}
