/*
 * Exercises window order, full-screen state and fades on real top-level windows. The fixture owns
 * the windows, shows each one and waits for the window system, because activation and exposure
 * arrive through the event loop. The order tests activate and hide windows and then ask which one
 * counts as frontmost. The fade tests watch opacity and visibility, and wait on conditions instead
 * of fixed times wherever they can.
 */
#include "controls/VLWindowActivationOrder.h"
#include "controls/VLWindowExtensions.h"
#include "controls/VLWindowFade.h"

#include "VLTestSupport.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

class VLWindowExtensionsTests : public ::testing::Test
{
protected:
    // Fetches the shared order before the first window opens; if it is built on first use, a later
    // fetch would miss earlier activations.
    void SetUp() override { VLWindowActivationOrder::shared(); }

    // The returned reference stays good while the vector grows, since only the owning pointers
    // move. It ends when m_windows is cleared or the fixture is destroyed.
    QWidget &shownWindow(Qt::WindowFlags flags = {})
    {
        auto &window = *m_windows.emplace_back(std::make_unique<QWidget>(nullptr, flags));
        window.resize(200, 100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return window;
    }

    static void activate(QWidget &window)
    {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    std::vector<std::unique_ptr<QWidget>> m_windows;
};

// A fade takes five steps 0.05 s apart; a loaded machine may take far longer.
constexpr auto fadeDuration = 10s;

} // namespace

TEST_F(VLWindowExtensionsTests, TheActiveOrFrontmostFramedWindowIsInFront)
{
    QWidget &document = shownWindow();
    QWidget &other = shownWindow();
    activate(document);
    EXPECT_TRUE(VLWindowExtensions::isFrontmostWindow(&document));
    EXPECT_FALSE(VLWindowExtensions::isFrontmostWindow(&other));

    activate(other);
    EXPECT_FALSE(VLWindowExtensions::isFrontmostWindow(&document));
    EXPECT_TRUE(VLWindowExtensions::isFrontmostWindow(&other));

    // A frameless popup shown in front, active or not, takes the place of no window.
    QWidget &popup = shownWindow(Qt::Popup);
    EXPECT_TRUE(VLWindowExtensions::isFrontmostWindow(&other));
    EXPECT_FALSE(VLWindowExtensions::isFrontmostWindow(&document));
    popup.hide();
    QWidget &frameless = shownWindow(Qt::Window | Qt::FramelessWindowHint);
    EXPECT_TRUE(VLWindowExtensions::isFrontmostWindow(&other));
    frameless.hide();

    // A window that is hidden, and one destroyed, leave the order.
    other.hide();
    // Nothing activates the document here; it moves up because the window before it was hidden.
    EXPECT_TRUE(VLWindowExtensions::isFrontmostWindow(&document));
    // Destroys the windows made so far, so the references above must not be used after this line.
    m_windows.clear();
    QWidget &last = shownWindow();
    activate(last);
    // value(0) gives a null pointer for an empty list, so a lost window fails the check instead of
    // reading out of range.
    EXPECT_EQ(VLWindowActivationOrder::shared().windows().value(0), &last);
}

TEST_F(VLWindowExtensionsTests, AnActivePanelPutsNoWindowInFrontIncludingPanels)
{
    QWidget &document = shownWindow();
    activate(document);
    EXPECT_TRUE(VLWindowExtensions::isFrontmostWindowIncludingPanels(&document));

    QWidget &panel = shownWindow(Qt::Tool);
    activate(panel);
    EXPECT_FALSE(VLWindowExtensions::isFrontmostWindowIncludingPanels(&document));
    EXPECT_FALSE(VLWindowExtensions::isFrontmostWindowIncludingPanels(&panel));
    // The same active panel counts as frontmost by the plain question, which looks at framed
    // windows of either kind.
    EXPECT_TRUE(VLWindowExtensions::isFrontmostWindow(&panel));

    activate(document);
    EXPECT_TRUE(VLWindowExtensions::isFrontmostWindowIncludingPanels(&document));
}

TEST_F(VLWindowExtensionsTests, FullScreenFollowsTheWindowsState)
{
    QWidget &window = shownWindow();
    // The child has the window as its parent, yet is destroyed first as a local and so removes
    // itself from the parent before the fixture deletes the window. Asking through it shows that
    // the answer comes from the enclosing window.
    auto child = std::make_unique<QWidget>(&window);
    EXPECT_FALSE(VLWindowExtensions::isFullScreen(child.get()));
    window.showFullScreen();
    EXPECT_TRUE(VLWindowExtensions::isFullScreen(child.get()));
    window.showNormal();
    EXPECT_FALSE(VLWindowExtensions::isFullScreen(&window));
}

TEST_F(VLWindowExtensionsTests, FadingInShowsAHiddenWindowAndFadingOutHidesItReadyToShowAgain)
{
    QWidget &window = shownWindow();
    window.hide();

    VLWindowExtensions::fadeIn(&window);
    EXPECT_TRUE(window.isVisible());
    // The window is shown almost transparent at once, so it does not flash up at full opacity
    // before the first step.
    EXPECT_LT(window.windowOpacity(), 0.01);
    ASSERT_TRUE(VLTest::waitUntil([&] { return !VLWindowFade::isFading(&window); }, fadeDuration));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowOpacity(), 1.0);

