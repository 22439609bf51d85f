#include "VLFeedInfoCellDelegate.h"

#include "VLFeedInfoOutlineModel.h"
#include "controls/VLErrorButton.h"
#include "controls/VLTemplateImage.h"

#include <QMouseEvent>
#include <QPainter>

VLFeedInfoCellDelegate::VLFeedInfoCellDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QRect VLFeedInfoCellDelegate::errorButtonRect(const QRect &rowRect)
{
    return QRect(rowRect.right() - ErrorButtonMargin - ErrorButtonSize + 1,
                 rowRect.top() + (rowRect.height() - ErrorButtonSize) / 2, ErrorButtonSize, ErrorButtonSize);
}

void VLFeedInfoCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QIcon icon = index.data(VLFeedInfoOutlineModel::IconRole).value<QIcon>();
    if (!icon.isNull()) {
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = icon;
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
    if (hasErrors)
        rowOption.rect.setRight(errorButtonRect(option.rect).left() - 2);
    QStyledItemDelegate::paint(painter, rowOption, index);
    if (!hasErrors)
        return;
    // The text colour of an unselected row, so that the warning looks the same in a highlighted row.
    const QColor color = option.palette.color(QPalette::Active, QPalette::WindowText);
    const QRect buttonRect = errorButtonRect(option.rect);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(buttonRect,
                        VLTemplateImage::pixmap(VLErrorButton::DefaultImageName,
                                                QSizeF(ErrorButtonSize, ErrorButtonSize), color, ratio));
}

bool VLFeedInfoCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                         const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        index.data(VLFeedInfoOutlineModel::HasErrorsRole).toBool()) {
        const auto *mouseEvent = static_cast<QMouseEvent *>(event);
        const QRect buttonRect = errorButtonRect(option.rect);
        if (mouseEvent->button() == Qt::LeftButton && buttonRect.contains(mouseEvent->position().toPoint())) {
            emit errorButtonClicked(index, buttonRect);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
