#include "VLSidebarInfoCell.h"

#include "controls/VLCellErrorButton.h"

VLSidebarInfoCell::VLSidebarInfoCell(QObject *parent) : VLImageAndTextCell(parent) {}

void VLSidebarInfoCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const bool showError = index.data(ShowErrorButtonRole).toBool();
    const QRect buttonRect = VLCellErrorButton::rectInRow(option.rect, ErrorButtonMargin);
    QStyleOptionViewItem rowOption = option;
    if (showError)
        rowOption.rect.setRight(buttonRect.left() - 2);
    VLImageAndTextCell::paint(painter, rowOption, index);
    if (showError)
        VLCellErrorButton::paint(painter, buttonRect, option.palette);
}

bool VLSidebarInfoCell::editorEvent(QEvent *event, QAbstractItemModel *model,
                                    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (index.data(ShowErrorButtonRole).toBool() &&
        VLCellErrorButton::isClick(event, VLCellErrorButton::rectInRow(option.rect, ErrorButtonMargin))) {
        emit errorButtonClicked(index);
        return true;
    }
    return VLImageAndTextCell::editorEvent(event, model, option, index);
}
