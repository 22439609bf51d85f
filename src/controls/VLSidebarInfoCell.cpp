#include "VLSidebarInfoCell.h"

#include "controls/VLErrorButton.h"
#include "controls/VLTemplateImage.h"

#include <QMouseEvent>
#include <QPainter>

VLSidebarInfoCell::VLSidebarInfoCell(QObject *parent) : VLImageAndTextCell(parent) {}

QRect VLSidebarInfoCell::errorButtonRect(const QRect &rowRect)
{
    return QRect(rowRect.right() - ErrorButtonMargin - ErrorButtonSize + 1,
                 rowRect.top() + (rowRect.height() - ErrorButtonSize) / 2, ErrorButtonSize, ErrorButtonSize);
}

void VLSidebarInfoCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const bool showError = index.data(ShowErrorButtonRole).toBool();
    QStyleOptionViewItem rowOption = option;
    if (showError)
        rowOption.rect.setRight(errorButtonRect(option.rect).left() - 2);
    VLImageAndTextCell::paint(painter, rowOption, index);
    if (!showError)
        return;
    // The text colour of an unselected row, so that the warning reads the same in a highlighted row.
    const QColor color = option.palette.color(QPalette::Active, QPalette::WindowText);
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(errorButtonRect(option.rect),
                        VLTemplateImage::pixmap(VLErrorButton::DefaultImageName,
                                                QSizeF(ErrorButtonSize, ErrorButtonSize), color, ratio));
}

bool VLSidebarInfoCell::editorEvent(QEvent *event, QAbstractItemModel *model,
                                    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease && index.data(ShowErrorButtonRole).toBool()) {
        const auto *mouseEvent = static_cast<QMouseEvent *>(event);
        if (mouseEvent->button() == Qt::LeftButton &&
            errorButtonRect(option.rect).contains(mouseEvent->position().toPoint())) {
            emit errorButtonClicked(index);
            return true;
        }
    }
    return VLImageAndTextCell::editorEvent(event, model, option, index);
}
