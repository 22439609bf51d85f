#include "VLLibraryWindowTestFixture.h"

#include "VLOpenedURLRecorder.h"
#include "VLPendingSheets.h"
#include "VLScriptedAlerts.h"
#include "VLHTTPHelperServer.h"
#include "feedxml/ui/VLDownloadFeedPanel.h"
#include "VLItemEditorCleanup.h"
#include "controls/VLOpenPanel.h"
#include "editors/VLItemEditController.h"
#include "feedxml/ui/VLReloadFeedPanel.h"
#include "librarywindow/VLReplaceLinksController.h"
#include "model/VLItemEnclosure.h"
#include "model/VLTemplate.h"
#include <QPushButton>
#include "controls/VLFileDialogSheet.h"
#include "librarywindow/VLExportFeedAccessoryViewController.h"
#include "librarywindow/VLItemsArrayController.h"
#include "librarywindow/VLLibraryCommandRegistry.h"
#include "librarywindow/VLLibraryItemsController.h"
#include "librarywindow/VLLibraryToolbarController.h"
#include "librarywindow/VLReorderItemsPanel.h"
#include "controls/VLToolbar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

// Adds to the window fixture a feed whose order can be checked and a way to read that order.
class VLLibraryCommandsTest : public VLLibraryWindowTestFixture
{
protected:
    // The file order B, A, C is neither ascending nor descending, so a sort in either direction is
    // visible. Titles and dates run the same way: A, B, C from oldest to newest.
    static inline const QByteArray DatedFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Dated</title><link>https://example.com/</link>
<description>Episodes</description>
<item><title>B middle</title><guid>b</guid><pubDate>Tue, 02 Jun 2026 10:00:00 GMT</pubDate></item>
<item><title>A oldest</title><guid>a</guid><pubDate>Mon, 01 Jun 2026 10:00:00 GMT</pubDate></item>
<item><title>C newest</title><guid>c</guid><pubDate>Wed, 03 Jun 2026 10:00:00 GMT</pubDate></item>
</channel></rss>
)";

    QStringList titles(const std::shared_ptr<VLFeed> &feed) const
    {
        QStringList list;
        for (const auto &item : feed->items())
            list.append(item->title());
        return list;
    }
};

TEST_F(VLLibraryCommandsTest, ReorderAsksTwiceSortsSavesAndCannotBeUndone)
{
    auto feed = placedFeed(*m_folder, QStringLiteral("dated.xml"), DatedFeed);
    select(feed);
    VLReorderItemsPanel &panel = VLReorderItemsPanel::sharedPanel();
    // Kept to prove that cancelling leaves the file untouched byte for byte, not only the items in
    // memory.
    const QByteArray before = fileBytes(feed->absoluteFilename());

    // Cancel in the sheet, then in the question: nothing changes.
    window().reorderItems();
    panel.cancel();
    {
        // Answers with button 1, which is Cancel in {"Reorder", "Cancel"}. The script ends with
        // this block, so the later question is recorded in m_alerts again.
        VLScriptedAlerts cancelling(1);
        window().reorderItems();
        panel.reorderItems();
        EXPECT_EQ(cancelling.alerts.size(), 1);
    }
    EXPECT_EQ(titles(feed), (QStringList{"B middle", "A oldest", "C newest"}));
    EXPECT_EQ(fileBytes(feed->absoluteFilename()), before);

    window().reorderItems();
    panel.setTag(1);
    // Descending order turns B, A, C into C, B, A, the newest first.
    panel.setAscending(false);
    panel.reorderItems();
    ASSERT_FALSE(m_alerts.isEmpty());
    EXPECT_EQ(m_alerts.constLast().messageText, QStringLiteral("Are you sure you want to reorder all items in the feed?"));
    EXPECT_EQ(m_alerts.constLast().buttonTitles, (QStringList{"Reorder", "Cancel"}));
    EXPECT_EQ(titles(feed), (QStringList{"C newest", "B middle", "A oldest"}));
    // The reorder leaves nothing on the undo stack, which is why the user is asked first.
    EXPECT_FALSE(undoManager().canUndo());
    // The test runs no event loop between the command and this read, so the new order has to be on
    // disk by the time the panel's reorderItems() returns.
    const QByteArray after = fileBytes(feed->absoluteFilename());
    EXPECT_LT(after.indexOf("C newest"), after.indexOf("A oldest"));
}

