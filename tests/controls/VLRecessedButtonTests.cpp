/*
 * Checks the geometry and colours of a button that can carry a warning icon or a count badge
 * beside its title. Most tests use one unshown button of 140 by 24 and question its rectangles,
 * size hint or rendered pixels directly. Colours are judged by sampling single pixels at points
 * chosen to miss the text. The last test needs real windows, since the accent depends on which
 * window is active.
 */
#include "librarywindow/VLRecessedButton.h"

#include "VLTestSupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class VLRecessedButtonTests : public ::testing::Test
{
protected:
    // The expected numbers build on this size; a badge, for instance, is 24 - 6 = 18 high.
    void SetUp() override { button.resize(140, 24); }

    QRect bounds() const { return button.rect(); }
    // Halving the width drops a remainder, which is one reason the centre checks allow a
    // difference of 1.
    int titleCentre() const
    {
        const QRect title = button.titleRectForBounds(bounds());
        return title.x() + title.width() / 2;
    }

    VLRecessedButton button{QStringLiteral("Items")};
};

// The columns of the badge where its white text has ink.
std::pair<int, int> inkColumns(const QImage &badge)
{
    // Both stay at -1 if no column has ink, and the caller's lower limit of 6 then fails.
    int first = -1;
    int last = -1;
    for (int x = 0; x < badge.width(); ++x) {
        for (int y = 0; y < badge.height(); ++y) {
            // Counts opaque, nearly white pixels only, so the faint smoothed edges of a digit are
            // left out. One such pixel is enough for a column, and as columns run left to right,
            // the last hit is the rightmost.
            if (qGray(badge.pixel(x, y)) > 230 && qAlpha(badge.pixel(x, y)) == 255) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

TEST_F(VLRecessedButtonTests, placesTheWarningIconOrTheCountBesideTheTitle)
{
    const struct
    {
        const char *name;
        bool warning;
        quint64 count;
        const char *expected; // "none", "left" or "right" of the title
    } cases[] = {
        {"nothing", false, 0, "none"},
        {"warning", true, 0, "left"},
        {"count", false, 7, "right"},
        {"warning wins over a count", true, 7, "left"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        button.setShowWarningIcon(c.warning);
        button.setItemCount(c.count);
        const QRect image = button.imageRectForBounds(bounds());
        const QRect title = button.titleRectForBounds(bounds());
        const QString expected = QString::fromLatin1(c.expected);
        if (expected == QLatin1String("none")) {
            EXPECT_TRUE(image.isEmpty());
            // For a width of 140, center() gives 69, while a title across the full width has its
            // centre at 70; the tolerance covers this.
            EXPECT_NEAR(titleCentre(), bounds().center().x(), 1);
        } else if (expected == QLatin1String("left")) {
            EXPECT_EQ(image.size(), QSize(16, 16));
            // right() is the last column inside a rectangle, not the one after it. That is why 1
            // is added to both edges when the free room is worked out below.
            EXPECT_LE(image.right(), title.left());
            // The title is centred in the room right of the icon.
            EXPECT_NEAR(titleCentre(), (image.right() + 1 + bounds().right() + 1) / 2, 1);
        } else {
            EXPECT_EQ(image.height(), 24 - 6);
            EXPECT_GE(image.left(), title.right());
            EXPECT_LE(image.right(), bounds().right());
            // The title's room runs from 0 to the badge's left edge, so its middle is half that
            // edge.
            EXPECT_NEAR(titleCentre(), image.left() / 2, 1);
        }
    }
}

// Compares a one-digit and a three-digit badge. The background is sampled at (3, 9): column 3 lies
// inside the six-wide margin and row 9 is halfway down the 18 rows, so no text gets in the way.
TEST_F(VLRecessedButtonTests, aBadgeIsItsTextWithSixPointsEitherSide)
{
    button.setItemCount(7);
    const QImage seven = button.imageForItemCount().toImage();
    button.setItemCount(120);
    const QImage hundredTwenty = button.imageForItemCount().toImage();

    EXPECT_EQ(seven.height(), 18);
    EXPECT_EQ(hundredTwenty.height(), 18);
    EXPECT_GT(hundredTwenty.width(), seven.width());
    for (const QImage *badge : {&seven, &hundredTwenty}) {
        const auto [first, last] = inkColumns(*badge);
        // The text starts at 6, but a digit's ink may begin slightly inside its own box, hence the
        // range up to 8.
        EXPECT_GE(first, 6);
        EXPECT_LE(first, 8);
        EXPECT_GT(last, first);
        EXPECT_LE(last, badge->width() - 6);
    }
    // Off, the badge is filled with the button's background.
    EXPECT_EQ(seven.pixelColor(3, 9), button.backgroundColor());
}

TEST_F(VLRecessedButtonTests, itsWidthFollowsItsImage)
{
    const int plain = button.sizeHint().width();
    button.setShowWarningIcon(true);
    // The icon adds its own 16 and a gap of 6 to the width without an image.
    EXPECT_EQ(button.sizeHint().width(), plain + 16 + 6);
    // A warning takes precedence over a count, so it has to be off before the badge can affect the
    // width.
    button.setShowWarningIcon(false);
    button.setItemCount(7);
    const int seven = button.sizeHint().width();
    button.setItemCount(120);
    EXPECT_GT(seven, plain);
    const int hundredTwenty = button.sizeHint().width();
    EXPECT_GT(hundredTwenty, seven);
    // Turning the button on makes its title bold, not wider.
    button.setChecked(true);
    EXPECT_EQ(button.sizeHint().width(), hundredTwenty);
}

TEST_F(VLRecessedButtonTests, drawsABezelOnlyWhileOnOrPressed)
{
    const struct
    {
        const char *name;
        bool checked;
        bool down;
        bool bezel;
    } cases[] = {
        {"off", false, false, false},
        {"off, pressed", false, true, true},
        {"on", true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // setChecked() does nothing on a button that is not checkable, and the test does not make
        // it so; the "on" case relies on the button being checkable by itself. Both states are set
        // for each case, so none carries over.
        button.setChecked(c.checked);
        button.setDown(c.down);
        // grab() renders the button without showing it. Pixel (3, 12) is near the left edge at
        // half height, where a bezel would be filled.
        const QImage image = button.grab().toImage();
        // The corner lies outside the bezel's rounding; a point inside it shows the bezel or the same
        // background.
        EXPECT_EQ(image.pixel(3, 12) != image.pixel(0, 0), c.bezel);
    }
}

TEST_F(VLRecessedButtonTests, usesTheAccentOnlyInTheActiveWindow)
{
    QWidget window;
    // Hides the fixture's button of the same name: this one needs a parent window that can be
    // activated. The window deletes it.
    auto &button = *new VLRecessedButton(QStringLiteral("Items"), &window);
    button.resize(140, 24);
    button.setChecked(true);
    button.setItemCount(7);
    // A second window, needed to take the activation away from the first.
    QWidget other;
    window.show();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(VLTest::waitUntil([&] { return window.isActiveWindow(); }));
    EXPECT_TRUE(button.isEmphasized());
    EXPECT_EQ(button.backgroundColor(), button.palette().color(QPalette::Active, QPalette::Highlight));
    // On, the badge is white with its count in the accent.
    EXPECT_EQ(button.imageForItemCount().toImage().pixelColor(3, 9), QColor(Qt::white));

    QApplication::setActiveWindow(&other);
    // Activation changes through the event loop, so the colours are read only after the first
    // window has really lost it.
    ASSERT_TRUE(VLTest::waitUntil([&] { return !window.isActiveWindow(); }));
    EXPECT_FALSE(button.isEmphasized());
    EXPECT_NE(button.backgroundColor(), button.palette().color(QPalette::Active, QPalette::Highlight));
    // In a background window the fill is not just another colour but less than half opaque.
    EXPECT_LT(button.backgroundColor().alphaF(), 0.5);
}
