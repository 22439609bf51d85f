/*
 * Draws a sidebar row in layers: the style's background panel, the icon at the left, the accessory
 * at the right, then the name in the space between. The row's kind, read from the model, decides
 * in accessoryRect how wide the accessory is and in paint which helper draws it, so a new kind
 * needs a branch in both. The helpers in the unnamed namespace change the painter freely, because
 * paint saves its state before them and restores it at the end.
 */
#include "VLSidebarCellDelegate.h"

#include "VLSidebarModel.h"

#include "controls/VLTemplateImage.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionProgressBar>

namespace {

constexpr int Margin = 4;
constexpr int IconSize = 16;
constexpr int ProgressWidth = 40;
constexpr int BadgePadding = 6;
constexpr int MinimumRowHeight = 22;

const QString ProgressCell = QStringLiteral("ProgressCell");
const QString ErrorCell = QStringLiteral("ErrorCell");
const QString StatusCell = QStringLiteral("StatusCell");
const QString ScheduledImage = QStringLiteral("SidebarScheduledTemplate");
const QString WarningImage = QStringLiteral("WarningTemplate");

QFont badgeFont(const QFont &font)
{
    QFont bold = font;
    bold.setBold(true);
    bold.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 0.85 : font.pointSizeF());
    return bold;
}

QString countText(const QModelIndex &index)
{
    return QString::number(index.data(VLSidebarModel::CountRole).toLongLong());
}

// Centred vertically only: the square keeps the left edge of the rectangle. In a row 22 high, a
// side of 16 starts 3 below the top.
QRect centredSquare(const QRect &rect, int side)
{
    return QRect(rect.left(), rect.top() + (rect.height() - side) / 2, side, side);
}

void drawTemplate(QPainter *painter, const QString &name, const QRect &rect, const QColor &color)
{
    // The pixmap is requested for the device's pixel ratio, so that it stays sharp on high-density
    // screens. A null pixmap draws nothing.
    const QPixmap image =
        VLTemplateImage::pixmap(name, rect.size(), color, painter->device()->devicePixelRatioF());
    if (!image.isNull())
        painter->drawPixmap(rect, image);
}

void drawProgress(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect,
                  const QModelIndex &index)
{
    const qint64 written = index.data(VLSidebarModel::BytesWrittenRole).toLongLong();
    const qint64 toWrite = index.data(VLSidebarModel::BytesToWriteRole).toLongLong();
    QStyleOptionProgressBar bar;
    // Leaves a bar about 8 high in the middle of the row: at a height of 22, 7 is taken off at the
    // top and at the bottom.
    bar.rect = rect.adjusted(0, rect.height() / 2 - 4, 0, -(rect.height() / 2 - 4));
    bar.palette = option.palette;
    bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    // Byte counts exceed an int; the bar shows thousandths.
    bar.minimum = 0;
    bar.maximum = 1000;
    // Multiplied before dividing, as the integer division would otherwise give 0 until the end:
    // 3,000,000 of 4,000,000 bytes gives 750. A total of 0 shows an empty bar, and the clamp holds
    // the value within the bar's range.
    bar.progress = toWrite > 0 ? int(std::clamp<qint64>(written * 1000 / toWrite, 0, 1000)) : 0;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, widget);
}

