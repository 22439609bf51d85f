#include "../model/VLLibraryTestFixture.h"

#include "VLModalWidgets.h"
#include "VLTestSupport.h"
#include "app/VLAddItemLink.h"
#include "app/VLAddItemLinkOpener.h"
#include "app/VLLibraryPicker.h"
#include "app/VLWidgetPresenters.h"
#include "librarywindow/VLLibraryController.h"
#include "librarywindow/VLMainMenuBar.h"
#include "platform/VLAlert.h"
#include "platform/VLCredentialsRequest.h"

#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

using VLFileMenuScreenshotTest = VLLibraryTestFixture;

// The File menu and the question a link from outside asks before it adds an item, saved to
// build/screenshots/ for a look by eye. On a real X server: QT_QPA_PLATFORM=xcb xvfb-run -a
// build/tests/app/app_tests --gtest_filter='*FileMenuScreenshot*'
TEST_F(VLFileMenuScreenshotTest, FileMenuAndLinkConfirmation)
{
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    auto library = installNewLibrary(true);
    auto feed = placedFeed(*makeFolder(*library, QStringLiteral("Shows")), QStringLiteral("show.xml"),
                           R"(<?xml version="1.0"?>
<rss version="2.0"><channel><title>Evening Notes</title><link>https://example.com/</link><description>D</description>
</channel></rss>)");

    VLLibraryController window;
    window.resize(900, 600);
    window.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int saved = 0;
    for (QAction *action : window.mainMenuBar()->actions()) {
        QMenu *menu = action->menu();
        if (!menu || menu->title() != u"File")
            continue;
        menu->popup(window.mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::qWait(100);
        ++saved;
        EXPECT_TRUE(menu->grab().save(folder + QStringLiteral("/file-menu.png")));
        menu->hide();
    }
    // The window's feed commands and the library's share one File menu.
    EXPECT_EQ(saved, 1);

    // The program's own message boxes, in place of the fixture's answers, until the end of the test.
    VLAlert::Presenter previousAlerts = VLAlert::setPresenter({});
    VLAlert::SheetPresenter previousSheets = VLAlert::setSheetPresenter({});
    VLLibraryPicker::Presenter previousPicker = VLLibraryPicker::setPresenter({});
    VLCredentialsRequest::Presenter previousCredentials = VLCredentialsRequest::setPresenter({});
    VLWidgetPresenters::install();
    QString boxTitle;
    VLTest::whenDialogShown<QMessageBox>([&](QMessageBox &box) {
        boxTitle = box.text();
        QTest::qWait(100);
        EXPECT_TRUE(box.grab().save(folder + QStringLiteral("/link-confirmation.png")));
        box.reject();
    });
    VLAddItemLink link;
    link.title = QStringLiteral("A walk by the river");
    link.link = QUrl(QStringLiteral("https://example.com/walk"));
    VLAddItemLinkOpener::openLink(link, feed);
    VLAlert::setPresenter(std::move(previousAlerts));
    VLAlert::setSheetPresenter(std::move(previousSheets));
    VLLibraryPicker::setPresenter(std::move(previousPicker));
    VLCredentialsRequest::setPresenter(std::move(previousCredentials));
    EXPECT_EQ(boxTitle, QStringLiteral("Add an item to \"Evening Notes\"?"));
    EXPECT_EQ(feed->countOfItems(), 0);
}
