/*
 * Shows the library window with a feed of six items, plays three drags over it and saves a picture
 * of each. The events are built by hand and sent to the views, because a real drag would run a
 * loop of its own until the mouse button is released.
 */
#include "VLItemsTestFixture.h"

#include "librarywindow/VLItemsArrayController.h"
#include "librarywindow/VLItemsTableView.h"
#include "librarywindow/VLLibraryItemsController.h"
#include "librarywindow/VLSidebarModel.h"
#include "librarywindow/VLSidebarOutlineView.h"
#include "model/VLPasteboardTypes.h"

#include <QApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QTest>

using namespace std::chrono_literals;

// Not a check of its own: pictures of drags held over the item list (a reorder between rows, links on the
// whole list) and over the sidebar (a feed row on a folder), for a person to look at.
TEST_F(VLItemsTestFixture, SavesThePicturesOfTheDropIndicators)
{
    QStringList titles;
    for (int number = 6; number >= 1; --number)
        titles.append(QStringLiteral("Episode %1").arg(number));
    auto feed = feedWithItems(titles);
    window().resize(1100, 700);
    window().showWindow();
    // Row rectangles and pictures need a window that is laid out and on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    window().sidebarController()->selectObject(feed);
    VLItemsArrayController *list = window().libraryItemsController()->itemsArrayController();
    VLItemsTableView *table = list->itemsTable();
    ASSERT_NE(table, nullptr);

    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Positions are in the coordinates of the viewport, the widget that gets the drag events of an
    // item view. The data stays the caller's and has to outlive the call.
    const auto holdDrag = [&](QWidget *viewport, const QPoint &position, const QMimeData *data,
                              Qt::DropActions actions, const QString &name) {
        QDragEnterEvent enter(position, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(position, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        // Gives the view time to paint its indicator before the picture is taken.
        VLTest::spinEventLoop(100ms);
        const QString path = folder + QStringLiteral("/drop-%1.png").arg(name);
        EXPECT_TRUE(window().grab().save(path)) << path.toStdString();
        // Ends the drag, so that its indicator does not show in the next picture.
        QDragLeaveEvent leave;
        QApplication::sendEvent(viewport, &leave);
    };

    list->setSelectionIndexes({0});
    const std::unique_ptr<QMimeData> rows = list->mimeDataForRows({0});
    const QRect third = table->visualRect(table->model()->index(2, 0));
    // One pixel below the upper edge of the third row aims between two rows; the links below use
    // the row's centre.
    holdDrag(table->viewport(), QPoint(third.center().x(), third.top() + 1), rows.get(), Qt::MoveAction | Qt::CopyAction,
             QStringLiteral("items-reorder"));

    QMimeData links;
    // The format has the address on its first line and the title on the second.
    links.setData(VLPasteboardTypes::MozURLMimeType, "https://example.com/a\nA");
    holdDrag(table->viewport(), third.center(), &links, Qt::CopyAction, QStringLiteral("items-links"));

    VLSidebarController *sidebar = window().sidebarController();
    const std::unique_ptr<QMimeData> feedRow = sidebar->mimeDataForItems({feed});
    VLSidebarOutlineView *outline = sidebar->sidebarOutline();
    const QRect folderRow = outline->visualRect(sidebar->sidebarModel()->indexOfItem(m_folder.get()));
    holdDrag(outline->viewport(), folderRow.center(), feedRow.get(), Qt::CopyAction, QStringLiteral("sidebar-row"));
}
