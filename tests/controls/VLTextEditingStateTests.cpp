/*
 * Saves the selection and scroll position of a text view, disturbs the view or replaces its text,
 * restores the state and compares. The same typed tests run for QPlainTextEdit and QTextEdit. The
 * last test covers the text form in which ranges are stored.
 */
#include "controls/VLTextEditingState.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// A small shown view of numbered lines, scrolled so that line 60 is visible and lines 10 to 14 selected.
template <typename TextView> struct EditingStateFixture
{
    TextView view;

    EditingStateFixture()
    {
        QStringList lines;
        // The zero-padded number makes each line eight characters, nine with its break, so line n
        // starts at position 9 * n.
        for (int line = 0; line < 100; ++line)
            lines.append(QStringLiteral("Line %1").arg(line, 3, 10, QLatin1Char('0')));
        view.setPlainText(lines.join(u'\n'));
        view.resize(240, 120);
        view.show();
        // EXPECT rather than ASSERT, since a fatal assertion returns from its function and cannot
        // be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        select(80, 40);
        view.ensureCursorVisible();
    }

    void select(int location, int length)
    {
        QTextCursor cursor(view.document());
        cursor.setPosition(location);
        // Moving with KeepAnchor leaves the anchor at the location, which makes the stretch
        // between the two a selection.
        cursor.setPosition(location + length, QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
    }
    // The point is in viewport coordinates, just inside the top left corner, so the result
    // identifies the first text shown.
    int firstVisiblePosition() const { return view.cursorForPosition(QPoint(2, 2)).position(); }
    std::pair<int, int> selection() const
    {
        return {view.textCursor().selectionStart(), view.textCursor().selectionEnd()};
    }
};

template <typename TextView> class VLTextEditingStateTests : public ::testing::Test
{
};
using TextViewTypes = ::testing::Types<QPlainTextEdit, QTextEdit>;
TYPED_TEST_SUITE(VLTextEditingStateTests, TextViewTypes);

TYPED_TEST(VLTextEditingStateTests, ComesBackAfterTheViewMovedAway)
{
    EditingStateFixture<TypeParam> fixture;
    const int visibleBefore = fixture.firstVisiblePosition();
    const QVariantMap state = VLTextEditingState::editingAttributes(fixture.view);
    // The stored form is location and length, while selection() returns start and end: {80, 40}
    // corresponds to 80 and 120.
    EXPECT_EQ(state.value(QStringLiteral("selectedChars")).toString(), QStringLiteral("{80, 40}"));

    fixture.select(0, 0);
    fixture.view.verticalScrollBar()->setValue(fixture.view.verticalScrollBar()->maximum());
    VLTextEditingState::restoreEditingAttributes(fixture.view, state);
    EXPECT_EQ(fixture.selection(), (std::pair{80, 120}));
    EXPECT_EQ(fixture.firstVisiblePosition(), visibleBefore);
}

TYPED_TEST(VLTextEditingStateTests, AShorterTextKeepsItsSelectionAndShowsItsEnd)
{
    EditingStateFixture<TypeParam> fixture;
    fixture.select(700, 10);
    fixture.view.ensureCursorVisible();
    const QVariantMap state = VLTextEditingState::editingAttributes(fixture.view);

    // Thirty lines: still more than the view shows, but they end before the range that was visible.
    fixture.view.setPlainText(fixture.view.toPlainText().left(30 * 9));
    // A small selection that differs from the saved one shows whether restoring touched it. The
    // saved range 700 to 710 lies beyond the 270 characters left, so positions 1 to 3 must
    // survive.
    fixture.select(1, 2);
    VLTextEditingState::restoreEditingAttributes(fixture.view, state);
    EXPECT_EQ(fixture.selection(), (std::pair{1, 3})) << "a selection beyond the text is not taken";
    EXPECT_GT(fixture.view.verticalScrollBar()->value(), 0);
    QTextCursor end(fixture.view.document());
    end.movePosition(QTextCursor::End);
    EXPECT_TRUE(fixture.view.viewport()->rect().contains(fixture.view.cursorRect(end)))
        << "the last character is shown";

    fixture.view.setPlainText(QString());
    // With no text neither saved range fits, and restoring must still leave the cursor at 0.
    VLTextEditingState::restoreEditingAttributes(fixture.view, state);
    EXPECT_EQ(fixture.selection(), (std::pair{0, 0}));
}

TEST(VLTextEditingStateRanges, ReadAndWriteTheirTextForm)
{
    EXPECT_EQ(VLTextEditingState::stringFromRange(3, 7), QStringLiteral("{3, 7}"));
    EXPECT_EQ(VLTextEditingState::rangeFromString(QStringLiteral("{12, 5}")), (std::pair<qsizetype, qsizetype>{12, 5}));
    // Text that is no range reads as the empty range at 0 instead of failing.
    EXPECT_EQ(VLTextEditingState::rangeFromString(QStringLiteral("none")), (std::pair<qsizetype, qsizetype>{0, 0}));
}

} // namespace