void drawStatusBadge(QPainter *painter, const QStyleOptionViewItem &option, const QRect &rect,
                     const QModelIndex &index, const QColor &textColor)
{
    const bool selected = option.state & QStyle::State_Selected;
    QPainterPath badge;
    // The half pixel insets put the edges on pixel centres, and the further 2 above and below keep
    // the badges of neighbouring rows apart.
    badge.addRoundedRect(QRectF(rect).adjusted(0.5, 2.5, -0.5, -2.5), 7, 7);
    painter->setRenderHint(QPainter::Antialiasing, true);
    // On a selected row the fill is a faint tint of the text colour, so it follows the highlight's
    // palette.
    QColor fill = selected ? textColor : option.palette.color(QPalette::Mid);
    fill.setAlphaF(selected ? 0.25 : 0.6);
    painter->fillPath(badge, fill);
    // The steps of x must match the widths added in accessoryRect: the padding, then 12 for the
    // image and 2 for the gap. A count 14 wide makes a badge of 26, or 40 with the image; either
    // way 19 remain from x for the text.
    int x = rect.left() + BadgePadding;
    if (index.data(VLSidebarModel::HasScheduledItemsRole).toBool()) {
        drawTemplate(painter, ScheduledImage, centredSquare(QRect(x, rect.top(), 12, rect.height()), 12),
                     textColor);
        x += 12 + 2;
    }
    painter->setFont(badgeFont(option.font));
    painter->setPen(textColor);
    painter->drawText(QRect(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      countText(index));
}

} // namespace

VLSidebarCellDelegate::VLSidebarCellDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QRect VLSidebarCellDelegate::accessoryRect(const QRect &cellRect, const QModelIndex &index, const QFont &font)
{
    const QString kind = index.data(VLSidebarModel::KindRole).toString();
    int width = 0;
    if (kind == ProgressCell) {
        width = ProgressWidth;
    } else if (kind == ErrorCell) {
        width = IconSize;
    } else if (kind == StatusCell) {
        // Sized to fit its count and its image.
        width = QFontMetrics(badgeFont(font)).horizontalAdvance(countText(index)) + 2 * BadgePadding;
        if (index.data(VLSidebarModel::HasScheduledItemsRole).toBool())
            width += 12 + 2;
    }
    // An unknown or empty kind ends here, and paint then lets the name run to the right margin.
    if (width == 0)
        return {};
    // QRect::right() is the last pixel inside, hence the + 1. In a cell from 0 to 199, a progress
    // bar 40 wide covers 156 to 195 and leaves the margin of 4 free.
    return QRect(cellRect.right() - Margin - width + 1, cellRect.top(), width, cellRect.height());
}

void VLSidebarCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    // Only this copy gets the index's data and loses its text; the later steps read the option as
    // it was passed in.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // The panel only: the text is drawn below, elided and plain.
    background.text.clear();
    background.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    const QColor textColor =
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);

    painter->save();
    const QRect cell = option.rect;
    const QRect icon =
        centredSquare(QRect(cell.left() + Margin, cell.top(), IconSize, cell.height()), IconSize);
    drawTemplate(painter, index.data(VLSidebarModel::IconNameRole).toString(), icon, textColor);

    const QRect accessory = accessoryRect(cell, index, option.font);
    const QString kind = index.data(VLSidebarModel::KindRole).toString();
    if (kind == ProgressCell)
        drawProgress(painter, option, accessory, index);
    else if (kind == ErrorCell)
        drawTemplate(painter, WarningImage, centredSquare(accessory, IconSize), textColor);
    else if (kind == StatusCell)
        drawStatusBadge(painter, option, accessory, index, textColor);

    const int nameLeft = icon.right() + 1 + Margin;
    // With the cell from 0 to 199 and a progress bar at 156, the name runs from 24 to 152.
    const int nameRight = accessory.isValid() ? accessory.left() - Margin : cell.right() - Margin;
    // In a very narrow cell the right end can fall left of the start; the width is then 0, not
    // negative.
    const QRect nameRect(nameLeft, cell.top(), std::max(0, nameRight - nameLeft + 1), cell.height());
    // Names come from imported feeds: drawn as plain text, never read as markup.
    const QString name = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                       nameRect.width());
    painter->setFont(option.font);
    painter->setPen(textColor);
    painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);
    painter->restore();
}

// Asks for the name at full length and leaves the accessory out of the width, as paint elides the
// name to what is left. The height grows with the font: a font height of 14 keeps the minimum of
// 22, one of 18 gives 24.
QSize VLSidebarCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int nameWidth = option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
    const int height = std::max(MinimumRowHeight, option.fontMetrics.height() + 6);
    return QSize(Margin + IconSize + Margin + nameWidth + Margin, height);
}
