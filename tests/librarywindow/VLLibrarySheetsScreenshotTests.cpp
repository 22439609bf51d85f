/*
 * Opens the library window's sheets, export dialog and Links menu one after another and saves each
 * as a PNG in the screenshot folder. The tests drive the real widgets with fixed sample data, and
 * their assertions cover only the preparation and the saving, not how anything looks. Each widget
 * is shown, filled in, grabbed and then closed before the next one opens, because they share the
 * same parent window.
 */
#include "VLLibraryWindowTestFixture.h"

#include "librarywindow/VLExportFeedAccessoryViewController.h"
#include "librarywindow/VLNewFeedPanel.h"
#include "librarywindow/VLLibraryToolbarController.h"
#include "librarywindow/VLReorderItemsPanel.h"
#include "librarywindow/VLReplaceLinksController.h"
#include "librarywindow/VLWebPageLinksController.h"
#include "model/VLTemplate.h"
#include "platform/VLAddressBook.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The assertions here end only this helper when they fail; the calling test goes on to its next
// picture.
void saveSheetPicture(QWidget &widget, const QString &name)
{
    // The macro has to expand to a plain string literal, since QStringLiteral works at compile
    // time.
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Gives pending layout and paint events time to run, so that the grab shows the finished
    // widget.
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
    // The ampersand and quotes show how the sheets deal with characters that are special in HTML.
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
    // This panel is a shared object that outlives the test, so it would otherwise stay open on the
    // window.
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
    // The accessory is added to the dialog's own grid layout, which only Qt's widget dialog
    // offers, not the platform's.
    exportPanel.setOption(QFileDialog::DontUseNativeDialog);
    exportPanel.setAcceptMode(QFileDialog::AcceptSave);
    exportPanel.setLabelText(QFileDialog::FileName, QStringLiteral("Export As:"));
    VLExportFeedAccessoryViewController accessory;
    auto *grid = qobject_cast<QGridLayout *>(exportPanel.layout());
    ASSERT_TRUE(grid);
    // Rows count from 0, so rowCount() is the first free row; the accessory goes below everything
    // else and spans the full width.
    grid->addWidget(&accessory, grid->rowCount(), 0, 1, grid->columnCount());
    accessory.setSavePanel(&exportPanel);
    accessory.setFeed(feed);
    exportPanel.show();
    saveSheetPicture(exportPanel, QStringLiteral("export-feed"));
    exportPanel.hide();
    // The layout made the dialog its parent, and a parent deletes its children. The accessory is a
    // local object, so it is detached again.
    accessory.setParent(nullptr);

    QMenu *menu = window().toolbarController()->linksMenu();
    // popup() returns at once, whereas exec() would block until the menu closed and leave no
    // chance to grab it.
    menu->popup(window().mapToGlobal(QPoint(200, 60)));
    saveSheetPicture(*menu, QStringLiteral("links-menu"));
    menu->hide();
}

// Not a check of its own: pictures of the New Feed sheet's steps and of its first-run form, for a person to
// look at.
TEST_F(VLLibraryWindowTestFixture, SavesThePicturesOfTheNewFeedSheetScreenshot)
{
    window().showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    // One fixed card keeps the pictures independent of the contacts on the machine. The panels
    // receive only a pointer, so the book is declared outside the loop and outlives them.
    const VLAddressBook book([] { return QList<VLAddressBook::Card>{{"Ada", "Lovelace", {"ada@example.com"}}}; });
    struct Step
    {
        const char *name;
        bool iTunes;
        bool sparkle;
    };
    for (const Step &step : {Step{"new-feed-standard", false, false}, Step{"new-feed-podcast", true, false},
                             Step{"new-feed-appcast", false, true}}) {
        VLNewFeedPanel panel;
        panel.setAddressBook(&book);
        panel.showNewFeedSheetForWindow(&window(), false, m_folder, nullptr);
        // The template step is pictured once, on the first pass, before next() leaves it.
        if (std::string(step.name) == "new-feed-standard")
            saveSheetPicture(panel, QStringLiteral("new-feed-templates"));
        std::shared_ptr<VLTemplate> itemTemplate = VLTemplate::globalCustomTemplate();
        // Both flags are set on each pass, so nothing carries over from the pass before.
        itemTemplate->setUseiTunesExtension(step.iTunes);
        itemTemplate->setUseSparkleExtension(step.sparkle);
        panel.setSelectedTemplate(itemTemplate);
        panel.next();
        panel.setTitle(QStringLiteral("Tom & \"Jerry\" Show"));
        saveSheetPicture(panel, QString::fromLatin1(step.name));
        panel.cancel();
    }
    VLNewFeedPanel firstRun;
    // Passing true asks for the first-run form, which is pictured without a template being chosen.
    firstRun.showNewFeedSheetForWindow(&window(), true, m_folder, nullptr);
    saveSheetPicture(firstRun, QStringLiteral("new-feed-first-run"));
    firstRun.cancel();
}
