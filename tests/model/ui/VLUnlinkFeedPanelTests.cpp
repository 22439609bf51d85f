/*
 * Clicks through the sheet that turns a linked feed into a real file in the library, and checks
 * the result on disk. SetUp() makes a library whose feed entry is a symbolic link to a file in
 * another folder; showPanel() opens the shared sheet for it and collects each return code in
 * m_returnCodes. Because the panel is shared, tests that change its action or its alias option set
 * them back at the end.
 */
#include "VLLibraryTestFixture.h"

#include "VLScriptedAlerts.h"
#include "model/ui/VLUnlinkFeedPanel.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

// The sheet on a window, over a feed whose entry links to a file outside the library.
class VLUnlinkFeedPanelTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        installNewLibrary(true);
        m_outsidePath = VLTest::makeTemporaryFolder() + QStringLiteral("/Outside.xml");
        writeFile(m_outsidePath, MinimalChannelFile);
        m_feed = linkedFeed(*manager().library()->rootFolder(), QStringLiteral("Linked.xml"), m_outsidePath, false);
        // Noted before any unlinking, so that tests can ask whether this same path is still a link
        // or has become a real file.
        m_linkPath = m_feed->velmorAbsoluteFilename();
        m_window.resize(600, 400);
        m_window.show();
    }

    void TearDown() override
    {
        // Cancelling calls the callback, which writes to m_returnCodes through this, so it has to
        // happen before the fixture and its library go away.
        if (VLUnlinkFeedPanel::sharedPanel().isVisible())
            VLUnlinkFeedPanel::sharedPanel().cancel();
        VLLibraryTestFixture::TearDown();
    }

    VLUnlinkFeedPanel &showPanel()
    {
        VLUnlinkFeedPanel &panel = VLUnlinkFeedPanel::sharedPanel();
        panel.showSheetToUnlinkFeed(m_feed, &m_window, [this](int code) { m_returnCodes.append(code); });
        return panel;
    }

    // On the indicator: a radio button or check box laid out wider than its label takes no click beyond it.
    static void clickOption(QAbstractButton *button)
    {
        // Without a point, mouseClick() aims at the widget's centre. Six pixels from the left at
        // half height lands on the indicator: (6, 10) for a button 20 high.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }

    QMainWindow m_window;
    QString m_outsidePath;
    QString m_linkPath;
    std::shared_ptr<VLFeed> m_feed;
    QList<int> m_returnCodes;
};

TEST_F(VLUnlinkFeedPanelTest, StartsWithCopyAndTheLinkOptionForMoves)
{
    VLUnlinkFeedPanel &panel = showPanel();
    EXPECT_EQ(&panel, &VLUnlinkFeedPanel::sharedPanel());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel.parentWindow(), &m_window);
    EXPECT_EQ(panel.feed(), m_feed);
    EXPECT_EQ(panel.unlinkFeedAction(), 0);
    EXPECT_TRUE(panel.createAlias());
    EXPECT_TRUE(panel.copyButton()->isChecked());
    // The alias option is already on but can't be changed while copying. Move has to be chosen
    // first, or the click on the check box below would do nothing.
    EXPECT_FALSE(panel.createAliasCheckBox()->isEnabled());

    clickOption(panel.moveButton());
    EXPECT_EQ(panel.unlinkFeedAction(), 1);
    EXPECT_TRUE(panel.createAliasCheckBox()->isEnabled());
    clickOption(panel.createAliasCheckBox());
    EXPECT_FALSE(panel.createAlias());
    clickOption(panel.copyButton());
    EXPECT_EQ(panel.unlinkFeedAction(), 0);
    panel.setCreateAlias(true);
}

TEST_F(VLUnlinkFeedPanelTest, CancelAnswersZeroAndTouchesNothing)
{
    // Taken before the sheet opens, so a change made by merely showing it would be noticed too.
    const QStringList before = folderSnapshot(m_folder);
    VLUnlinkFeedPanel &panel = showPanel();
    QTest::mouseClick(panel.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(m_returnCodes, QList<int>{0});
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(folderSnapshot(m_folder), before);
    EXPECT_TRUE(QFileInfo(m_linkPath).isSymLink());
}

TEST_F(VLUnlinkFeedPanelTest, UnlinkMovesTheFileAndAnswersOne)
{
    VLUnlinkFeedPanel &panel = showPanel();
    clickOption(panel.moveButton());
    VLScriptedAlerts alerts;
    QTest::mouseClick(panel.unlinkButton(), Qt::LeftButton);
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_EQ(m_returnCodes, QList<int>{1});
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(QFileInfo(m_linkPath).isSymLink());
    EXPECT_EQ(fileBytes(m_linkPath), MinimalChannelFile);
    // The link has changed sides: the library entry is now the real file, and the outside path
    // links back to it because the alias option was on.
    EXPECT_EQ(QFileInfo(m_outsidePath).symLinkTarget(), m_linkPath);
    panel.setUnlinkFeedAction(0);
}

TEST_F(VLUnlinkFeedPanelTest, AFailedUnlinkKeepsTheSheetOpen)
{
    // Removing the file leaves the feed's link leading nowhere, so there is nothing to copy. The
    // failure shows as one alert and no return code; TearDown() cancels the sheet afterwards.
    QFile::remove(m_outsidePath);
    VLUnlinkFeedPanel &panel = showPanel();
    VLScriptedAlerts alerts;
    QTest::mouseClick(panel.unlinkButton(), Qt::LeftButton);
    EXPECT_EQ(alerts.alerts.size(), 1);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(m_returnCodes.isEmpty());
}

TEST_F(VLUnlinkFeedPanelTest, Screenshot)
{
    VLUnlinkFeedPanel &panel = showPanel();
    clickOption(panel.moveButton());
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/unlink-feed-panel.png");
    ASSERT_TRUE(panel.grab().save(path)) << path.toStdString();
    panel.setUnlinkFeedAction(0);
}
