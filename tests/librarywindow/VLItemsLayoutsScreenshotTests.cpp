#include "VLItemsTestFixture.h"

#include "librarywindow/VLItemsArrayController.h"
#include "librarywindow/VLLibraryItemsController.h"
#include "model/VLItemEnclosure.h"

#include <QDir>
#include <QTest>

using namespace std::chrono_literals;

// Not a check of its own: a picture of each layout of the item list, with about twelve items, for a
// person to look at.
TEST_F(VLItemsTestFixture, SavesThePicturesOfTheItemLayouts)
{
    QStringList titles;
    for (int number = 12; number >= 1; --number)
        titles.append(QStringLiteral("Episode %1: a conversation about feeds").arg(number));
    auto feed = feedWithItems(titles);
    feed->objectInItemsAtIndex(0)->enclosure()->setURL(QUrl(QStringLiteral("https://example.com/episode-12.mp3")));
    undoManager().removeAllActions();

    window().resize(1100, 700);
    window().showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    window().sidebarController()->selectObject(feed);
    VLLibraryItemsController *pane = window().libraryItemsController();

    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto save = [&](const QString &name) {
        pane->itemsArrayController()->setSelectionIndexes({0});
        pane->itemsArrayController()->refreshView();
        VLTest::spinEventLoop(100ms);
        const QString path = folder + QStringLiteral("/items-%1.png").arg(name);
        ASSERT_TRUE(window().grab().save(path)) << path.toStdString();
    };
    pane->showPortraitPreview();
    save(QStringLiteral("portrait"));
    pane->showLandscapePreview();
    save(QStringLiteral("landscape"));
    pane->showSeasonsView();
    save(QStringLiteral("seasons"));
}
