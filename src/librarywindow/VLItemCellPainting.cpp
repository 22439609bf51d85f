/*
 * Draws the parts of an item row and answers clicks and tooltips on its mark. Text goes through
 * two stages: elidedLine or wrappedLines work out what fits, and drawShownLine or drawShownLines
 * put that on the painter, so a caller may keep the first result and draw it again. drawLine and
 * drawWrapped do both at once. Marks are rendered once and then taken from the application's
 * pixmap cache. The event functions return true only when they showed something, which leaves
 * other events to the caller.
 */
#include "VLItemCellPainting.h"

#include "VLItemsListModel.h"

#include "controls/VLErrorMessagePopupPanel.h"
#include "controls/VLTemplateImage.h"
#include "model/VLFeed.h"
#include "model/VLFeedItem.h"
#include "model/VLFeedItemAttributes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>
#include <QToolTip>

namespace VLItemCellPainting {

// The model hands the item over as a bare void pointer, so the role must hold exactly a VLFeedItem
// pointer. An index without a value gives null, which callers must check. The pointer confers no
// ownership.
VLFeedItem *itemAt(const QModelIndex &index)
{
    return static_cast<VLFeedItem *>(index.data(VLItemsListModel::ItemRole).value<void *>());
}

bool isEmphasised(const QStyleOptionViewItem &option)
{
    // The styles draw the highlight in inactive windows too, only in another shade: the texts follow it.
    return option.state & QStyle::State_Selected;
}

QColor textColor(const QStyleOptionViewItem &option, QPalette::ColorRole role)
{
    // Disabled is tested first, so a disabled row in an active window still takes the disabled
    // colours.
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    return option.palette.color(group, isEmphasised(option) ? QPalette::HighlightedText : role);
}

void drawBackground(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Works on a copy, so the caller's option keeps its text and icon. The widget's own style is
    // preferred to the application's because a view can have a style set on it alone.
    QStyleOptionViewItem background = option;
    background.index = index;
    background.text.clear();
    background.icon = QIcon();
    background.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);
}

QString elidedLine(const QString &text, const QFont &font, int width)
{
    // An empty result means there is nothing to draw, and drawShownLine skips it. A column
    // squeezed to no width ends here too.
    return text.isEmpty() || width <= 0 ? QString()
                                        : QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

void drawShownLine(QPainter *painter, const QRect &rect, const QString &shown, const QFont &font,
                   const QColor &color, Qt::Alignment alignment)
{
    if (shown.isEmpty())
        return;
    // The font and pen stay set on the painter afterwards; a caller that needs its former ones
    // must save and restore them.
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(rect, int(alignment) | Qt::TextSingleLine, shown);
}

void drawLine(QPainter *painter, const QRect &rect, const QString &text, const QFont &font,
              const QColor &color, Qt::Alignment alignment)
{
    drawShownLine(painter, rect, elidedLine(text, font, rect.width()), font, color, alignment);
}

QStringList wrappedLines(const QString &text, const QFont &font, const QSize &size)
{
    if (text.isEmpty() || size.width() <= 0)
        return {};
    const QFontMetrics metrics(font);
    // Counts whole lines, but at least one: a height of 40 with a line spacing of 16 gives 2, and
    // a height of 10 still gives 1.
    const int lines = std::max(1, size.height() / metrics.lineSpacing());
    // Descriptions run to thousands of characters of which two lines show: lay out only what can fit.
    const qsizetype fitting =
        qsizetype(lines) * (size.width() / std::max(1, metrics.averageCharWidth()) + 1) * 2;
    // With 2 lines, a width of 200 and an average character of 8, the cut falls at 2 * (25 + 1) *
    // 2 = 104 characters. The doubling leaves room for text whose letters are narrower than
    // average.
    const QString shown = text.left(fitting);
    QTextLayout layout(shown, font);
    QTextOption textOption;
    // Breaks inside a word when the word alone is wider than the line, as a long web address can
    // be.
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(textOption);
    QStringList result;
    layout.beginLayout();
    for (int line = 0; line < lines; ++line) {
        // Lines can be created only between beginLayout and endLayout. An invalid one means the
        // text has run out, so the result may hold fewer lines than fit.
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid())
            break;
        // The width has to be set before textStart and textLength are used, because it decides
        // where this line ends and the next begins.
        textLine.setLineWidth(size.width());
        // The last line takes the rest of the text, elided.
        const QString part = line == lines - 1 ? shown.mid(textLine.textStart())
                                               : shown.mid(textLine.textStart(), textLine.textLength());
        // Trimming drops the space at which the line was wrapped. With a single line, the first is
        // also the last and takes the whole cut text.
        result.append(metrics.elidedText(part.trimmed(), Qt::ElideRight, size.width()));
    }
    layout.endLayout();
    return result;
}

