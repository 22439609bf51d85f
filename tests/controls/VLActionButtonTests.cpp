/*
 * Checks that the button opens its menu on the press itself, not on the release, and stays down
 * until the menu closes, with the mouse and with the space key alike.
 */
#include "controls/VLActionButton.h"
#include "controls/VLToolbarMenuButton.h"

#include "VLTestSupport.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

TEST(VLActionButton, OpensItsMenuAtOnceBelowItselfAndStaysPressedUntilItCloses)
{
    QWidget window;
    window.resize(200, 120);
    auto *button = new VLActionButton(&window);
    button->setGeometry(20, 20, 80, 24);
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    button->setMenu(&menu);
    window.show();

    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(button->isDown());
    // The button is 24 high, so the menu starts 24 plus MenuOffset below the button's top left
    // corner.
    EXPECT_EQ(menu.pos(), button->mapToGlobal(QPoint(0, button->height() + VLActionButton::MenuOffset)));
    QTest::mouseRelease(button, Qt::LeftButton);
    // Letting go of the mouse must not close the menu.
    EXPECT_TRUE(menu.isVisible());
    menu.close();
    EXPECT_FALSE(button->isDown());

    // Space opens it as well.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(button->isDown());
    menu.close();
    EXPECT_FALSE(button->isDown());

    VLToolbarMenuButton toolbarButton;
    EXPECT_EQ(toolbarButton.focusPolicy(), Qt::NoFocus);
}
