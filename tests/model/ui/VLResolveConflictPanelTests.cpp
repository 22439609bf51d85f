/*
 * Drives the shared conflict panel over a feed file and two copies named as sync tools name them,
 * then looks at which files remain. The fixture gives the three files different modification
 * times, because the table's order comes from them: row 0 is the newest, row 2 the current file.
 * As a sheet the panel answers through a callback, as a modal panel through its return value; Keep
 * gives 1, and cancelling the sheet gives 0. The panel is one object shared by the tests, so each
 * has to leave it closed.
 */
#include "VLTestSupport.h"

#include "model/ui/VLResolveConflictPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A feed file with two conflict copies a sync tool left, a minute apart.
class VLResolveConflictPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QDir folder(VLTest::makeTemporaryFolder());
        m_current = folder.filePath(QStringLiteral("show.xml"));
        m_copy = folder.filePath(QStringLiteral("show.sync-conflict-20261218-101112-LAPTOP7.xml"));
        m_otherCopy = folder.filePath(QStringLiteral("show (Ann's conflicted copy 2026-12-18).xml"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        write(m_current, now.addSecs(-120));
        write(m_copy, now.addSecs(-60));
        write(m_otherCopy, now);
        m_window.resize(700, 400);
        m_window.show();
    }

    // A check that failed half-way can leave the sheet up. It is cancelled here, while m_window,
    // the window it hangs on, still exists.
    void TearDown() override
    {
        VLResolveConflictPanel &panel = VLResolveConflictPanel::sharedPanel();
        if (panel.isVisible())
            panel.cancel();
    }

    static void write(const QString &path, const QDateTime &modified)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QFileInfo(path).fileName().toUtf8());
        // The bytes must reach the file before its time is set. Left in the buffer, they would be
        // written on closing and move the modification time to the present, upsetting the row
        // order.
        file.flush();
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    }

    static QCheckBox *keepBox(VLResolveConflictPanel &panel, int row)
    {
        return qobject_cast<QCheckBox *>(panel.conflictsTable()->cellWidget(row, 0));
    }

    QString m_current;
    QString m_copy;
    QString m_otherCopy;
    QWidget m_window;
};

} // namespace

TEST_F(VLResolveConflictPanelTest, KeepFollowsTheBoxesAndTheSheetEndsOnceWithItsAnswer)
{
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "Keep" : "Cancel");
        // Called again in each round because Keep deletes the copies; the Cancel round needs a new
        // folder with all three files.
        SetUp();
        VLResolveConflictPanel &panel = VLResolveConflictPanel::sharedPanel();
        // A list rather than one number, so that a second call of the callback would show.
        QList<int> answers;
        panel.showConflictSheetOnWindow(&m_window, QUrl::fromLocalFile(m_current),
                                        [&](int answer) { answers.append(answer); });
        ASSERT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.windowModality(), Qt::WindowModal);
        EXPECT_EQ(panel.parentWindow(), &m_window);
        ASSERT_EQ(panel.conflictsTable()->rowCount(), 3);
        EXPECT_EQ(panel.conflictsTable()->selectionMode(), QAbstractItemView::NoSelection);
        // Newest first: the other copy, the copy, the current file.
        EXPECT_TRUE(panel.conflictsTable()->item(0, 2)->text().startsWith(QFileInfo(m_otherCopy).fileName()));
        EXPECT_TRUE(panel.conflictsTable()->item(2, 2)->text().startsWith(QStringLiteral("show.xml\n")));

        EXPECT_FALSE(panel.keepButton()->isEnabled());
        // Ticking and clearing the same box shows that Keep follows the present state of the
        // boxes, not the mere fact of a click.
        QTest::mouseClick(keepBox(panel, 1), Qt::LeftButton);
        EXPECT_TRUE(panel.keepButton()->isEnabled());
        QTest::mouseClick(keepBox(panel, 1), Qt::LeftButton);
        EXPECT_FALSE(panel.keepButton()->isEnabled());
        QTest::mouseClick(keepBox(panel, 2), Qt::LeftButton);
        EXPECT_TRUE(panel.keepButton()->isEnabled());

        if (keep) {
            QTest::mouseClick(panel.keepButton(), Qt::LeftButton);
        } else {
            QTest::keyClick(&panel, Qt::Key_Escape);
        }
        QApplication::processEvents();
        EXPECT_EQ(answers, QList<int>{keep ? 1 : 0});
        EXPECT_FALSE(panel.isVisible());
        EXPECT_EQ(panel.parentWindow(), nullptr);
        EXPECT_TRUE(QFileInfo::exists(m_current));
        // Keep with only the current file's box on deletes both copies; Cancel leaves them.
        EXPECT_EQ(QFileInfo::exists(m_copy), !keep);
        EXPECT_EQ(QFileInfo::exists(m_otherCopy), !keep);

        // Shown again, Keep starts disabled.
        if (!keep) {
            // The box on row 2 was still ticked when Escape closed the sheet, and that tick must
            // not carry over. The two zeros are the answers to Escape and to cancel().
            panel.showConflictSheetOnWindow(&m_window, QUrl::fromLocalFile(m_current), [&](int answer) {
                answers.append(answer);
            });
            EXPECT_FALSE(panel.keepButton()->isEnabled());
            panel.cancel();
            EXPECT_EQ(answers, (QList<int>{0, 0}));
        }
    }
}

TEST_F(VLResolveConflictPanelTest, TheModalPanelAnswersWhatItWasEndedWith)
{
    VLResolveConflictPanel &panel = VLResolveConflictPanel::sharedPanel();
    bool sawModal = false;
    // showConflictPanelForURL() returns only once the panel has ended, so the clicks are queued
    // beforehand and run in the panel's own event loop. What they see is stored in sawModal and
    // checked after the call.
    QTimer::singleShot(0, [&] {
        sawModal = QApplication::activeModalWidget() == &panel && panel.windowModality() == Qt::ApplicationModal;
        keepBox(panel, 0)->click();
        panel.keepButton()->click();
    });
    EXPECT_EQ(panel.showConflictPanelForURL(QUrl::fromLocalFile(m_current)), 1);
    EXPECT_TRUE(sawModal);
    EXPECT_EQ(panel.parentWindow(), nullptr);
    // The newest, a copy, was kept: it left the folder for "Resolved Conflicts".
    EXPECT_FALSE(QFileInfo::exists(m_otherCopy));
    EXPECT_FALSE(QFileInfo::exists(m_copy));
    EXPECT_TRUE(QFileInfo::exists(m_current));
}

TEST_F(VLResolveConflictPanelTest, AScreenshotOfThreeVersionsIsTaken)
{
    VLResolveConflictPanel &panel = VLResolveConflictPanel::sharedPanel();
    panel.showConflictSheetOnWindow(&m_window, QUrl::fromLocalFile(m_current), [](int) {});
    // With one box ticked, the picture shows Keep enabled.
    keepBox(panel, 2)->click();
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(panel.grab().save(folder + QStringLiteral("/resolve-conflict-panel.png")));
    panel.cancel();
}
