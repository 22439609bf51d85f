/*
 * Checks the arithmetic that places activity rows: tops are running sums of the heights above, the
 * content height is the sum of them all, and an empty layout has a height of its own.
 */
#include "publishing/ui/VLActivityLayout.h"

#include <gtest/gtest.h>

namespace {

QList<int> topsOf(const VLActivityLayout &layout)
{
    QList<int> tops;
    for (qsizetype i = 0; i < layout.count(); ++i)
        tops.append(layout.rowTop(i));
    return tops;
}

} // namespace

TEST(VLActivityLayoutTests, RowsStackFromTheTopInTheOrderAddedAndCloseTheGapOfOneRemoved)
{
    VLActivityLayout layout;
    EXPECT_EQ(layout.contentHeight(), VLActivityLayout::EmptyContentHeight);
    for (const bool failed : {false, true, false})
        layout.appendRow(VLActivityLayout::initialRowHeight(failed));
    // The middle row is the failed one and 84 high, the others 74, so the third top is 74 + 84 =
    // 158.
    EXPECT_EQ(topsOf(layout), (QList<int>{0, 74, 158}));
    EXPECT_EQ(layout.contentHeight(), 74 + 84 + 74);

    layout.removeRow(1);
    EXPECT_EQ(topsOf(layout), (QList<int>{0, 74}));
    EXPECT_EQ(layout.contentHeight(), 148);

    // A row that takes the height of its error view pushes the rows below it down, and only those.
    layout.appendRow(74);
    layout.setRowHeight(1, 98);
    EXPECT_EQ(topsOf(layout), (QList<int>{0, 74, 172}));
    EXPECT_EQ(layout.contentHeight(), 74 + 98 + 74);

    // Going from the last index down keeps the remaining indexes valid while rows leave.
    for (qsizetype i = 2; i >= 0; --i)
        layout.removeRow(i);
    EXPECT_EQ(layout.contentHeight(), VLActivityLayout::EmptyContentHeight);
}

TEST(VLActivityLayoutTests, EverySecondRowDrawsTheAlternatingBackground)
{
    const QList<bool> expected = {false, true, false, true, false};
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(VLActivityLayout::drawsAlternatingBackground(i), expected[i]) << i;
}