TEST_F(VLLibraryCommandsTest, CopyFeedURLAndSubscribeHandOnlyWebAddresses)
{
    auto feed = placedFeed(*m_folder, QStringLiteral("clean.xml"), CleanFeed);
    select(feed);
    // Puts something on the clipboard first: for a feed without a source URL the command must
    // clear it, not leave the old text to be pasted by mistake.
    QApplication::clipboard()->setText(QStringLiteral("old"));
    window().copyFeedURL();
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());

    feed->feedAttributes()->setSourceURL(QUrl(QStringLiteral("http://example.com/feed.xml")));
    window().copyFeedURL();
    // The address is offered both as a URL and as plain text, so either kind of paste target can
    // take it.
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl("http://example.com/feed.xml")});
    EXPECT_EQ(data->text(), QStringLiteral("http://example.com/feed.xml"));

    // The file and javascript schemes are recorded as well, so an attempt to open such an address
    // would show up as an extra entry in the list.
    VLOpenedURLRecorder recorder({QStringLiteral("http"), QStringLiteral("itpc"), QStringLiteral("file"),
                                  QStringLiteral("javascript")});
    window().subscribeToFeed();
    // Opens the same address with its scheme changed from http to itpc.
    window().subscribeToPodcast();
    // A file address must not be handed to the desktop, so the list below still holds only the two
    // earlier entries.
    feed->feedAttributes()->setSourceURL(QUrl(QStringLiteral("file:///etc/passwd")));
    window().subscribeToFeed();
    EXPECT_EQ(recorder.openedURLs,
              (QList<QUrl>{QUrl("http://example.com/feed.xml"), QUrl("itpc://example.com/feed.xml")}));
}

TEST_F(VLLibraryCommandsTest, FindShowsAHiddenToolbarAndFocusesTheSearchField)
{
    auto feed = placedFeed(*m_folder, QStringLiteral("clean.xml"), CleanFeed);
    select(feed);
    window().showWindow();
    // Visibility and keyboard focus can be judged only for a window that is on the screen, so the
    // test stops here if it never gets there.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    VLToolbar *toolbar = window().toolbarController()->toolbar();
    // The search field sits in the toolbar, so the command has to show the toolbar before it can
    // give the field the focus.
    toolbar->hide();
    window().findItems();
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), window().toolbarController()->searchField());
    EXPECT_TRUE(window().canFindItems());
}

TEST_F(VLLibraryCommandsTest, TheToolbarsButtonsComeAlive)
{
    auto feed = placedFeed(*m_folder, QStringLiteral("clean.xml"), CleanFeed);
    select(feed);
    window().showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    // Called directly, so the buttons reflect the current selection when they are read on the next
    // lines.
    window().toolbarController()->validateVisibleItems();
    EXPECT_TRUE(window().toolbarController()->addItemButton()->isEnabled());
    EXPECT_TRUE(window().toolbarController()->reloadButton()->isEnabled());
    EXPECT_TRUE(window().canNewItem());
    select(nullptr);
    window().toolbarController()->validateVisibleItems();
    EXPECT_FALSE(window().toolbarController()->reloadButton()->isEnabled());

    // The Links menu for a podcast without an address: its entries, disabled.
    feed->setUseiTunesExtension(true);
    select(feed);
    QMenu *links = window().toolbarController()->linksMenu();
    // The signal Qt sends before a menu opens is emitted by hand, so the entries are brought up to
    // date without a popup on the screen.
    emit links->aboutToShow();
    QStringList names;
    for (const QAction *action : links->actions()) {
        names.append(action->objectName());
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    }
    EXPECT_EQ(names, (QStringList{"subscribeToPodcast", "submitToiTunes", "showLinksPanel", "copyFeedURL"}));
}

