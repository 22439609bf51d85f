/*
 * Paints a row with an icon at the left and two lines of text beside it, the title at the top and
 * a smaller description at the bottom. The style draws only the background; icon and texts are
 * drawn here, in rectangles worked out from the row's bounds. The description comes from the model
 * under DescriptionRole.
 */
#include "VLTemplatePrefsTableCell.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int TextLeft = VLTemplatePrefsTableCell::Margin + VLTemplatePrefsTableCell::IconSize +
                         VLTemplatePrefsTableCell::Margin;

// Both lines share this left edge and width and differ in y alone; the right margin is taken off
// as well.
QRectF textLine(const QRectF &bounds, double y)
{
    return {bounds.x() + TextLeft, y, bounds.width() - TextLeft - VLTemplatePrefsTableCell::Margin,
            double(VLTemplatePrefsTableCell::LineHeight)};
}

} // namespace

VLTemplatePrefsTableCell::VLTemplatePrefsTableCell(QObject *parent) : QStyledItemDelegate(parent) {}

QRectF VLTemplatePrefsTableCell::imageRectForBounds(const QRectF &bounds)
{
    return {bounds.x() + Margin, bounds.y() + bounds.height() / 2 - IconSize / 2.0, double(IconSize),
            double(IconSize)};
}

QRectF VLTemplatePrefsTableCell::titleRectForBounds(const QRectF &bounds)
{
    return textLine(bounds, bounds.y());
}

QRectF VLTemplatePrefsTableCell::descriptionRectForBounds(const QRectF &bounds)
{
    // Measured up from the bottom edge, so a taller row widens the gap between the two lines
    // instead of moving the description along with the title.
    return textLine(bounds, bounds.y() + bounds.height() - LineHeight);
}

void VLTemplatePrefsTableCell::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // initStyleOption has just filled in the index's text and icon. They are cleared again, or the
    // style would draw them beneath the ones painted below; the selection state stays for the
    // background.
    background.text.clear();
    background.icon = QIcon();
    background.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    const QWidget *widget = option.widget;
    // An option without a widget falls back to the application's style.
    const QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const QRectF bounds = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    // QIcon::paint takes whole pixels, so the centred rectangle is widened to the integer one that
    // encloses it.
    if (!icon.isNull())
        icon.paint(painter, imageRectForBounds(bounds).toAlignedRect());

    QFont smallFont = option.font;
    // Two points below the row's font, 13 becoming 11; the floor of 1 keeps the size positive, as
    // setPointSizeF requires.
    smallFont.setPointSizeF(std::max(1.0, option.font.pointSizeF() - 2));
    const QRectF description = descriptionRectForBounds(bounds);
    painter->setFont(smallFont);
    painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::darkGray));
    // Elided with the small font's own metrics, since those of the row's font would cut the text
    // too early.
    painter->drawText(description, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetricsF(smallFont).elidedText(index.data(DescriptionRole).toString(), Qt::ElideRight,
                                                          description.width()));

    const QRectF title = titleRectForBounds(bounds);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetricsF(option.font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                            title.width()));
    painter->restore();
}

QSize VLTemplatePrefsTableCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only the height is raised, to fit the icon with a margin above and below; the width stays
    // that of the base class.
    size.setHeight(std::max(size.height(), IconSize + 2 * Margin));
    return size;
}