    VLWindowExtensions::fadeOut(&window);
    // Catches the fade midway: already paler, but still visible. A fade-out that hid the window
    // straight away would fail the next check.
    EXPECT_TRUE(VLTest::waitUntil([&] { return window.windowOpacity() < 0.9; }, fadeDuration));
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(VLTest::waitUntil([&] { return !window.isVisible(); }, fadeDuration));
    // Opacity is restored once the window is hidden; otherwise a later plain show() would bring up
    // an invisible window.
    EXPECT_EQ(window.windowOpacity(), 1.0);
    EXPECT_FALSE(VLWindowFade::isFading(&window));

    // Fading out a hidden window, or in a visible one, changes nothing.
    VLWindowExtensions::fadeOut(&window);
    EXPECT_FALSE(VLWindowFade::isFading(&window));
    window.show();
    VLWindowExtensions::fadeIn(&window);
    EXPECT_FALSE(VLWindowFade::isFading(&window));
    EXPECT_EQ(window.windowOpacity(), 1.0);
}

TEST_F(VLWindowExtensionsTests, TheLastFadeAskedForDecidesHowTheWindowEnds)
{
    QWidget &window = shownWindow();

    // Fading in while a fade-out runs takes over from where it got to, and the window stays.
    VLWindowExtensions::fadeOut(&window);
    // Waits for real progress, so that the fade-in has a partly transparent window to take over.
    ASSERT_TRUE(VLTest::waitUntil([&] { return window.windowOpacity() < 0.7; }, fadeDuration));
    VLWindowExtensions::fadeIn(&window);
    const qreal reached = window.windowOpacity();
    EXPECT_GT(reached, 0.0);
    ASSERT_TRUE(VLTest::waitUntil([&] { return !VLWindowFade::isFading(&window); }, fadeDuration));
    // Gives a leftover step of the replaced fade-out time to hide the window, which the next check
    // would notice.
    VLTest::spinEventLoop(200ms);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowOpacity(), 1.0);

    // And the other way round: a fade-out asked during a fade-in hides the window in the end.
    window.hide();
    VLWindowExtensions::fadeIn(&window);
    // Asked with no event loop run in between, so the fade-in is replaced just after it began.
    VLWindowExtensions::fadeOut(&window);
    ASSERT_TRUE(VLTest::waitUntil([&] { return !window.isVisible(); }, fadeDuration));
    EXPECT_EQ(window.windowOpacity(), 1.0);
}