TEST_F(VLLibraryCommandsTest, ExportWritesTheFeedOrSaysWhyNot)
{
    auto feed = placedFeed(*m_folder, QStringLiteral("clean.xml"), CleanFeed);
    select(feed);
    const QString target = VLTest::makeTemporaryFolder();
    // The presenter below holds this variable by reference, so giving it a new path later steers
    // the second export through the same lambda.
    QString chosen = target + QStringLiteral("/export.xml");
    VLFileDialogSheet::Presenter previous =
        VLFileDialogSheet::setPresenter([&chosen](QFileDialog *dialog, VLFileDialogSheet::Completion completion) {
            EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Export"));
            EXPECT_EQ(VLExportFeedAccessoryViewController::nameInSavePanel(dialog), QStringLiteral("clean.xml"));
            dialog->selectFile(chosen);
            completion(true);
        });
    // Format 0 is stored beforehand, so the dialog proposes clean.xml whatever format another test
    // used last.
    VLUserDefaults::standardUserDefaults().setObject(qint64(0),
                                                     VLExportFeedAccessoryViewController::LastUsedFeedExportFormatKey);
    window().saveDocumentAs();
    EXPECT_TRUE(fileBytes(target + QStringLiteral("/export.xml")).contains("<title>Two</title>"));
    // The folder of the chosen file is remembered, not the path of the file.
    EXPECT_EQ(VLUserDefaults::standardUserDefaults().objectForKey(QStringLiteral("VLLastFileExportDirectory")).toString(),
              target);
    EXPECT_TRUE(m_alerts.isEmpty());

    // The folder "missing" does not exist and is not created for the export, so writing fails and
    // exactly one alert explains it.
    chosen = target + QStringLiteral("/missing/export.xml");
    window().saveDocumentAs();
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_EQ(m_alerts.value(0).messageText, QStringLiteral("The feed could not be saved."));
    // The lambda refers to a local variable of this test, so it must not stay installed after the
    // test returns.
    VLFileDialogSheet::setPresenter(previous);
    VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("VLLastFileExportDirectory"));
}

TEST_F(VLLibraryCommandsTest, ACancelledReloadStillSelectsTheFirstRow)
{
    auto feed = placedFeed(*m_folder, QStringLiteral("dated.xml"), DatedFeed);
    select(feed);
    VLItemsArrayController *list = window().libraryItemsController()->itemsArrayController();
    // Selects the last of the three rows first; otherwise finding row 0 selected afterwards would
    // prove nothing.
    list->setSelectionIndexes({2});
    window().reloadFeed();
    // The next line uses the panel's button, so a panel that did not open has to end the test
    // here.
    ASSERT_TRUE(window().reloadFeedPanel());
    window().reloadFeedPanel()->cancelButton()->click();
    EXPECT_EQ(list->selectionIndexes(), QList<qsizetype>{0});
}

TEST_F(VLLibraryCommandsTest, ReplaceLinksClosesTheFeedsEditorsFirst)
{
    auto feed = placedFeed(*m_folder, QStringLiteral("clean.xml"), CleanFeed);
    select(feed);
    VLItemEditController *editor = VLItemEditManager::sharedManager().editorForItem(feed->objectInItemsAtIndex(0));
    editor->showWindow();
    // The title is changed through the editor's own item, which gives the editor unsaved changes
    // to ask about.
    editor->item()->setTitle(QStringLiteral("edited"));
    // The editor learns of the change through the event loop. Without itemEdited() being true it
    // would close without a question and the rest of the test would wait for nothing.
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor->itemEdited());

    // Holds the sheets back unanswered until answer() is called, so the test can look at the state
    // while a question is open.
    VLPendingSheets sheets;
    // Refusing to close keeps the sheet closed.
    window().replaceLinks();
    VLTest::waitUntil([&] { return !sheets.pending.isEmpty(); });
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.pending.first().alert.messageText,
              QStringLiteral("Do you want to save the changes to this item before closing?"));
    // Answer 1 refuses to close the editor, and the command stops there.
    sheets.answer(1);
    QCoreApplication::processEvents();
    // The controller may not have been made at all or may just be hidden; both count as not shown.
    EXPECT_TRUE(!window().replaceLinksController() || !window().replaceLinksController()->isVisible());

    // Closing without saving opens it.
    window().replaceLinks();
    VLTest::waitUntil([&] { return !sheets.pending.isEmpty(); });
    ASSERT_EQ(sheets.pending.size(), 1);
    // Answer 2 closes the editor without saving, which lets the command go on.
    sheets.answer(2);
    // The controller is made only after the editors are gone, some event loop turns later, so the
    // test waits for it before using it.
    VLTest::waitUntil([&] { return window().replaceLinksController() != nullptr; });
    ASSERT_TRUE(window().replaceLinksController());
    EXPECT_TRUE(window().replaceLinksController()->isVisible());
    EXPECT_TRUE(VLItemEditManager::sharedManager().editors().isEmpty());
    window().replaceLinksController()->cancel();
    // The editors belong to a shared manager, so one left open would reach the next test.
    VLTest::closeAllItemEditors();
}

