/*
 * Stacks the small views in one window, waits until it is on screen and saves a grab of it as a
 * PNG. Every widget ends up as a child of the window on the stack, which deletes them all at the
 * end.
 */
#include "controls/VLBlankView.h"
#include "controls/VLBorderView.h"
#include "controls/VLHorizontalResizeView.h"
#include "controls/VLScrollView.h"
#include "controls/VLStatusBarView.h"
#include "controls/VLZeroPixelSplitView.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Not a check of its own: a window holding each small view, for a person to look at.
TEST(VLSmallViewsScreenshotTests, SavesThePictureOfTheSmallViews)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QLabel(QStringLiteral("  Header above a border view"));
    layout->addWidget(header);
    auto *border = new VLBorderView;
    border->setFixedHeight(6);
    layout->addWidget(border);

    auto *split = new VLZeroPixelSplitView(Qt::Horizontal);
    auto *blank = new VLBlankView;
    blank->setMessageString(QStringLiteral("No Selection"));
    auto *scroll = new VLScrollView;
    // Forty lines are taller than the 320 pixel window, so the scroll view has something to
    // scroll.
    auto *list = new QLabel(QStringLiteral("Line\n").repeated(40));
    scroll->setWidget(list);
    split->addWidget(blank);
    split->addWidget(scroll);
    // The two sizes add up to the window width of 480, as the panes have no gap between them.
    split->setSizes({300, 180});
    layout->addWidget(split, 1);

    auto *grip = new VLHorizontalResizeView;
    grip->setFixedHeight(20);
    layout->addWidget(grip);
    auto *statusBar = new VLStatusBarView;
    statusBar->setFixedHeight(24);
    auto *status = new QLabel(QStringLiteral("  12 items"), statusBar);
    // The label is in no layout, so it is placed by hand; starting at y 2 keeps the top edge of
    // the status bar uncovered.
    status->setGeometry(0, 2, 200, 20);
    layout->addWidget(statusBar);

    window.resize(480, 320);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/small-views.png");
    const QPixmap picture = window.grab();
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
    // Reading the file back shows that a decodable picture of the full size was written.
    EXPECT_EQ(QImage(path).size(), picture.size());
}
