/*
 * Draws one row of the portrait list and handles the mouse over its mark. Painting runs in a fixed
 * order: background, mark, thumbnail, then the text in whatever width is left. Laid-out lines and
 * thumbnails live in two helpers that outlast a single paint, so repainting an unchanged row is
 * mostly lookups. Painting, clicks and tooltips take the mark's place from one function and
 * therefore agree on it. The row's height hangs on the same preview setting that painting reads.
 */
#include "VLPortraitItemCellDelegate.h"

#include "VLItemCellPainting.h"
#include "VLPortraitItemThumbnails.h"
#include "VLPortraitItemsArrayController.h"
#include "VLPortraitRowTexts.h"

#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"

#include <QAbstractItemView>
#include <QPainter>

namespace {

constexpr int PortraitCellMargin = 6;
constexpr int PortraitMarkSize = 16;
constexpr int PortraitLineGap = 2;

// The feed's setting; warnings show whatever it says.
bool portraitShowsStatus(const VLFeedItem &item)
{
    // An item without a feed has no setting to ask and counts as showing its status.
    const std::shared_ptr<VLFeed> feed = item.feed();
    return !feed || feed->feedAttributes()->showItemPublicationStatus();
}

} // namespace

// The thumbnails object becomes a QObject child of the view, which deletes it; the delegate holds
// a plain pointer and must not delete it. The row texts belong to the delegate itself.
VLPortraitItemCellDelegate::VLPortraitItemCellDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view), m_thumbnails(new VLPortraitItemThumbnails(view)),
      m_rowTexts(std::make_unique<VLPortraitRowTexts>())
{
}

// Defined here because the header only forward-declares VLPortraitRowTexts, and unique_ptr needs
// the complete type to delete it.
VLPortraitItemCellDelegate::~VLPortraitItemCellDelegate() = default;

QRect VLPortraitItemCellDelegate::markRect(const QRect &cellRect)
{
    return QRect(cellRect.left() + PortraitCellMargin, cellRect.top() + PortraitCellMargin, PortraitMarkSize,
                 PortraitMarkSize);
}

QRect VLPortraitItemCellDelegate::thumbnailRect(const QRect &cellRect)
{
    // QRect::right() is the last column inside the rectangle, hence the + 1. In a cell 300 wide
    // starting at 0, right() is 299 and the box starts at 299 - 6 - 48 + 1 = 246; it covers 246 to
    // 293 and leaves the 6 pixel margin.
    const int size = VLPortraitItemThumbnails::ThumbnailSize;
    return QRect(cellRect.right() - PortraitCellMargin - size + 1, cellRect.top() + PortraitCellMargin, size,
                 size);
}

void VLPortraitItemCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    // Drawn before the item is looked up, so that a row without one still gets its background.
    VLItemCellPainting::drawBackground(painter, option, index);
    VLFeedItem *item = VLItemCellPainting::itemAt(index);
    if (!item)
        return;
    const std::shared_ptr<VLFeed> feed = item->feed();
    const bool showPreview = feed && feed->feedAttributes()->showItemPreviewInList();
    // Thumbnails depend on previews: with previews off none is looked up or requested, whatever
    // the thumbnail setting says.
    const bool showThumbnail = showPreview && feed->feedAttributes()->showItemThumbnails();
    const bool showStatus = portraitShowsStatus(*item);
    const bool emphasised = VLItemCellPainting::isEmphasised(option);
    const QColor label = VLItemCellPainting::textColor(option, QPalette::Text);
    const QColor accent = VLItemCellPainting::textColor(option, QPalette::Highlight);
    QColor secondary = VLItemCellPainting::textColor(option, QPalette::PlaceholderText);
    if (emphasised)
        secondary.setAlphaF(0.7);

    painter->save();
    const QRect cell = option.rect;
    const QRect mark = markRect(cell);
    VLItemCellPainting::drawIndicator(
        painter, VLItemCellPainting::indicatorForItem(*item, showStatus, emphasised), mark, label);

    // Must come before linesFor, which measures with the fonts set here and would otherwise cut
    // the text for the previous ones.
    const VLPortraitRowTexts::Fonts &fonts = m_rowTexts->fontsFor(option.font);
    const int left = mark.right() + 1 + PortraitCellMargin;
    // In a cell 300 wide starting at 0 the mark ends at 21, so the text starts at 28 and is 299 -
    // 6 - 28 + 1 = 266 wide.
    int width = cell.right() - PortraitCellMargin - left + 1;
    if (showThumbnail) {
        const QImage thumbnail = m_thumbnails->thumbnailForRow(index, *item);
        // Until the picture is there the text keeps the full width. Its arrival repaints the row,
        // and the narrower width then makes linesFor lay the text out again.
        if (!thumbnail.isNull()) {
            const QRect box = thumbnailRect(cell);
            // Fits the picture into the box without distorting it: one of 96 × 48 is drawn at 48 ×
            // 24.
            const QSize shown = thumbnail.size().scaled(box.size(), Qt::KeepAspectRatio);
            painter->drawImage(QRect(box.center() - QPoint(shown.width() / 2, shown.height() / 2), shown),
                               thumbnail);
            // Takes off the box and not the drawn size, so the text edge is the same for pictures
            // of any shape: 266 becomes 212.
            width -= box.width() + PortraitCellMargin;
        }
    }
    int top = cell.top() + PortraitCellMargin - 1;
    // The preview gets what is left below title and date. With a cell of 81 at 0 and line heights
    // of 16 and 14, it starts at 5 + 16 + 2 + 14 + 2 = 39 and has 80 - 39 + 1 = 42 pixels.
    const int previewTop = top + fonts.titleHeight + PortraitLineGap + fonts.dateHeight + PortraitLineGap;
    const VLPortraitRowTexts::Lines &lines =
        m_rowTexts->linesFor(*item, width, cell.bottom() - previewTop + 1, showPreview);
    VLItemCellPainting::drawShownLine(painter, QRect(left, top, width, fonts.titleHeight), lines.title,
                                      fonts.title, label);
    top += fonts.titleHeight + PortraitLineGap;
    VLItemCellPainting::drawShownLine(painter, QRect(left, top, width, fonts.dateHeight), lines.date,
                                      fonts.date, accent);
    if (showPreview)
        VLItemCellPainting::drawShownLines(painter,
                                           QRect(left, previewTop, width, cell.bottom() - previewTop + 1),
                                           lines.preview, fonts.preview, secondary);
    painter->restore();
}

QSize VLPortraitItemCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The height follows the feed's setting, never the text.
    const VLFeedItem *item = VLItemCellPainting::itemAt(index);
    const std::shared_ptr<VLFeed> feed = item ? item->feed() : nullptr;
    // An index without an item, or an item without a feed, gets the plain height.
    const bool showPreview = feed && feed->feedAttributes()->showItemPreviewInList();
    return QSize(option.rect.width(), showPreview ? VLPortraitItemsArrayController::PreviewRowHeight
                                                  : VLPortraitItemsArrayController::PlainRowHeight);
}

bool VLPortraitItemCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                             const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The mark is tried first; a click it does not use goes on to the base class.
    if (VLItemCellPainting::showItemErrorOnClick(event, option, index, markRect(option.rect)))
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool VLPortraitItemCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                           const QStyleOptionViewItem &option, const QModelIndex &index)
{
    VLFeedItem *item = VLItemCellPainting::itemAt(index);
    // The indicator is worked out with the same arguments as in paint, so the tooltip speaks of
    // the mark that is drawn.
    if (item && VLItemCellPainting::showIndicatorToolTip(
                    event, view, markRect(option.rect),
                    VLItemCellPainting::indicatorForItem(*item, portraitShowsStatus(*item),
                                                         VLItemCellPainting::isEmphasised(option))))
        return true;
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
