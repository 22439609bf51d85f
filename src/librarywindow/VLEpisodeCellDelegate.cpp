/*
 * Paints an episode row as a status mark with a title line, a date line and a wrapped preview
 * beside it, and answers clicks and tool tips on the mark. Rows without an item are painted by the
 * header delegate. paint() works downwards, moving one running top position past each line, and
 * the preview takes the height that remains. markRect() is the shared geometry: painting, clicking
 * and hovering all use it, so the active area matches the drawn mark.
 */
#include "VLEpisodeCellDelegate.h"

#include "VLItemCellPainting.h"
#include "VLItemCellText.h"

#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItem.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int EpisodeCellMargin = 8;
constexpr int EpisodeMarkSize = 16;
constexpr int EpisodeLineGap = 3;
constexpr int EpisodeBadgePadding = 5;

// Draws the text in a rounded outline at the left end of the line. The badge takes its width from
// the text, not from lineRect: a text 40 wide gives a badge of 50. The painter's changed pen and
// render hint are undone by the restore() in paint().
void drawEpisodeBadge(QPainter *painter, const QRect &lineRect, const QString &text, const QFont &font,
                      const QColor &color)
{
    QFont small = font;
    // A font sized in pixels reports a point size of -1; it keeps its full size, as scaling that
    // value would be invalid.
    if (font.pointSizeF() > 0)
        small.setPointSizeF(font.pointSizeF() * 0.8);
    const QFontMetrics metrics(small);
    const int width = metrics.horizontalAdvance(text) + 2 * EpisodeBadgePadding;
    const int height = metrics.height() + 2;
    const QRect badge(lineRect.left(), lineRect.top() + (lineRect.height() - height) / 2, width, height);
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath outline;
    // The half-pixel inset puts the one-pixel outline on pixel centres; otherwise antialiasing
    // would blur it over two pixels.
    outline.addRoundedRect(QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter->setPen(color);
    painter->drawPath(outline);
    VLItemCellPainting::drawLine(painter, badge, text, small, color, Qt::AlignCenter);
}

} // namespace

QRect VLEpisodeCellDelegate::markRect(const QRect &cellRect)
{
    // A cell at 0, 0 gives a mark covering 8 to 23 in both directions.
    return QRect(cellRect.left() + EpisodeCellMargin, cellRect.top() + EpisodeCellMargin, EpisodeMarkSize,
                 EpisodeMarkSize);
}

void VLEpisodeCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    VLFeedItem *item = VLItemCellPainting::itemAt(index);
    if (!item) {
        m_headerDelegate.paint(painter, option, index);
        return;
    }
    VLItemCellPainting::drawBackground(painter, option, index);
    const bool emphasised = VLItemCellPainting::isEmphasised(option);
    const QColor label = VLItemCellPainting::textColor(option, QPalette::Text);
    const QColor accent = VLItemCellPainting::textColor(option, QPalette::Highlight);
    QColor secondary = VLItemCellPainting::textColor(option, QPalette::PlaceholderText);
    if (emphasised)
        secondary.setAlphaF(0.7);

    painter->save();
    const QRect cell = option.rect;
    const QRect mark = markRect(cell);
    VLItemCellPainting::drawIndicator(painter, VLItemCellPainting::indicatorForItem(*item, true, emphasised),
                                      mark, label);

    QFont titleFont = option.font;
    titleFont.setBold(true);
    // QRect::right() is the last pixel inside, hence the added ones here and in the width. In a
    // cell from 0 to 299 the mark ends at 23, the text starts at 32 and is 260 wide, so it ends at
    // 291 and leaves the margin of 8.
    const int left = mark.right() + 1 + EpisodeCellMargin;
    const int width = cell.right() - EpisodeCellMargin - left + 1;
    int top = cell.top() + EpisodeCellMargin - 1;
    const QFontMetrics titleMetrics(titleFont);
    const QString title = VLItemCellText::episodeTitleLine(*item);
    const QString badge = VLItemCellText::episodeTypeBadge(item->iTunesAttributes()->episodeType());
    int titleWidth = width;
    // A title with a badge gets at most three quarters of the width, 195 of 260, so that a long
    // one leaves room. A short title takes just its own width and the badge follows it closely.
    if (!badge.isEmpty())
        titleWidth = std::min(width * 3 / 4, titleMetrics.horizontalAdvance(title));
    const QRect titleRect(left, top, titleWidth, titleMetrics.lineSpacing());
    VLItemCellPainting::drawLine(painter, titleRect, title, titleFont, label);
    if (!badge.isEmpty())
        drawEpisodeBadge(painter, titleRect.translated(titleRect.width() + EpisodeBadgePadding, 0), badge,
                         option.font, secondary);
    top += titleMetrics.lineSpacing() + EpisodeLineGap;

    const int lineHeight = QFontMetrics(option.font).lineSpacing();
    // The accent comes from the Highlight role, which Qt uses for selected backgrounds, so an
    // emphasised row writes the date in the label colour.
    VLItemCellPainting::drawLine(
        painter, QRect(left, top, width, lineHeight),
        VLItemCellText::episodeDateText(item->pubDate(), VLItemCellText::sharedDateFormatter()), option.font,
        emphasised ? label : accent);
    top += lineHeight + EpisodeLineGap;
    // The height runs to the bottom margin: with the cell's last pixel at 99 and top at 50 it is
    // 42, which ends at 91.
    VLItemCellPainting::drawWrapped(painter,
                                    QRect(left, top, width, cell.bottom() - EpisodeCellMargin - top + 1),
                                    VLItemCellText::episodePreviewText(*item), option.font, secondary);
    painter->restore();
}

bool VLEpisodeCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                        const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // True tells the view that the click on the mark was handled; other events get the standard
    // treatment.
    if (VLItemCellPainting::showItemErrorOnClick(event, option, index, markRect(option.rect)))
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool VLEpisodeCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                      const QStyleOptionViewItem &option, const QModelIndex &index)
{
    VLFeedItem *item = VLItemCellPainting::itemAt(index);
    // Header rows have no item and must not be dereferenced. The indicator is worked out with the
    // same arguments as in paint(), so the tip describes the mark on screen.
    if (item &&
        VLItemCellPainting::showIndicatorToolTip(
            event, view, markRect(option.rect),
            VLItemCellPainting::indicatorForItem(*item, true, VLItemCellPainting::isEmphasised(option))))
        return true;
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
