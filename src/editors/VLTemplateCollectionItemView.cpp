/*
 * Paints a grid item as an image centred above its name and computes the rectangles for both. The
 * static rectangle methods depend only on the item's rectangle, and titleRect builds on imageRect,
 * so moving the image moves the name too. paint draws the plate first, then image and text on top
 * of it.
 */
#include "VLTemplateCollectionItemView.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int ImageTop = 16;
constexpr int TitleGap = 6;

} // namespace

VLTemplateCollectionItemView::VLTemplateCollectionItemView(QObject *parent) : QStyledItemDelegate(parent) {}

QRectF VLTemplateCollectionItemView::selectionRect(const QRectF &itemRect)
{
    return itemRect.adjusted(SelectionInset, SelectionInset, -SelectionInset, -SelectionInset);
}

QRect VLTemplateCollectionItemView::imageRect(const QRect &itemRect)
{
    return {itemRect.x() + (itemRect.width() - ImageSize) / 2, itemRect.y() + ImageTop, ImageSize, ImageSize};
}

QRect VLTemplateCollectionItemView::titleRect(const QRect &itemRect)
{
    // QRect::bottom() is y + height - 1, hence the + 1. For an item of 120 x 134 at the origin the
    // image is at (28, 16) and ends at 79, so the title starts at 86, 100 wide and 37 high.
    const int top = imageRect(itemRect).bottom() + 1 + TitleGap;
    return QRect(itemRect.x() + SelectionInset * 2, top, itemRect.width() - SelectionInset * 4,
                 itemRect.bottom() - SelectionInset * 2 - top);
}

void VLTemplateCollectionItemView::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        QPainterPath plate;
        plate.addRoundedRect(selectionRect(option.rect), SelectionRadiusX, SelectionRadiusY);
        painter->fillPath(plate, option.palette.color(QPalette::Highlight));
    }
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull())
        icon.paint(painter, imageRect(option.rect));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    const QRect title = titleRect(option.rect);
    const QString text = index.data(Qt::DisplayRole).toString();
    // The text may wrap, so it is elided at about two lines' worth of width: 200 pixels for a
    // title 100 wide.
    const QString shown = option.fontMetrics.elidedText(text, Qt::ElideRight, title.width() * 2);
    painter->drawText(title, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, shown);
    painter->restore();
}

QSize VLTemplateCollectionItemView::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize own = QStyledItemDelegate::sizeHint(option, index);
    // The minimums keep room for the image and title even when the base class asks for less.
    return {std::max(own.width(), MinimumWidth), std::max(own.height(), MinimumHeight)};
}