void drawShownLines(QPainter *painter, const QRect &rect, const QStringList &lines, const QFont &font,
                    const QColor &color)
{
    // The spacing must come from the same font that wrappedLines measured with, or the lines will
    // not fill the rectangle as counted there.
    const int lineSpacing = QFontMetrics(font).lineSpacing();
    for (qsizetype line = 0; line < lines.size(); ++line)
        drawShownLine(painter,
                      QRect(rect.left(), rect.top() + int(line) * lineSpacing, rect.width(), lineSpacing),
                      lines.at(line), font, color, Qt::AlignLeft | Qt::AlignTop);
}

void drawWrapped(QPainter *painter, const QRect &rect, const QString &text, const QFont &font,
                 const QColor &color)
{
    drawShownLines(painter, rect, wrappedLines(text, font, rect.size()), font, color);
}

void drawIndicator(QPainter *painter, const VLItemStatusIndicator &indicator, const QRect &rect,
                   const QColor &color)
{
    if (!indicator.shown)
        return;
    // Centres the image at its default size without scaling: a mark 12 wide in a rectangle 20 wide
    // starts 4 from the left. A mark larger than the rectangle extends past it on both sides.
    const QSizeF size = VLTemplateImage::defaultSize(indicator.imageName);
    const QRect target(QPoint(rect.left() + (rect.width() - int(size.width())) / 2,
                              rect.top() + (rect.height() - int(size.height())) / 2),
                       size.toSize());
    const qreal ratio = painter->device()->devicePixelRatioF();
    // Thousands of rows show the same few marks: each is rendered once per colour and pixel ratio.
    const QString key = QStringLiteral("VLItemMark/%1/%2/%3")
                            .arg(indicator.imageName)
                            .arg(indicator.asTemplate ? color.rgba() : 0u)
                            .arg(ratio);
    QPixmap image;
    // The colour is part of the key only for template images. Others use 0 there, so one pixmap
    // serves selected and unselected rows alike.
    if (!QPixmapCache::find(key, &image)) {
        image = indicator.asTemplate ? VLTemplateImage::pixmap(indicator.imageName, size, color, ratio)
                                     : VLTemplateImage::pixmap(indicator.imageName, size, ratio);
        QPixmapCache::insert(key, image);
    }
    if (!image.isNull())
        painter->drawPixmap(target, image);
}

VLValidationErrors validationErrorsOfItem(const VLFeedItem &item)
{
    // The feed keeps them, by item number, as its validation numbered them.
    const std::shared_ptr<VLFeed> feed = item.feed();
    // An item without a feed, or with a number the feed has no entry for, gives an empty set of
    // errors.
    return feed ? feed->itemErrors().value(item.itemNumber()) : VLValidationErrors();
}

VLItemStatusIndicator indicatorForItem(VLFeedItem &item, bool showStatus, bool emphasised)
{
    // Hiding the status passes 0 in its place but leaves the validation errors in, so a warning
    // can still appear.
    const quint64 status = showStatus ? item.itemAttributes()->itemStatus() : 0;
    return VLItemStatusIndicator::forItem(status, item.hasValidationErrors(), emphasised);
}

bool showItemErrorOnClick(const QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index,
                          const QRect &markRect)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    // The cast relies on the type check above; do not move it ahead of that check.
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    VLFeedItem *item = itemAt(index);
    // The mark's rectangle must be in the viewport's coordinates, as the mouse position is. The
    // popup below is given the same rectangle together with the viewport.
    if (mouse->button() != Qt::LeftButton || !item || !item->hasValidationErrors() ||
        !markRect.contains(mouse->position().toPoint()))
        return false;
    const VLError error = VLItemStatusIndicator::errorForItemErrors(validationErrorsOfItem(*item));
    // The popup needs a view to attach to. If the option names no widget, or one that is not an
    // item view, the click counts as unhandled.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    if (error.isNull() || !view)
        return false;
    VLErrorMessagePopupPanel::sharedPanel().showPanelToPopupFromRect(markRect, view->viewport(), error);
    return true;
}

bool showIndicatorToolTip(QHelpEvent *event, QAbstractItemView *view, const QRect &markRect,
                          const VLItemStatusIndicator &indicator)
{
    if (event->type() != QEvent::ToolTip || !indicator.shown || !markRect.contains(event->pos()))
        return false;
    // The hit test uses the position within the widget, while QToolTip expects the position on the
    // screen.
    QToolTip::showText(event->globalPos(), indicator.toolTip, view);
    return true;
}

} // namespace VLItemCellPainting
