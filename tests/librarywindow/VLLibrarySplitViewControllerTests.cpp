/*
 * Drives the library window's split view with simulated divider drags and toggleSidebar(), then
 * checks the pane widths, the sidebar's visibility and the notifications posted. SetUp starts the
 * counters before a window exists, so they see its whole life. Widths are read through split(),
 * which shows the window first when needed; that lets a test call closeWindow() and carry on with
 * a newly built one.
 */
#include "VLLibraryWindowTestFixture.h"

#include "librarywindow/VLLibrarySidebarNotifications.h"
#include "librarywindow/VLLibrarySplitViewController.h"

#include <QSplitterHandle>
#include <QTest>

namespace {

class VLLibrarySplitViewControllerTest : public VLLibraryWindowTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryWindowTestFixture::SetUp();
        m_willExpand = countNotifications(VLLibrarySidebarWillExpandNotification);
        m_didCollapse = countNotifications(VLLibrarySidebarDidCollapseNotification);
        m_didExpand = countNotifications(VLLibrarySidebarDidExpandNotification);
    }

    // Widths mean something once the window is laid out, so a hidden or newly made window is shown
    // and waited for here. After closeWindow() the next width read therefore builds and shows the
    // replacement.
    VLLibrarySplitViewController &split()
    {
        if (!window().isVisible()) {
            window().showWindow();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window()));
        }
        return *window().splitViewController();
    }

    int sidebarWidth() { return split().sizes().value(0); }
    int detailWidth() { return split().sizes().value(1); }

    // Drags the divider as the user would, so that the sidebar would be the width.
    void dragSidebarTo(int width)
    {
        QSplitterHandle *handle = split().handle(1);
        const QPoint start = handle->rect().center();
        // The drag is relative to the present width: from 200 to 150 the pointer moves by -50. The
        // end is worked out before the press, because the move itself changes sidebarWidth().
        const QPoint end = start + QPoint(width - sidebarWidth(), 0);
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        QTest::mouseMove(handle, end);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, end);
    }

    // Will expand, did collapse, did expand, posted so far.
    std::tuple<int, int, int> posted() const { return {*m_willExpand, *m_didCollapse, *m_didExpand}; }

private:
    std::shared_ptr<int> m_willExpand, m_didCollapse, m_didExpand;
};

} // namespace

TEST_F(VLLibrarySplitViewControllerTest, TheSidebarCollapsesAndTheDetailKeepsItsMinimumWidth)
{
    ASSERT_GT(sidebarWidth(), 110);

    dragSidebarTo(5000);
    EXPECT_GE(detailWidth(), 600);
    EXPECT_GE(window().splitViewController()->widget(1)->width(), 600);

    // Below its minimum the sidebar either stops at it or, dragged further, collapses: nothing between.
    dragSidebarTo(90);
    EXPECT_TRUE(sidebarWidth() == 0 || sidebarWidth() >= 110) << sidebarWidth();
    dragSidebarTo(150);
    EXPECT_EQ(posted(), std::make_tuple(0, 0, 0)) << "the sidebar was never shut";
    EXPECT_TRUE(window().isSidebarVisible());

    dragSidebarTo(10);
    EXPECT_EQ(sidebarWidth(), 0);
    EXPECT_FALSE(window().isSidebarVisible());
    EXPECT_EQ(posted(), std::make_tuple(0, 1, 0));

    // Starting from a width of 0 this moves by the full 200, and the counts go from (0, 1, 0) to
    // (1, 1, 1).
    dragSidebarTo(200);
    EXPECT_EQ(sidebarWidth(), 200);
    EXPECT_EQ(posted(), std::make_tuple(1, 1, 1)) << "dragged open, the sidebar is announced as toggled open";

    window().toggleSidebar();
    EXPECT_EQ(sidebarWidth(), 0);
    EXPECT_EQ(posted(), std::make_tuple(1, 2, 1));

    window().toggleSidebar();
    EXPECT_EQ(sidebarWidth(), 200) << "the sidebar comes back as wide as it was";
    EXPECT_TRUE(window().isSidebarVisible());
    EXPECT_EQ(posted(), std::make_tuple(2, 2, 2));
}

TEST_F(VLLibrarySplitViewControllerTest, TheDividerAndTheCollapsedStateSurviveARelaunch)
{
    dragSidebarTo(260);
    ASSERT_EQ(sidebarWidth(), 260);
    closeWindow();
    // The old controller is gone, so 260 can come only from what was saved.
    EXPECT_EQ(sidebarWidth(), 260);

    // Closing with the sidebar shut tests that its open width is kept apart from the current width
    // of 0.
    window().toggleSidebar();
    closeWindow();
    EXPECT_FALSE(window().isSidebarVisible());
    window().toggleSidebar();
    EXPECT_EQ(sidebarWidth(), 260);
}