TEST_F(VLLibraryCommandsTest, NewItemWithEnclosureTurnsTheEnclosureRowOnInACopyOfTheTemplate)
{
    auto feed = placedFeed(*m_folder, QStringLiteral("clean.xml"), CleanFeed);
    select(feed);
    std::shared_ptr<VLTemplate> libraryTemplate = m_library->defaultTemplate();
    // The settings come back as a copy, so the changed map has to be set on the template again to
    // take effect.
    QVariantMap settings = libraryTemplate->itemViewSettings();
    settings.insert(QStringLiteral("enclosure"), false);
    libraryTemplate->setItemViewSettings(settings);
    // With no template of its own and the row off in the library's, the feed forces the command to
    // make a copy before it can turn the row on.
    feed->feedAttributes()->setItemTemplate(nullptr);
    const QString file = VLTest::makeTemporaryFolder() + QStringLiteral("/episode.mp3");
    writeFile(file, QByteArray(64, 'x'));
    VLOpenPanel::Presenter previous =
        VLOpenPanel::setPresenter([&file](const VLOpenPanel::Request &, VLOpenPanel::Completion completion) {
            completion(file);
        });
    // The counter behind this pointer keeps running, so it can be read again after each step.
    auto changes = countNotifications(VLItemTemplateDidChangeNotification);

    window().newItemWithEnclosure();
    const std::shared_ptr<VLTemplate> own = feed->feedAttributes()->itemTemplate();
    ASSERT_TRUE(own);
    // The feed gets a separate object with the row on, while the library's template keeps it off,
    // so other feeds using that template are not changed.
    EXPECT_NE(own, libraryTemplate);
    EXPECT_EQ(own->templateType(), VLTemplate::FeedTemplateType);
    EXPECT_TRUE(own->itemViewSettings().value(QStringLiteral("enclosure")).toBool());
    EXPECT_FALSE(libraryTemplate->itemViewSettings().value(QStringLiteral("enclosure")).toBool());
    ASSERT_EQ(VLItemEditManager::sharedManager().editors().size(), 1);
    EXPECT_FALSE(VLItemEditManager::sharedManager().editors().first()->item()->enclosure()->url().isEmpty());
    // Neither the new template nor the new item can be undone at this point.
    EXPECT_FALSE(undoManager().canUndo());
    // Kept for the second run, where the feed already has its own template with the row on: the
    // same object must stay and no further notification may be sent.
    const int changesAfterFirst = *changes;
    EXPECT_GE(changesAfterFirst, 1);

    // Closed between the runs, so the second command starts without the first one's editor.
    VLTest::closeAllItemEditors();
    window().newItemWithEnclosure();
    EXPECT_EQ(feed->feedAttributes()->itemTemplate(), own);
    EXPECT_EQ(*changes, changesAfterFirst);
    VLTest::closeAllItemEditors();
    VLOpenPanel::setPresenter(previous);
}

TEST_F(VLLibraryCommandsTest, RevealOpensTheFolderWhenNoFileManagerAnswers)
{
    auto feed = placedFeed(*m_folder, QStringLiteral("clean.xml"), CleanFeed);
    window().sidebarController()->selectObject(feed);
    VLOpenedURLRecorder recorder;
    window().revealFile();
    // Without a desktop session bus (as here), the folder holding the file opens.
    ASSERT_EQ(recorder.openedURLs.size(), 1);
    // Both paths are made canonical first, so a symbolic link in the path of the temporary folder
    // does not make equal folders look different.
    EXPECT_EQ(QFileInfo(recorder.openedURLs.first().toLocalFile()).canonicalFilePath().toStdString(),
              QFileInfo(m_folder->absoluteFilename()).canonicalFilePath().toStdString());
}

