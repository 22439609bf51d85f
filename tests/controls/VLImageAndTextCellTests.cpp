/*
 * Checks a table cell delegate at two levels: first its pure rectangle arithmetic on literal
 * frames, then its painting, size hint and editor placement inside a real table view. The view
 * tests take their expected areas from the same two rectangle functions that the layout tests pin
 * down with numbers, so a failure there is best looked at first. Each view test gets its own
 * model, view and delegate, and may change them freely.
 */
#include "controls/VLImageAndTextCell.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>

namespace {

struct CellLayoutCase
{
    const char *name;
    // A plain int, so that a case can pass a value that is neither the left nor the right
    // constant.
    int alignment;
    bool square;
    bool hasImage;
    bool centreText;
    QRectF expectedImage;
    QRectF expectedTitle;
};

// A frame off the view's origin, 20 high, in a column that starts at x 40: vertical border 1, horizontal 3.
const QRectF CellFrame(40, 10, 200, 20);

TEST(VLImageAndTextCellTest, LaysOutTheImageAndTheTextByAlignmentAndShape)
{
    // With borders 1 and 3, a square image has side 20 - 2 = 18 and starts at 40 + 3 = 43; aligned
    // right it starts at 240 - 3 - 18 = 219. Left-aligned text starts at 43 + 18 = 61 and is 200 -
    // 18 = 182 wide; in the other image cases it is 200 - 18 - 3 = 179 wide. Centred text moves
    // down by (20 - 16) / 2 = 2.
    const CellLayoutCase cases[] = {
        {"left, square", VLImageAndTextCell::ImageAlignLeft, true, true, false, {43, 11, 18, 18}, {61, 10, 182, 20}},
        {"left, own width", VLImageAndTextCell::ImageAlignLeft, false, true, false, {43, 11, 30, 18}, {73, 10, 170, 20}},
        {"right, square", VLImageAndTextCell::ImageAlignRight, true, true, false, {219, 11, 18, 18}, {40, 10, 179, 20}},
        {"other alignment goes left of the image area, the text keeps the frame's x", 2, true, true, false,
         {43, 11, 18, 18}, {40, 10, 179, 20}},
        {"no image: the whole frame", VLImageAndTextCell::ImageAlignLeft, true, false, false, {}, {40, 10, 200, 20}},
        {"centred text: one 16-point line", VLImageAndTextCell::ImageAlignLeft, true, true, true, {43, 11, 18, 18},
         {61, 12, 182, 16}},
        {"centred text without an image", VLImageAndTextCell::ImageAlignLeft, true, false, true, {},
         {40, 12, 200, 16}},
    };
    for (const CellLayoutCase &c : cases) {
        // A new cell per case, so no setting carries over to the next one.
        VLImageAndTextCell cell;
        cell.setImageAlignment(c.alignment);
        cell.setShowImageSquare(c.square);
        cell.setVerticallyCentreText(c.centreText);
        // The image width of 30 counts only when the image isn't square; square cases must ignore
        // it.
        EXPECT_EQ(cell.imageRectForBounds(CellFrame, c.hasImage, 30), c.expectedImage) << c.name;
        EXPECT_EQ(cell.titleRectForBounds(CellFrame, c.hasImage, 30), c.expectedTitle) << c.name;
    }
}

TEST(VLImageAndTextCellTest, AnOddImageHeightIsCentredOnTheWholePoint)
{
    VLImageAndTextCell cell;
    cell.setVerticalBorder(0);
    // h 17: y = 10 + 8.5 - 8.
    EXPECT_EQ(cell.imageRectForBounds(QRectF(0, 10, 100, 17), true, 0), QRectF(0 + 3, 10.5, 17, 17));
}

class VLImageAndTextCellViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QPixmap red(16, 16);
        red.fill(Qt::red);
        m_model.appendRow({new QStandardItem(QStringLiteral("first column")),
                           new QStandardItem(QIcon(red), QStringLiteral("episode-12.mp3"))});
        m_model.appendRow({new QStandardItem(QStringLiteral("first column")),
                           new QStandardItem(QStringLiteral("no icon"))});
        // The view doesn't take ownership of a delegate set on it; the parent given here is what
        // deletes the cell.
        m_cell = new VLImageAndTextCell(&m_view);
        m_view.setModel(&m_model);
        m_view.setItemDelegateForColumn(1, m_cell);
        m_view.resize(400, 200);
    }

    QStyleOptionViewItem optionFor(const QModelIndex &index) const
    {
        QStyleOptionViewItem option;
        option.initFrom(&m_view);
        option.rect = m_view.visualRect(index);
        return option;
    }

    // Declared before the view, so it is destroyed after the view that uses it.
    QStandardItemModel m_model;
    QTableView m_view;
    VLImageAndTextCell *m_cell = nullptr;
};

TEST_F(VLImageAndTextCellViewTest, DrawsTheDecorationInsideTheImageRectangleOnly)
{
    const QModelIndex index = m_model.index(0, 1);
    QStyleOptionViewItem option = optionFor(index);
    option.rect = QRect(40, 0, 200, 20);
    // Larger than the cell on every side but the top, so that paint spilling out of the cell is
    // counted too.
    QImage canvas(300, 40, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&canvas);
        m_cell->paint(&painter, option, index);
    }
    const QRect imageRect = m_cell->imageRectForBounds(option.rect, true, 16).toAlignedRect();
    int redInside = 0;
    int redOutside = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const QColor pixel = canvas.pixelColor(x, y);
            // The tolerance accepts slightly blended red but not the white background.
            if (pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60)
                (imageRect.contains(x, y) ? redInside : redOutside) += 1;
        }
    }
    EXPECT_GT(redInside, 100);
    EXPECT_EQ(redOutside, 0);
}

TEST_F(VLImageAndTextCellViewTest, AnImageWidensTheCellByItsSquareArea)
{
    m_cell->setVerticalBorder(2);
    const QModelIndex withImage = m_model.index(0, 1);
    const QModelIndex withoutImage = m_model.index(1, 1);
    // The same text on both rows, so only the image area differs.
    m_model.setData(withoutImage, m_model.data(withImage));
    const QSize with = m_cell->sizeHint(optionFor(withImage), withImage);
    const QSize without = m_cell->sizeHint(optionFor(withoutImage), withoutImage);
    EXPECT_EQ(with.height(), without.height());
    // The border of 2 applies above and below, so the square's side is the height less 4: a 20
    // high cell would be 16 wider with an image.
    EXPECT_EQ(with.width() - without.width(), with.height() - 4);
}

TEST_F(VLImageAndTextCellViewTest, EditsOnlyWhenEditableAndThenOverTheTextAlone)
{
    const QModelIndex index = m_model.index(0, 1);
    QStyleOptionViewItem option = optionFor(index);
    option.rect = QRect(40, 0, 200, 20);

    m_cell->setEditable(false);
    EXPECT_EQ(m_cell->createEditor(m_view.viewport(), option, index), nullptr);

    m_cell->setEditable(true);
    QWidget *editor = m_cell->createEditor(m_view.viewport(), option, index);
    ASSERT_NE(editor, nullptr);
    m_cell->updateEditorGeometry(editor, option, index);
    EXPECT_EQ(editor->geometry(), m_cell->titleRectForBounds(option.rect, true, 16).toAlignedRect());
    // Created by calling the delegate directly, so the view doesn't manage this editor and the
    // test deletes it.
    delete editor;
}

} // namespace
