/*
 * Draws an item as an icon beside its text and keeps painting, editing and mouse handling on the
 * same geometry. imageRectForBounds places the icon, titleRectForBounds gives the text its share,
 * and titleRectOfRow feeds both from a model index for the editor and for double clicks. paint
 * lets the style draw an empty cell first, then puts icon and text on top. A font set here
 * replaces the view's in painting, measuring and editing alike.
 */
#include "VLImageAndTextCell.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <cmath>

namespace {

// The text sits this far in from the sides of its rectangle, as the view's own text does.
int textMargin(const QWidget *widget)
{
    const QStyle *style = widget ? widget->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

// A 16-point line for centred text.
constexpr double CentredTextLineHeight = 16.0;

} // namespace

VLImageAndTextCell::VLImageAndTextCell(QObject *parent) : QStyledItemDelegate(parent) {}

QRectF VLImageAndTextCell::imageRectForBounds(const QRectF &bounds, bool hasImage, double imageWidth) const
{
    if (!hasImage)
        return {};
    // The border is taken off above and below: a row 20 high with a vertical border of 2 leaves an
    // image 16 high. A square image takes this height as its width too, whatever the icon's
    // proportions.
    const double height = bounds.height() - 2 * m_verticalBorder;
    const double width = m_showImageSquare ? height : imageWidth;
    const double x = m_imageAlignment == ImageAlignRight ? std::floor(bounds.right() - (width + m_horizontalBorder))
                                                         : std::floor(bounds.x() + m_horizontalBorder);
    const double y = bounds.y() + bounds.height() / 2 - std::floor(height / 2);
    return {x, y, width, height};
}

QRectF VLImageAndTextCell::titleRectForBounds(const QRectF &bounds, bool hasImage, double imageWidth) const
{
    QRectF title = bounds;
    if (hasImage) {
        const QRectF image = imageRectForBounds(bounds, true, imageWidth);
        title.setWidth(bounds.width() - image.width());
        // With the image on the right the text ends where the image begins: in a width of 200,
        // with an image 16 wide and a border of 3, the image starts at 181 and the text is 181
        // wide.
        if (m_imageAlignment == ImageAlignLeft)
            title.moveLeft(image.x() + image.width());
        else
            title.setWidth(title.width() - m_horizontalBorder);
    }
    if (m_verticallyCentreText) {
        title.moveTop(title.y() + std::ceil((bounds.height() - CentredTextLineHeight) / 2));
        title.setHeight(CentredTextLineHeight);
    }
    return title;
}

QIcon VLImageAndTextCell::decorationOf(const QModelIndex &index)
{
    const QVariant decoration = index.data(Qt::DecorationRole);
    // A decoration of another type, such as a colour, yields a null icon and so counts as no
    // image.
    switch (decoration.typeId()) {
    case QMetaType::QIcon:
        return decoration.value<QIcon>();
    case QMetaType::QPixmap:
        return QIcon(decoration.value<QPixmap>());
    case QMetaType::QImage:
        return QIcon(QPixmap::fromImage(decoration.value<QImage>()));
    default:
        return {};
    }
}

// A width of 4096 leaves the height as the limit: a pixmap of 64 by 32 asked for at height 16
// gives 32. The height is held to at least 1, because the borders can use up a low row.
double VLImageAndTextCell::imageWidthFor(const QIcon &icon, double height)
{
    // The widest the image gets at that height, its proportions kept.
    return icon.actualSize(QSize(4096, std::max(1, int(height)))).width();
}

// Repeats the measuring that paint does, so the two must change together, or the editor and the
// double-click area drift away from the drawn text. The side margin that paint adds is not part of
// this rectangle.
QRectF VLImageAndTextCell::titleRectOfRow(const QRectF &bounds, const QModelIndex &index) const
{
    const QIcon icon = decorationOf(index);
    const bool hasImage = !icon.isNull();
    const double imageWidth = hasImage ? imageWidthFor(icon, bounds.height() - 2 * m_verticalBorder) : 0;
    return titleRectForBounds(bounds, hasImage, imageWidth);
}

QFont VLImageAndTextCell::fontFor(const QStyleOptionViewItem &option) const
{
    return m_font.value_or(option.font);
}

void VLImageAndTextCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    // Fills in the display text as the base delegate formats it; it is kept aside before the
    // option is emptied for the style.
    initStyleOption(&background, index);
    const QString text = background.text;
    const QWidget *widget = background.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();

