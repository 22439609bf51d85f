/*
 * Lays out the portrait rows' texts and remembers the result by item. The caller first passes the
 * list's font to fontsFor, then asks linesFor for each row; the second relies on the fonts the
 * first has set. A remembered row is used only while everything it was made from is unchanged.
 */
#include "VLPortraitRowTexts.h"

#include "VLItemCellPainting.h"
#include "VLItemCellText.h"

#include "model/VLFeedItem.h"
#include "platform/VLRelativeDateFormatter.h"

#include <QFontMetrics>

namespace {

// Items come and go with their feeds: past this many rows the memory starts afresh.
constexpr qsizetype MaximumRememberedRows = 50000;

// Compares addresses, not characters, so the cost does not grow with the text. The kept copy holds
// on to its characters, so their address is not reused meanwhile. Equal text stored elsewhere
// counts as different, which costs only a new layout.
bool sharesText(const QString &kept, const QString &current)
{
    return kept.constData() == current.constData() && kept.size() == current.size();
}

} // namespace

const VLPortraitRowTexts::Fonts &VLPortraitRowTexts::fontsFor(const QFont &font)
{
    if (m_hasFonts && font == m_font)
        return m_fonts;
    m_font = font;
    m_hasFonts = true;
    // The kept lines were cut and wrapped for the old fonts.
    m_rows.clear();
    m_fonts.preview = font;
    m_fonts.title = font;
    m_fonts.title.setBold(true);
    m_fonts.date = font;
    // A font sized in pixels reports -1 here and keeps its size for the date; a 10 point font
    // gives a 9 point date.
    if (font.pointSizeF() > 0)
        m_fonts.date.setPointSizeF(font.pointSizeF() * 0.9);
    m_fonts.titleHeight = QFontMetrics(m_fonts.title).lineSpacing();
    m_fonts.dateHeight = QFontMetrics(m_fonts.date).lineSpacing();
    return m_fonts;
}

// The returned reference points into the hash: use it before the next call to linesFor or
// fontsFor, either of which may move or drop the entry.
const VLPortraitRowTexts::Lines &VLPortraitRowTexts::linesFor(const VLFeedItem &item, int width,
                                                              int previewHeight, bool showPreview)
{
    const VLRelativeDateFormatter &formatter = VLItemCellText::sharedDateFormatter();
    const QString title = item.title();
    const QDateTime date = item.pubDate();
    const QString preview = showPreview ? item.plainDescriptionText() : QString();
    // Relative dates ("Today") read differently on another day.
    const QDate today = date.isValid() ? formatter.now().toTimeZone(formatter.timeZone()).date() : QDate();
    // The item's address is only the key and is not dereferenced later. Should a new item take
    // over an old address, the comparison below decides whether the lines still fit.
    auto found = m_rows.find(&item);
    if (found != m_rows.end() && sharesText(found->title, title) && found->date == date &&
        sharesText(found->preview, preview) && found->today == today && found->width == width &&
        found->previewHeight == previewHeight && found->showPreview == showPreview)
        return found->lines;
    if (m_rows.size() >= MaximumRememberedRows)
        m_rows.clear();
    ++m_madeCount;
    Row row{title, date, preview, today, width, previewHeight, showPreview, {}};
    row.lines.title = VLItemCellPainting::elidedLine(title, m_fonts.title, width);
    row.lines.date = VLItemCellPainting::elidedLine(
        VLItemCellText::portraitDateText(date, showPreview, formatter), m_fonts.date, width);
    if (showPreview)
        row.lines.preview =
            VLItemCellPainting::wrappedLines(preview, m_fonts.preview, QSize(width, previewHeight));
    // Replaces the item's earlier entry, so one layout is kept per item.
    return m_rows.insert(&item, std::move(row))->lines;
}
