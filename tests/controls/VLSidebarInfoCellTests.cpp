/*
 * Tests a sidebar item delegate that draws an error button at the right of a row and reports
 * clicks on it. The fixture supplies one row with an icon and the error role set, and option()
 * builds the style options a view would normally pass. Placement is checked as pure arithmetic,
 * then combined with row width and role, then by painting into an image, and finally by sending
 * mouse releases to editorEvent(). The view is never shown; it serves as the source of the
 * palette.
 */
#include "VLTestSupport.h"

#include "controls/VLSidebarInfoCell.h"
#include "controls/VLTemplateImage.h"

#include <QImage>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

class VLSidebarInfoCellTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QPixmap icon(16, 16);
        icon.fill(Qt::blue);
        auto *row = new QStandardItem(QIcon(icon), QStringLiteral("Podcast"));
        row->setData(true, VLSidebarInfoCell::ShowErrorButtonRole);
        m_model.appendRow(row);
        m_view.setModel(&m_model);
        // A border of 1 above and below makes the icon 22 high in a 24-high row, the figure the
        // width limits below depend on.
        m_cell.setVerticalBorder(1.0);
    }

    QStyleOptionViewItem option(const QRect &rect, QStyle::State state = QStyle::State_Active) const
    {
        QStyleOptionViewItem option;
        // initFrom() also fills in the rectangle and state from the view, so it must come before
        // both are overwritten. The state is replaced, not extended, which leaves the activity of
        // the window to the caller.
        option.initFrom(&m_view);
        option.rect = rect;
        option.state = QStyle::State_Enabled | state;
        return option;
    }

    QModelIndex row() const { return m_model.index(0, 0); }

    QListView m_view;
    QStandardItemModel m_model;
    VLSidebarInfoCell m_cell;
};

TEST_F(VLSidebarInfoCellTests, TheButtonSitsFourBeforeTheRightEdgeCentredAndRoundedUp)
{
    EXPECT_EQ(VLSidebarInfoCell::errorButtonSize(), QSizeF(16, 16));
    struct Row
    {
        QRectF bounds;
        QRectF button;
    };
    // In the first row x is 200 - 16 - 4 = 180 and y is (24 - 16) / 2 = 4. In the second, x is 10
    // + 100 - 20 = 90, and y comes to 30 + 4.5 = 34.5, rounded up to 35.
    const QList<Row> rows = {
        {{0, 0, 200, 24}, {180, 4, 16, 16}},
        {{10, 30, 100, 25}, {90, 35, 16, 16}},
        {{0, 0, 50, 16}, {30, 0, 16, 16}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(VLSidebarInfoCell::errorRectForBounds(row.bounds), row.button);
}

TEST_F(VLSidebarInfoCellTests, TheButtonShowsOnlyMoreThanTwentyPastTheIconAndOnlyWithErrors)
{
    // A 24-point row: the square icon ends at 3 + 22 = 25; the button starts 20 before the width.
    EXPECT_FALSE(m_cell.shownErrorRect(option(QRect(0, 0, 200, 24)), row()).isEmpty());
    EXPECT_FALSE(m_cell.shownErrorRect(option(QRect(0, 0, 66, 24)), row()).isEmpty()) << "46 > 25 + 20";
    EXPECT_TRUE(m_cell.shownErrorRect(option(QRect(0, 0, 65, 24)), row()).isEmpty()) << "45 is not past 25 + 20";
    // The width of 200 is ample, so with the role cleared the empty result can only come from the
    // missing error.
    m_model.setData(row(), false, VLSidebarInfoCell::ShowErrorButtonRole);
    EXPECT_TRUE(m_cell.shownErrorRect(option(QRect(0, 0, 200, 24)), row()).isEmpty());
}

TEST_F(VLSidebarInfoCellTests, TheImageFollowsTheHighlightAndTheWindow)
{
    // With the first argument true the second makes no difference; it chooses between the two
    // coloured images only when the first is false.
    EXPECT_EQ(VLSidebarInfoCell::errorImageName(true, true), QStringLiteral("SidebarWarningTemplate"));
    EXPECT_EQ(VLSidebarInfoCell::errorImageName(true, false), QStringLiteral("SidebarWarningTemplate"));
    EXPECT_EQ(VLSidebarInfoCell::errorImageName(false, true), QStringLiteral("SidebarWarning"));
    EXPECT_EQ(VLSidebarInfoCell::errorImageName(false, false), QStringLiteral("SidebarWarningInactive"));

    // Drawn: a point of the triangle's body, away from the exclamation mark, in each state.
    const QRect rect(0, 0, 200, 24);
    // The button starts at (180, 4), so the sampled point is (185, 16) in the row.
    const QPoint body = VLSidebarInfoCell::errorRectForBounds(rect).topLeft().toPoint() + QPoint(5, 12);
    const auto drawn = [&](QStyle::State state) {
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        m_cell.paint(&painter, option(rect, state), row());
        // Painting has to end before the image is read.
        painter.end();
        return image.pixelColor(body);
    };
    // Taken at the same offset, (5, 12), and at scale 1, so the drawn pixel can be compared for an
    // exact match.
    const QColor own = VLTemplateImage::pixmap(QStringLiteral("SidebarWarning"), QSizeF(16, 16), 1.0)
                           .toImage()
                           .pixelColor(5, 12);
    const QColor inactive = VLTemplateImage::pixmap(QStringLiteral("SidebarWarningInactive"), QSizeF(16, 16), 1.0)
                                .toImage()
                                .pixelColor(5, 12);
    // If the two images had the same colour here, the checks that follow could not tell them
    // apart.
    EXPECT_NE(own, inactive);
    EXPECT_EQ(drawn(QStyle::State_Active), own);
    EXPECT_EQ(drawn(QStyle::State_None), inactive) << "a background window";
    // On a selected row the image serves as a mask and takes the colour of highlighted text.
    EXPECT_EQ(drawn(QStyle::State_Active | QStyle::State_Selected),
              m_view.palette().color(QPalette::Active, QPalette::HighlightedText));
}

TEST_F(VLSidebarInfoCellTests, AClickOnTheButtonIsTheButtonsAndAnywhereElseTheRows)
{
    QSignalSpy clicks(&m_cell, &VLSidebarInfoCell::errorButtonClicked);
    const QRect rect(0, 0, 200, 24);
    // Sends just a release, without a press before it: the release alone decides whether the
    // button was clicked. The return value tells whether the cell took the event.
    const auto release = [&](const QPointF &at) {
        QMouseEvent event(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        return m_cell.editorEvent(&event, &m_model, option(rect), row());
    };
    EXPECT_TRUE(release(VLSidebarInfoCell::errorRectForBounds(rect).center()));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(release(QPointF(100, 12)));
    // The button begins at 180, so this point is one to the left of it and belongs to the row.
    EXPECT_FALSE(release(QPointF(179, 12)));
    EXPECT_EQ(clicks.count(), 1);
    // Too narrow a row has no button to click.
    const QRect narrow(0, 0, 60, 24);
    // In a row 60 wide the button would cover 40 to 56, so x = 45 would hit it. But 40 is not past
    // 25 + 20 = 45, so it is not shown and the click count stays at 1.
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(45, 12), QPointF(45, 12), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    m_cell.editorEvent(&event, &m_model, option(narrow), row());
    EXPECT_EQ(clicks.count(), 1);
}

} // namespace