TEST_F(VLLibraryCommandsTest, ADownloadedFeedIsStoredUnderItsTitleInTheSelectedFolder)
{
    VLHTTPHelperServer server;
    QString problem;
    ASSERT_TRUE(server.start(QStringLiteral("user"), QStringLiteral("secret"), &problem)) << problem.toStdString();
    // The title holds a slash, which cannot stand in a file name, and the served file has another
    // name. A result of A-B.xml therefore shows that the name comes from the title, with the slash
    // replaced.
    writeFile(server.documentFolder() + QStringLiteral("/slash.xml"),
              QByteArray(MinimalChannelFile).replace("<title>Show</title>", "<title>A/B</title>"));
    window().sidebarController()->selectObject(m_folder);

    // The same address is loaded twice: the second time A-B.xml is taken, so a number is added and
    // the first feed is not overwritten.
    for (const QString &expected : {QStringLiteral("A-B.xml"), QStringLiteral("A-B 1.xml")}) {
        window().importURL();
        VLDownloadFeedPanel *panel = window().importURLPanel();
        ASSERT_TRUE(panel);
        panel->addressField()->setText(server.url(QStringLiteral("/slash.xml")).toString());
        QTest::mouseClick(panel->defaultButton(), Qt::LeftButton);
        // Ends on success, when the panel hides, or on an alert, so a failure is reported by the
        // next line instead of using up the 30 seconds.
        ASSERT_TRUE(VLTest::waitUntil([&] { return !panel->isVisible() || !m_alerts.isEmpty(); }, std::chrono::seconds(30)));
        ASSERT_TRUE(m_alerts.isEmpty()) << m_alerts.first().informativeText.toStdString();
        const auto feed = window().sidebarController()->selectedFeed();
        ASSERT_TRUE(feed);
        EXPECT_EQ(feed->filename(), expected);
        EXPECT_EQ(feed->parentFolder(), m_folder);
        // Only the file name is altered; the title inside the file keeps its slash.
        EXPECT_TRUE(fileBytes(m_folder->absoluteFilename() + u'/' + expected).contains("<title>A/B</title>"));
        EXPECT_TRUE(feed->feedAttributes()->lastReloaded().isValid());
        EXPECT_FALSE(undoManager().canUndo());
        // The import selected the new feed, so the folder is selected again to give the second
        // round the same start.
        window().sidebarController()->selectObject(m_folder);
    }
}

TEST_F(VLLibraryCommandsTest, ImportingFilesLinksOrCopiesThemAndSelectsTheFirst)
{
    const QString outside = VLTest::makeTemporaryFolder();
    for (const QString &name : {QStringLiteral("one.xml"), QStringLiteral("two.xml")})
        writeFile(outside + u'/' + name, MinimalChannelFile);
    writeFile(outside + QStringLiteral("/broken.xml"), "not a feed");
    // A feed document is a folder with the feed inside, so a plain folder of that name will do
    // here. One such path among the chosen ones is enough to rule out linking, even next to an
    // ordinary file.
    QDir(outside).mkdir(QStringLiteral("show.vlfeed"));
    EXPECT_FALSE(VLLibraryController::linkFilesAllowedForPaths({outside + QStringLiteral("/one.xml"),
                                                                outside + QStringLiteral("/show.vlfeed")}));
    EXPECT_TRUE(VLLibraryController::linkFilesAllowedForPaths({outside + QStringLiteral("/one.xml")}));

    // Filled in before each import; the presenter reads it by reference when the dialog is shown.
    QStringList chosen;
    VLFileDialogSheet::Presenter previous = VLFileDialogSheet::setPresenter(
        [&](QFileDialog *dialog, VLFileDialogSheet::Completion completion) {
            EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Import"));
            auto *linkBox = dialog->findChild<QCheckBox *>(QStringLiteral("linkFilesButton"));
            EXPECT_TRUE(linkBox);
            dialog->setDirectory(outside);
            // This is the name field inside Qt's own file dialog. Several files are given there as
            // quoted names with spaces between them, such as "one.xml" "two.xml".
            auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QStringList quoted;
            for (const QString &name : std::as_const(chosen))
                quoted << u'"' + name + u'"';
            nameField->setText(quoted.join(u' '));
            // Text set from code selects no file in the dialog's list, so the signal is sent by
            // hand before the link box is read.
            emit dialog->currentChanged(outside + u'/' + chosen.value(0));
            EXPECT_TRUE(linkBox->isEnabled());
            // Linking makes each imported feed an alias, and the chosen files stay where they are.
            linkBox->setChecked(true);
            completion(true);
        });
    window().sidebarController()->selectObject(m_folder);
    chosen = {QStringLiteral("one.xml"), QStringLiteral("two.xml")};
    window().importFile();
    ASSERT_EQ(m_folder->allFeeds().size(), 2);
    for (const auto &feed : m_folder->allFeeds())
        EXPECT_TRUE(feed->isAlias()) << feed->filename().toStdString();
    EXPECT_EQ(window().sidebarController()->selectedFeed(), m_folder->allFeeds().first());
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/one.xml")));

    // A failure in the middle asks whether to go on; Cancel stops the rest, the feeds before it stay.
    window().sidebarController()->selectObject(m_folder);
    // The broken file stands in the middle, so the test sees both what happened before the failure
    // and that nothing follows it.
    chosen = {QStringLiteral("one.xml"), QStringLiteral("broken.xml"), QStringLiteral("two.xml")};
    {
        // Button 1 is Cancel in {"Continue", "Cancel"}.
        VLScriptedAlerts cancelling(1);
        window().importFile();
        ASSERT_EQ(cancelling.alerts.size(), 1);
        EXPECT_EQ(cancelling.alerts.first().messageText, QStringLiteral("The feed broken.xml could not be imported."));
        EXPECT_EQ(cancelling.alerts.first().buttonTitles, (QStringList{"Continue", "Cancel"}));
    }
    // The two feeds from the first import plus one.xml again make 3: broken.xml failed and two.xml
    // was not reached. The selection goes to the one feed this import added, which is the last.
    EXPECT_EQ(m_folder->allFeeds().size(), 3);
    EXPECT_EQ(window().sidebarController()->selectedFeed(), m_folder->allFeeds().constLast());
    VLFileDialogSheet::setPresenter(previous);
}

