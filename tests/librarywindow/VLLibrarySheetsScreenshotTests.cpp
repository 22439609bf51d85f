#include "VLLibraryWindowTestFixture.h"

#include "librarywindow/VLExportFeedAccessoryViewController.h"
#include "librarywindow/VLLibraryToolbarController.h"
#include "librarywindow/VLReorderItemsPanel.h"
#include "librarywindow/VLReplaceLinksController.h"
#include "librarywindow/VLWebPageLinksController.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace std::chrono_literals;

namespace {

void saveSheetPicture(QWidget &widget, const QString &name)
{
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    VLTest::spinEventLoop(50ms);
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    ASSERT_TRUE(widget.grab().save(path)) << path.toStdString();
}

} // namespace

// Not a check of its own: pictures of the library window's sheets and its Links menu, for a person to
// look at.
TEST_F(VLLibraryWindowTestFixture, SavesThePicturesOfTheLibrarySheetsScreenshot)
{
    auto feed = placedFeed(*m_folder, QStringLiteral("show.xml"), CleanFeed);
    feed->setTitle(QStringLiteral("Tom & \"Jerry\" Show"));
    feed->feedAttributes()->setSourceURL(QUrl(QStringLiteral("https://example.com/show.xml")));
    feed->setUseiTunesExtension(true);
    undoManager().removeAllActions();
    select(feed);
    window().showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));

    VLReorderItemsPanel &reorder = VLReorderItemsPanel::sharedPanel();
    reorder.showSheetOnWindow(&window(), nullptr);
    saveSheetPicture(reorder, QStringLiteral("reorder-items"));
    reorder.cancel();

    VLReplaceLinksController replace;
    replace.showSheetOnWindow(&window(), feed, nullptr);
    replace.findField()->setText(QStringLiteral("https://example.com/"));
    replace.replaceField()->setText(QStringLiteral("https://cdn.example.net/"));
    saveSheetPicture(replace, QStringLiteral("replace-links"));
    replace.cancel();

    VLWebPageLinksController links;
    links.showSheetOnWindow(&window(), feed, nullptr);
    saveSheetPicture(links, QStringLiteral("web-page-links"));
    links.close();

    QFileDialog exportPanel(&window());
    exportPanel.setOption(QFileDialog::DontUseNativeDialog);
    exportPanel.setAcceptMode(QFileDialog::AcceptSave);
    exportPanel.setLabelText(QFileDialog::FileName, QStringLiteral("Export As:"));
    VLExportFeedAccessoryViewController accessory;
    auto *grid = qobject_cast<QGridLayout *>(exportPanel.layout());
    ASSERT_TRUE(grid);
    grid->addWidget(&accessory, grid->rowCount(), 0, 1, grid->columnCount());
    accessory.setSavePanel(&exportPanel);
    accessory.setFeed(feed);
    exportPanel.show();
    saveSheetPicture(exportPanel, QStringLiteral("export-feed"));
    exportPanel.hide();
    accessory.setParent(nullptr);

    QMenu *menu = window().toolbarController()->linksMenu();
    menu->popup(window().mapToGlobal(QPoint(200, 60)));
    saveSheetPicture(*menu, QStringLiteral("links-menu"));
    menu->hide();
}