    // The view's own background and selection, without its text or icon.
    background.text.clear();
    background.icon = QIcon();
    // Without these flags the style draws neither text nor icon, which would otherwise appear a
    // second time beneath those painted below.
    background.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const QRectF bounds = option.rect;
    const QIcon icon = decorationOf(index);
    const bool hasImage = !icon.isNull();
    const double imageWidth = hasImage ? imageWidthFor(icon, bounds.height() - 2 * m_verticalBorder) : 0;

    // The view goes on to paint other cells with this painter, so font, pen and render hint are
    // put back at the end.
    painter->save();
    if (hasImage) {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        icon.paint(painter, imageRectForBounds(bounds, true, imageWidth).toAlignedRect(), Qt::AlignCenter,
                   m_imageEnabled ? QIcon::Normal : QIcon::Disabled);
    }

    const QFont font = fontFor(option);
    painter->setFont(font);
    const bool selected = option.state & QStyle::State_Selected;
    // Disabled wins over active; an enabled cell in a window without focus takes the inactive
    // colours, so its text suits the selection the style has drawn.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active)  ? QPalette::Active
                                                                                : QPalette::Inactive;
    painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const int margin = textMargin(widget);
    // The margin comes off both sides before the text is elided, so the shortened text fits the
    // width it is drawn in.
    const QRectF title = titleRectForBounds(bounds, hasImage, imageWidth).adjusted(margin, 0, -margin, 0);
    if (m_wraps) {
        painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
    } else {
        const QString shown = QFontMetricsF(font).elidedText(text, m_elideMode, title.width());
        painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    painter->restore();
}

// The style measures the text without its icon, in the font that paint uses, and room for the
// image is added afterwards. A size the model offers under Qt::SizeHintRole is not consulted.
QSize VLImageAndTextCell::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem textOnly = option;
    initStyleOption(&textOnly, index);
    textOnly.font = fontFor(option);
    textOnly.fontMetrics = QFontMetrics(textOnly.font);
    // Icon and decoration size are both cleared so that the style reserves no space for an image,
    // which would then be counted twice.
    textOnly.icon = QIcon();
    textOnly.decorationSize = QSize();
    textOnly.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget *widget = textOnly.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &textOnly, QSize(), widget);

    double extra = m_horizontalBorder;
    // The image is reckoned as a square of the row's height less its borders: a height of 20, a
    // vertical border of 2 and a horizontal one of 3 widen the cell by 19.
    if (!decorationOf(index).isNull())
        extra += size.height() - 2 * m_verticalBorder;
    size.setWidth(size.width() + int(std::ceil(extra)));
    return size;
}

QWidget *VLImageAndTextCell::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    // Without an editor the view does not begin editing, whatever the model's flags allow.
    if (!m_editable)
        return nullptr;
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The editor gets the painted font, so the text keeps its look when editing begins.
    if (editor)
        editor->setFont(fontFor(option));
    return editor;
}

void VLImageAndTextCell::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    // Editing covers the text alone, never the image.
    editor->setGeometry(titleRectOfRow(option.rect, index).toAlignedRect());
}

bool VLImageAndTextCell::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // True marks the event as used up, so a double click on the image opens no editor. The type is
    // tested first because the cast holds for mouse events alone.
    if (event->type() == QEvent::MouseButtonDblClick &&
        !titleRectOfRow(option.rect, index).contains(static_cast<QMouseEvent *>(event)->position()))
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
