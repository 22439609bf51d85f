/*
 * Paints one sidebar row into an in-memory image, first unselected and then selected, and counts
 * exact-colour pixels to learn which text colour its two images were drawn in. The row comes from
 * a plain item model carrying the icon name and the kind, so no library or controller takes part.
 */
#include "librarywindow/VLSidebarCellDelegate.h"
#include "librarywindow/VLSidebarModel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// How many pixels of the rectangle have exactly the colour.
int pixelsOfColour(const QImage &image, const QRect &rect, const QColor &colour)
{
    int count = 0;
    // QRect::bottom() and right() name the last pixel inside, hence <=: the icon's 16 rows
    // starting at 4 run from 4 to 19.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(VLSidebarCellDelegateTest, TemplateImagesTakeTheTextColourOrTheHighlightedTextColourWhenSelected)
{
    // An error row: the feed icon on the left, the warning image on the right.
    QStandardItemModel model;
    auto *row = new QStandardItem(QStringLiteral("Morning"));
    row->setData(QStringLiteral("SidebarFeedMediumTemplate"), VLSidebarModel::IconNameRole);
    row->setData(QStringLiteral("ErrorCell"), VLSidebarModel::KindRole);
    model.appendRow(row);
    const QModelIndex index = model.index(0, 0);

    // Text, highlighted text, highlight and base all differ, so an exact match tells which palette
    // entry was used.
    const QColor text(200, 30, 30);
    const QColor highlightedText(30, 30, 200);
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::HighlightedText, highlightedText);
    palette.setColor(QPalette::Highlight, QColor(30, 160, 30));
    palette.setColor(QPalette::Base, Qt::white);

    VLSidebarCellDelegate delegate;
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "not selected");
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 240, 24);
        option.palette = palette;
        option.state = QStyle::State_Enabled | QStyle::State_Active;
        if (selected)
            option.state |= QStyle::State_Selected;
        option.font = QApplication::font();
        option.fontMetrics = QFontMetrics(option.font);
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, which could be counted by chance.
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, option, index);
        painter.end();

        // The 16 pixel icon is centred in the 24 pixel row: (24 - 16) / 2 = 4.
        const QRect icon(4, 4, 16, 16);
        const QRect warning = VLSidebarCellDelegate::accessoryRect(option.rect, index, option.font);
        const QColor expected = selected ? highlightedText : text;
        const QColor other = selected ? text : highlightedText;
        for (const QRect &area : {icon, warning}) {
            // Blended edge pixels match neither colour exactly, so a modest minimum is asked of
            // the expected colour and none at all of the other.
            EXPECT_GT(pixelsOfColour(image, area, expected), 10);
            EXPECT_EQ(pixelsOfColour(image, area, other), 0);
        }
    }
}
