/*
 * Checks how two item delegates lay out and paint their cells, without putting a window on screen.
 * For colours, paintedCell() draws a single cell into a transparent image and the tests read
 * pixels back; for geometry, they call the delegates' rectangle functions directly. The view
 * supplies only the palette and other style settings, and the model supplies the index to paint.
 */
#include "VLTestSupport.h"

#include "editors/VLTemplateCollectionItemView.h"
#include "editors/VLTemplatePrefsTableCell.h"

#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// The cell painted alone on a transparent picture of its own size.
QImage paintedCell(const QStyledItemDelegate &cell, QListView &view, const QModelIndex &index, const QSize &size,
                   bool selected)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Starting fully transparent means that a pixel with alpha 0 was left untouched by the cell.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    // initFrom() also fills in the view's own rectangle and state, so both have to be replaced
    // after this call and not before.
    option.initFrom(&view);
    option.rect = QRect(QPoint(0, 0), size);
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    if (selected)
        option.state |= QStyle::State_Selected;
    cell.paint(&painter, option, index);
    painter.end();
    return image;
}

TEST(VLTemplateCollectionItemViewTests, OnlyTheSelectedItemHasARoundedPlateInsetByFive)
{
    QListView view;
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Podcast")));
    view.setModel(&model);
    VLTemplateCollectionItemView cell;
    const QModelIndex index = model.index(0, 0);
    const QSize size(120, 134);

    // Five is taken off each side: 120 - 10 = 110 wide and 134 - 10 = 124 high, starting at (5,
    // 5).
    EXPECT_EQ(VLTemplateCollectionItemView::selectionRect(QRectF(QPointF(0, 0), size)), QRectF(5, 5, 110, 124));
    QStyleOptionViewItem option;
    option.initFrom(&view);
    const QSize hint = cell.sizeHint(option, index);
    EXPECT_GE(hint.width(), 120);
    EXPECT_GE(hint.height(), 134);

    const QColor highlight = view.palette().color(QPalette::Highlight);
    const QImage selected = paintedCell(cell, view, index, size, true);
    // The plate begins at y = 5, so y = 8 is just inside its top edge, where the plain highlight
    // colour is expected.
    EXPECT_EQ(selected.pixelColor(60, 8), highlight) << "inside the plate";
    EXPECT_EQ(selected.pixelColor(2, 60).alpha(), 0) << "outside the inset";
    // This is the first pixel of the plate's rectangle. A square corner would cover it fully, a
    // rounded one leaves it at least partly transparent.
    EXPECT_LT(selected.pixelColor(5, 5).alpha(), 255) << "the corner is rounded";
    const QImage unselected = paintedCell(cell, view, index, size, false);
    EXPECT_EQ(unselected.pixelColor(60, 8).alpha(), 0) << "nothing behind an unselected item";
}

TEST(VLTemplatePrefsTableCellTests, IconTitleAndDescriptionRectangles)
{
    struct Row
    {
        QRectF bounds;
        QRectF image;
        QRectF title;
        QRectF description;
    };
    // In the first row the icon sits at x = 3 and y = (40 - 32) / 2 = 4. Text starts at 3 + 32 + 3
    // = 38 and is 200 - 38 - 3 = 159 wide, with the description at the bottom, 40 - 16 = 24. The
    // second row has an offset and an odd height, so the icon lands on a half pixel: 50 + (37 -
    // 32) / 2 = 52.5.
    const QList<Row> rows = {
        {{0, 0, 200, 40}, {3, 4, 32, 32}, {38, 0, 159, 16}, {38, 24, 159, 16}},
        {{10, 50, 300, 37}, {13, 52.5, 32, 32}, {48, 50, 259, 16}, {48, 71, 259, 16}},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(VLTemplatePrefsTableCell::imageRectForBounds(row.bounds), row.image);
        EXPECT_EQ(VLTemplatePrefsTableCell::titleRectForBounds(row.bounds), row.title);
        EXPECT_EQ(VLTemplatePrefsTableCell::descriptionRectForBounds(row.bounds), row.description);
    }
}

TEST(VLTemplatePrefsTableCellTests, TheDescriptionIsDarkGreyUnlessSelected)
{
    QListView view;
    QStandardItemModel model;
    auto *row = new QStandardItem(QString());
    // Full block characters give large areas of solid text colour, so the exact colour can be
    // found without relying on the softened edges of letters. The title is empty and adds no
    // colour of its own.
    row->setData(QString(40, QChar(0x2588)), VLTemplatePrefsTableCell::DescriptionRole);
    model.appendRow(row);
    view.setModel(&model);
    VLTemplatePrefsTableCell cell;
    const QSize size(240, 40);
    const auto descriptionColours = [&](bool selected) {
        const QImage image = paintedCell(cell, view, model.index(0, 0), size, selected);
        QSet<QRgb> colours;
        // The scanned area stays inside the description, which for a cell of 240 by 40 begins at x
        // = 38 and y = 24. One pixel of the expected colour is enough.
        for (int x = 40; x < 200; ++x)
            for (int y = 26; y < 38; ++y)
                colours.insert(image.pixel(x, y));
        return colours;
    };
    EXPECT_TRUE(descriptionColours(false).contains(QColor(Qt::darkGray).rgba()));
    EXPECT_TRUE(descriptionColours(true).contains(view.palette().color(QPalette::HighlightedText).rgba()));
}

} // namespace
