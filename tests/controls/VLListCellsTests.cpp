#include "controls/VLButtonAndTextCell.h"
#include "controls/VLImageAndTextCell.h"
#include "controls/VLItemCountCell.h"
#include "controls/VLProgressIndicatorCell.h"

#include "VLTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

TEST(VLListCellsTests, anImageAndTextCellOfEighteenPointsHasASixteenPointImage)
{
    VLImageAndTextCell cell;
    const QRectF row(10, 0, 200, 18);
    EXPECT_EQ(cell.imageRectForBounds(row, true, 40), QRectF(13, 1, 16, 16));
    EXPECT_EQ(cell.titleRectForBounds(row, true, 40).left(), 29.0);
    cell.setImageAlignment(VLImageAndTextCell::ImageAlignRight);
    EXPECT_EQ(cell.imageRectForBounds(row, true, 40), QRectF(191, 1, 16, 16));
    EXPECT_EQ(cell.titleRectForBounds(row, true, 40), QRectF(10, 0, 200 - 16 - 3, 18));

    // Without an image the cell is still wider than a plain text cell by the border.
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("plain")));
    QTableView view;
    view.setModel(&model);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    QStyledItemDelegate plain;
    EXPECT_EQ(cell.sizeHint(option, model.index(0, 0)).width(),
              plain.sizeHint(option, model.index(0, 0)).width() + 3);
}

TEST(VLListCellsTests, aButtonPressIsTheButtonsAndAClickBesideItEdits)
{
    EXPECT_EQ(VLButtonAndTextCell::buttonFrameForCellFrame(QRect(0, 0, 100, 19), {14, 14}),
              QRect(86, 3, 14, 14));
    EXPECT_EQ(VLButtonAndTextCell::textFrameForCellFrame(QRect(0, 0, 100, 19), {14, 14}),
              QRect(0, 0, 86, 19));
    EXPECT_EQ(VLButtonAndTextCell::buttonFrameForCellFrame(QRect(0, 0, 100, 19), {}), QRect());

    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Weblog")));
    model.appendRow(new QStandardItem(QStringLiteral("Podcast")));
    QTableView view;
    view.setModel(&model);
    view.setEditTriggers(QAbstractItemView::DoubleClicked);
    auto *cell = new VLButtonAndTextCell(&view);
    QPixmap arrow(14, 14);
    arrow.fill(Qt::blue);
    cell->setButtonImage(QIcon(arrow));
    cell->setButtonSize({14, 14});
    view.setItemDelegate(cell);
    view.setColumnWidth(0, 200);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicks(cell, &VLButtonAndTextCell::buttonClicked);

    const QRect row = view.visualRect(model.index(1, 0));
    const QPoint onButton = VLButtonAndTextCell::buttonFrameForCellFrame(row, {14, 14}).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onButton);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.first().first().value<QModelIndex>().row(), 1);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, onButton);
    EXPECT_EQ(view.findChild<QLineEdit *>(), nullptr);

    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(row.x() + 20, row.center().y()));
    auto *editor = view.findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->geometry().width(), row.width() - 14);
}

TEST(VLListCellsTests, aCountPillTakesItsColoursFromTheRowAndTheWindow)
{
    VLItemCountCell cell;
    cell.setHighlightTextColor(QColor(0, 90, 200));
    cell.setBackgroundColor(QColor(120, 140, 160));
    const struct
    {
        bool selected;
        bool inFront;
        QColor badge;
        QColor text;
    } cases[] = {
        {true, true, Qt::white, QColor(0, 90, 200)},
        {true, false, Qt::white, VLItemCountCell::grey()},
        {false, true, QColor(120, 140, 160), Qt::white},
        {false, false, VLItemCountCell::grey(), Qt::white},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << c.inFront);
        const VLItemCountCell::Colours colours = cell.coloursFor(c.selected, c.inFront);
        EXPECT_EQ(colours.badge, c.badge);
        EXPECT_EQ(colours.text, c.text);
    }
    EXPECT_EQ(VLItemCountCell().highlightTextColor(), VLItemCountCell::grey());
    EXPECT_EQ(VLItemCountCell::cellSizeForBounds({50, 17.6}, 7.3), QSize(int(7.3 + 17.6) - 6, 17));
    EXPECT_EQ(VLItemCountCell::textRectWithFrame({0, 0, 30, 18}, {7, 12}), QRectF(12, 3, 7, 12)); // 11.5 → 12

    // A count of 7 in a selected row of the active window: a white pill around the highlight-coloured 7.
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("7")));
    QTableView view;
    view.setModel(&model);
    view.setItemDelegate(&cell);
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(VLTest::waitUntil([&] { return view.isActiveWindow(); }));
    view.selectRow(0);
    const QRect pill = view.visualRect(model.index(0, 0));
    const QImage shown = view.viewport()->grab(pill).toImage();
    EXPECT_EQ(shown.pixelColor(pill.height() / 2, pill.height() / 2), QColor(Qt::white));
    bool highlightText = false;
    for (int x = 0; x < shown.width(); ++x)
        for (int y = 0; y < shown.height(); ++y)
            highlightText = highlightText || shown.pixelColor(x, y) == QColor(0, 90, 200);
    EXPECT_TRUE(highlightText);
}

TEST(VLListCellsTests, aSpinnerDrawsOnlyWhileItAnimates)
{
    VLProgressIndicatorCell spinner;
    ASSERT_GT(spinner.countOfImages(), 1);
    EXPECT_EQ(VLProgressIndicatorCell::cellSize(), QSize(16, 16));
    auto drawn = [&] {
        QImage canvas(16, 16, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        spinner.drawWithFrame(&painter, canvas.rect());
        painter.end();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (qAlpha(canvas.pixel(x, y)) != 0)
                    return true;
        return false;
    };
    EXPECT_FALSE(drawn());
    spinner.startAnimation();
    EXPECT_TRUE(spinner.isAnimating());
    EXPECT_TRUE(drawn());
    for (int frame = 1; frame <= spinner.countOfImages(); ++frame)
        spinner.animate();
    EXPECT_EQ(spinner.imageIndex(), 0); // round past the last frame
    EXPECT_TRUE(VLTest::waitUntil([&] { return spinner.imageIndex() == 1; }));
    spinner.stopAnimation();
    EXPECT_FALSE(drawn());
}
