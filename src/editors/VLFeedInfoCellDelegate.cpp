/*
 * Paints the outline's rows and turns clicks on a row's warning button into a signal. Painting and
 * hit testing both apply errorButtonRect to the full row rectangle, so the drawn button and the
 * clickable area coincide. Whether a row has a button, and which icon it gets, is asked from the
 * model at each call; the delegate keeps no state.
 */
#include "VLFeedInfoCellDelegate.h"

#include "VLFeedInfoOutlineModel.h"
#include "controls/VLCellErrorButton.h"

VLFeedInfoCellDelegate::VLFeedInfoCellDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QRect VLFeedInfoCellDelegate::errorButtonRect(const QRect &rowRect)
{
    return VLCellErrorButton::rectInRow(rowRect, ErrorButtonMargin);
}

void VLFeedInfoCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QIcon icon = index.data(VLFeedInfoOutlineModel::IconRole).value<QIcon>();
    if (!icon.isNull()) {
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = icon;
        // A valid parent means a section row, which gets a 12 pixel icon; a pane row gets 24.
        const int side = index.parent().isValid() ? 12 : 24;
        option->decorationSize = QSize(side, side);
    }
    // Names are plain text, whatever characters they hold.
    option->textElideMode = Qt::ElideRight;
}

void VLFeedInfoCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const bool hasErrors = index.data(VLFeedInfoOutlineModel::HasErrorsRole).toBool();
    QStyleOptionViewItem rowOption = option;
    // Only the copy is shortened. With the button's left edge at 170 the row's content ends at
    // 168, leaving column 169 free.
    if (hasErrors)
        rowOption.rect.setRight(errorButtonRect(option.rect).left() - 2);
    QStyledItemDelegate::paint(painter, rowOption, index);
    if (hasErrors)
        VLCellErrorButton::paint(painter, errorButtonRect(option.rect), option.palette);
}

bool VLFeedInfoCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                         const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const QRect buttonRect = errorButtonRect(option.rect);
    if (index.data(VLFeedInfoOutlineModel::HasErrorsRole).toBool() &&
        VLCellErrorButton::isClick(event, buttonRect)) {
        emit errorButtonClicked(index, buttonRect);
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
