/*
 * Checks that the shared About panel is one object while open, shows the program's name, version
 * and build, and is destroyed after closing so that the next request makes a new, hidden one.
 */
#include "VLBuildSettings.h"
#include "app/VLAboutPanel.h"

#include "VLTestSupport.h"

#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

TEST(VLAboutPanelTests, ShowsNameVersionAndBuildAndIsMadeAfreshAfterClosing)
{
    QPointer<VLAboutPanel> panel = &VLAboutPanel::sharedAboutPanel();
    EXPECT_EQ(&VLAboutPanel::sharedAboutPanel(), panel.data());
    panel->showWindow();
    EXPECT_TRUE(panel->isVisible());

    QStringList texts;
    for (const QLabel *label : panel->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QLatin1String("Velmor")));
    EXPECT_TRUE(
        texts.contains(QStringLiteral("Version %1 (%2)").arg(VELMOR_SHORT_VERSION, VELMOR_BUILD_NUMBER)))
        << qPrintable(texts.join('|'));

    panel->close();
    // The QPointer turns null when the panel is destroyed, which may happen only after close() has
    // returned, hence the wait.
    ASSERT_TRUE(VLTest::waitUntil([&] { return panel.isNull(); }));
    EXPECT_FALSE(VLAboutPanel::sharedAboutPanel().isVisible());
    VLAboutPanel::sharedAboutPanel().close();
}

} // namespace