TEST_F(VLLibraryCommandsTest, FilesOpenedFromTheDesktopSelectKnownFeedsAndImportNewOnes)
{
    auto known = placedFeed(*m_folder, QStringLiteral("known.xml"), CleanFeed);
    const QString outside = VLTest::makeTemporaryFolder() + QStringLiteral("/new.xml");
    writeFile(outside, MinimalChannelFile);
    window().sidebarController()->selectObject(m_folder);
    // A file that is already a feed of the library is only looked up; the other is brought in as a
    // copy, not an alias. The known feed comes first in the list, so it gets the selection
    // although it was not imported.
    window().importFiles({known->absoluteFilename(), outside});
    ASSERT_EQ(m_folder->allFeeds().size(), 2);
    EXPECT_FALSE(m_folder->allFeeds().constLast()->isAlias());
    EXPECT_EQ(m_folder->allFeeds().constLast()->filename(), QStringLiteral("new.xml"));
    EXPECT_EQ(window().sidebarController()->selectedFeed(), known);

    // Opening a known file by itself adds nothing, so the count stays at 2.
    window().importFiles({known->absoluteFilename()});
    EXPECT_EQ(m_folder->allFeeds().size(), 2);
}

TEST_F(VLLibraryCommandsTest, ExportAsAFeedDocument)
{
    auto feed = placedFeed(*m_folder, QStringLiteral("clean.xml"), CleanFeed);
    select(feed);
    const QString target = VLTest::makeTemporaryFolder();
    VLFileDialogSheet::Presenter previous =
        VLFileDialogSheet::setPresenter([&](QFileDialog *dialog, VLFileDialogSheet::Completion completion) {
            auto *accessory = dialog->findChild<VLExportFeedAccessoryViewController *>();
            EXPECT_TRUE(accessory);
            // Changing the format while the dialog is open also changes the proposed name, from
            // clean.xml to Clean.vlfeed.
            accessory->setExportFormat(1);
            EXPECT_EQ(VLExportFeedAccessoryViewController::nameInSavePanel(dialog), QStringLiteral("Clean.vlfeed"));
            // Only the folder is chosen here, so the export has to use the name proposed for the
            // new format.
            dialog->setDirectory(target);
            completion(true);
        });
    window().saveDocumentAs();
    // The exported document is a folder, and the feed itself lies in it as feed.xml.
    EXPECT_TRUE(fileBytes(target + QStringLiteral("/Clean.vlfeed/feed.xml")).contains("<title>Two</title>"));
    EXPECT_TRUE(m_alerts.isEmpty());
    VLFileDialogSheet::setPresenter(previous);
    // The export stored its folder and format; both are cleared so that later exports do not start
    // with format 1.
    VLUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("VLLastFileExportDirectory"));
    VLUserDefaults::standardUserDefaults().removeObjectForKey(
        VLExportFeedAccessoryViewController::LastUsedFeedExportFormatKey);
}
