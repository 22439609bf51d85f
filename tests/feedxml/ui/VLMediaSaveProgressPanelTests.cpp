/*
 * Drives the progress sheet of a media save through its life: shown on a window, switched from
 * indeterminate to determinate, cancelled and closed. Two owners stand in for the save's delegate,
 * one that also implements the panel's Cancel interface and one that does not. The tests read the
 * panel's bar, buttons and window state, and count how often the end handler runs.
 */
#include "VLTestSupport.h"

#include "feedxml/VLMediaFileSaveDelegate.h"
#include "feedxml/ui/VLMediaSavePanelDelegate.h"
#include "feedxml/ui/VLMediaSaveProgressPanel.h"

#include <QDir>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A save delegate that does not hear the Cancel button.
struct SilentSaveOwner : VLMediaFileSaveDelegate
{
    void mediaFileWillStartSave(VLMediaFile &) override {}
    void mediaFileDidUpdateProgress(VLMediaFile &, double) override {}
    void mediaFileDidEncounterError(VLMediaFile &, const VLError &) override {}
    void mediaFileDidCancelSave(VLMediaFile &) override {}
    void mediaFileDidFinishSave(VLMediaFile &) override {}
};

// One that does, as the item editor is.
struct CancellingSaveOwner : SilentSaveOwner, VLMediaSavePanelDelegate
{
    int cancelClicks = 0;
    void mediaSavePanelCancelButtonWasClicked(VLMediaSaveProgressPanel &) override { ++cancelClicks; }
};

// Qt draws a busy bar without a percentage when minimum and maximum are both 0.
bool isIndeterminate(const QProgressBar &bar)
{
    return bar.minimum() == 0 && bar.maximum() == 0;
}

TEST(VLMediaSaveProgressPanel, ShowingAgainResetsWhateverTheLastSaveLeft)
{
    QMainWindow window;
    // Showing the window creates its native handle, which the transient parent is compared with
    // below; before that windowHandle() is null.
    window.show();
    CancellingSaveOwner owner;
    VLMediaSaveProgressPanel panel;
    int ends = 0;
    // The markup in the name has to come back from displayName() unchanged.
    panel.showProgressSheetForFileWithName(QStringLiteral("Episode <b>1</b>.m4a"), &window, &owner,
                                           [&ends](int) { ++ends; });
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel.windowHandle()->transientParent(), window.windowHandle());
    EXPECT_TRUE(isIndeterminate(*panel.saveProgress()));
    EXPECT_EQ(panel.displayName(), QStringLiteral("Episode <b>1</b>.m4a"));

    // Determinate from 0 after the indeterminate phase, then the save's fractions.
    panel.setProgressMaxValue(1.0);
    EXPECT_FALSE(isIndeterminate(*panel.saveProgress()));
    EXPECT_EQ(panel.saveProgress()->value(), 0);
    // 0.5 and then 0.25 more make 0.75 of a maximum of 1.0. The bar counts in whole steps, so the
    // check is against three quarters of its own maximum.
    panel.setProgressValue(0.5);
    panel.incrementProgressBy(0.25);
    EXPECT_EQ(panel.saveProgress()->value(), panel.saveProgress()->maximum() * 3 / 4);
    panel.close();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(panel.cancelButton()->isEnabled());
    EXPECT_EQ(ends, 1);

    // Shown without an end handler this time. The count staying at 1 after the second close proves
    // that the first sheet's handler was dropped.
    panel.showProgressSheetForFileWithName(QStringLiteral("Other.m4a"), &window, &owner);
    EXPECT_TRUE(isIndeterminate(*panel.saveProgress()));
    EXPECT_TRUE(panel.cancelButton()->isEnabled());
    panel.setProgressMaxValue(200);
    EXPECT_EQ(panel.saveProgress()->value(), 0);
    // 50 of 200 is a quarter; the earlier maximum of 1.0 must not linger in the scaling.
    panel.setProgressValue(50);
    EXPECT_EQ(panel.saveProgress()->value(), panel.saveProgress()->maximum() / 4);

    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(panel.grab().save(folder + QStringLiteral("/media-save-sheet.png")));
    panel.close();
    EXPECT_EQ(ends, 1);
}

TEST(VLMediaSaveProgressPanel, CancelGoesBackToIndeterminateAndTellsAnOwnerThatListens)
{
    QMainWindow window;
    window.show();
    CancellingSaveOwner listening;
    SilentSaveOwner silent;
    VLMediaSaveProgressPanel panel;
    // The casts give the list one element type. The panel is handed a plain save delegate either
    // way, so it has to find out at run time whether the owner listens for Cancel.
    for (VLMediaFileSaveDelegate *owner : {static_cast<VLMediaFileSaveDelegate *>(&listening),
                                           static_cast<VLMediaFileSaveDelegate *>(&silent)}) {
        panel.showProgressSheetForFileWithName(QStringLiteral("a.m4a"), &window, owner);
        panel.setProgressMaxValue(1.0);
        panel.setProgressValue(0.4);
        QTest::mouseClick(panel.cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(isIndeterminate(*panel.saveProgress()));
        // The sheet stays until its owner hears the save end.
        EXPECT_TRUE(panel.isVisible());
        panel.close();
    }
    EXPECT_EQ(listening.cancelClicks, 1);
}

TEST(VLMediaSaveProgressPanel, ClosesWhenItsParentWindowIsGone)
{
    SilentSaveOwner owner;
    VLMediaSaveProgressPanel panel;
    int ends = 0;
    {
        // The window dies at the end of this block while the panel, declared outside it, lives on.
        // A child widget would be deleted along with its parent.
        QMainWindow window;
        window.show();
        panel.showProgressSheetForFileWithName(QStringLiteral("a.mov"), &window, &owner,
                                               [&ends](int) { ++ends; });
    }
    EXPECT_EQ(panel.parentWindow(), nullptr);
    panel.close();
    EXPECT_FALSE(panel.isVisible());
    // One call in total, whether the loss of the window or close() set it off.
    EXPECT_EQ(ends, 1);
}

} // namespace
