/*
 * These tests drive the channel info pane through its own widgets and check each edit in the feed
 * model, and in places in the saved feed file, the pane's controls and the undo manager. The
 * fixture opens a new pane on the podcast feed for every test, and a second, plain feed serves to
 * show what happens when the edited feed is not the one on screen. Tests call endEvent() between
 * edits so that one undo() takes back one edit. The stylesheet tests add helpers for the table
 * inside the same pane, while the image menu rules are checked without a pane, from plain image
 * states.
 */
#include "VLFeedInfoTestFixture.h"
#include "VLPaintCounter.h"
#include "VLTestSupport.h"

#include "controls/VLErrorMessagePopupPanel.h"
#include "controls/VLOpenPanel.h"
#include "controls/VLTableView.h"
#include "editors/VLStandardInfoViewController.h"
#include "editors/VLStylesheetTableModel.h"
#include "editors/VLStylesheetsArrayController.h"
#include "model/VLFeed.h"
#include "model/VLFeedImage.h"
#include "model/VLFeedSkipDay.h"
#include "model/VLFeedSkipHour.h"
#include "model/VLXMLStylesheet.h"
#include "platform/VLUndoManager.h"
#include "publishing/VLFeedImageUpload.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

class VLStandardInfoPaneTest : public VLFeedInfoTestFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because it provides m_podcast, which the pane is given two
        // lines below.
        VLFeedInfoTestFixture::SetUp();
        m_pane = std::make_unique<VLStandardInfoViewController>();
        m_pane->setSelectedFeed(m_podcast);
    }

    void TearDown() override
    {
        // The pane goes before the base fixture is torn down, so it does not outlive the fixture
        // whose feeds it shows.
        m_pane.reset();
        VLFeedInfoTestFixture::TearDown();
    }

    // Returns the ids of the checked buttons in ascending order, so expected lists do not depend
    // on the order in which the group holds its buttons. An empty list means nothing is checked.
    QList<int> checkedCells(QButtonGroup *group) const
    {
        QList<int> tags;
        for (QAbstractButton *cell : group->buttons()) {
            if (cell->isChecked())
                tags.append(group->id(cell));
        }
        std::sort(tags.begin(), tags.end());
        return tags;
    }

    // Reads the file from disk rather than asking the model, so a match proves that the edit was
    // also written out.
    QString feedFile(const std::shared_ptr<VLFeed> &feed) const
    {
        return QString::fromUtf8(fileBytes(feed->feedFileURL().toLocalFile()));
    }

    std::unique_ptr<VLStandardInfoViewController> m_pane;
};

TEST_F(VLStandardInfoPaneTest, SkipDaysAreOneUndoStepEach)
{
    const auto &days = VLFeedSkipDay::allDays();
    // The podcast starts without skip days, so setting an empty list is no change and must leave
    // the undo stack empty.
    m_pane->setSkipDaysForFeed({}, m_podcast);
    EXPECT_FALSE(undoManager().canUndo());

    // A click on Monday's cell: the feed file says so, one step named for it.
    m_pane->skipDaysGroup()->button(1)->click();
    endEvent();
    // Button ids follow the positions in allDays(): id 1 is the day at index 1, Monday. The grid
    // and the model list have to keep the same order.
    EXPECT_EQ(m_podcast->skipDays(), QList<std::shared_ptr<VLFeedSkipDay>>{days.at(1)});
    EXPECT_TRUE(feedFile(m_podcast).contains(QStringLiteral("<day>Monday</day>")));
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Change Skip Days"));

    // The same list again registers nothing.
    m_pane->setSkipDaysForFeed({days.at(1)}, m_podcast);
    endEvent();
    // A single undo has to reach the empty list. Had the repeated call above registered a step,
    // this would only take back that one, and canUndo() would still be true below.
    undoManager().undo();
    EXPECT_TRUE(m_podcast->skipDays().isEmpty());
    EXPECT_TRUE(checkedCells(m_pane->skipDaysGroup()).isEmpty());
    EXPECT_FALSE(undoManager().canUndo());
    undoManager().redo();
    // Redo has to refresh the grid as well as the model, so cell 1 is checked again without a
    // click.
    EXPECT_EQ(checkedCells(m_pane->skipDaysGroup()), QList<int>{1});
}

TEST_F(VLStandardInfoPaneTest, UndoingSkipHoursOfAnotherFeedLeavesTheGrid)
{
    const auto &hours = VLFeedSkipHour::allHours();
    m_pane->setSkipHoursForFeed({hours.at(3), hours.at(4)}, m_podcast);
    endEvent();
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Change Skip Hours"));
    // From here the podcast is no longer the shown feed, so its undo step refers to a feed whose
    // hours the grid must not display.
    m_pane->setSelectedFeed(m_plain);
    m_pane->skipHoursGroup()->button(7)->click();
    endEvent();

    // Steps come back newest first: this undo takes back hour 7 of the plain feed, the next one
    // hours 3 and 4 of the podcast.
    undoManager().undo();
    undoManager().undo();
    EXPECT_TRUE(m_podcast->skipHours().isEmpty());
    EXPECT_TRUE(m_plain->skipHours().isEmpty());
    // The plain feed's undo redrew its grid; the podcast's left it alone.
    EXPECT_TRUE(checkedCells(m_pane->skipHoursGroup()).isEmpty());
    // Redo starts with the step undone last, which is the podcast's. Its model gets two hours back
    // while the grid, still on the plain feed, stays empty.
    undoManager().redo();
    EXPECT_EQ(m_podcast->skipHours().size(), 2);
    EXPECT_TRUE(checkedCells(m_pane->skipHoursGroup()).isEmpty());

    // Selecting the podcast fills the grid from its model, so the hours restored while it was
    // hidden now show up.
    m_pane->setSelectedFeed(m_podcast);
    EXPECT_EQ(checkedCells(m_pane->skipHoursGroup()), (QList<int>{3, 4}));
}

TEST_F(VLStandardInfoPaneTest, TurningAutomaticDatesOffStampsOnlyAMissingDate)
{
    ASSERT_FALSE(m_podcast->pubDate().isValid());
    const QDateTime lastBuild = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    // The two dates start out different on purpose: the last build date is set and the publication
    // date is missing, so one feed covers both cases.
    m_podcast->setLastBuildDate(lastBuild);
    m_podcast->feedAttributes()->setAutoUpdatePubDate(true);
    m_podcast->feedAttributes()->setAutoUpdateLastBuildDate(true);
    // Switching the automatic flag on in the model must not touch the date, or the comparisons
    // below would prove nothing.
    ASSERT_EQ(m_podcast->lastBuildDate(), lastBuild);
    // The flags were set on the model directly. Going to another feed and back makes the pane pick
    // them up, so both boxes start checked and the first click on each turns it off.
    m_pane->setSelectedFeed(m_plain);
    m_pane->setSelectedFeed(m_podcast);
    endEvent();

    // A date the feed has stays.
    m_pane->autoUpdateLastBuildDateBox()->click();
    EXPECT_FALSE(m_podcast->feedAttributes()->autoUpdateLastBuildDate());
    EXPECT_EQ(m_podcast->lastBuildDate(), lastBuild);
    endEvent();
    // A missing one is stamped now.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    m_pane->autoUpdatePubDateBox()->click();
    EXPECT_FALSE(m_podcast->feedAttributes()->autoUpdatePubDate());
    // The bound lies one second in the past so that a stamp cut to whole seconds still passes: at
    // 10:00:00.7 the stamp may read 10:00:00, and the bound is 09:59:59.7.
    EXPECT_GE(m_podcast->pubDate(), before);
    EXPECT_EQ(m_podcast->lastBuildDate(), lastBuild);
    endEvent();
    // Turning it on again stamps nothing.
    const QDateTime stamped = m_podcast->pubDate();
    // This is the second click on the same box, so it switches the automatic date back on, and the
    // stamp from the first click has to survive.
    m_pane->autoUpdatePubDateBox()->click();
    EXPECT_EQ(m_podcast->pubDate(), stamped);
}

// Needs no fixture, because the rules work from the ImageState they are handed and not from a feed
// or a pane.
TEST(VLImageMenuRules, CommandsFollowTheImage)
{
    using Command = VLImageMenuRules::Command;
    const QUrl online(QStringLiteral("https://example.com/a.png"));
    const QUrl local = QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"));
    const QUrl onServer(QStringLiteral("https://cdn.example.com/images/a.png"));
    struct ImageCase
    {
        const char *name;
        // The rows fill this in order: the image's address, whether it is online, whether it is an
        // upload, and its address on the server. The empty state in the first row stands for no
        // image.
        VLImageMenuRules::ImageState image;
        bool copy;
        bool remove;
        bool chooseChecked;
        // Compared only in rows where copying is allowed, so the other rows leave it empty.
        QUrl copied;
    };
    // A local image can be copied only once it has a server address, and then that address is
    // copied, not the file path. Removing needs just an image, local or online.
    const ImageCase cases[] = {
        {"no image", {}, false, false, false, {}},
        {"online image", {online, true, false, {}}, true, true, false, online},
        {"local image without a server address", {local, false, true, {}}, false, true, true, {}},
        {"local image with a server address", {local, false, true, onServer}, true, true, true, onServer},
    };
    for (const ImageCase &c : cases) {
        EXPECT_EQ(VLImageMenuRules::validateCommand(Command::CopyImageURL, c.image), c.copy) << c.name;
        EXPECT_EQ(VLImageMenuRules::validateCommand(Command::RemoveImage, c.image), c.remove) << c.name;
        EXPECT_TRUE(VLImageMenuRules::validateCommand(Command::ChooseImage, c.image)) << c.name;
        EXPECT_EQ(VLImageMenuRules::commandIsChecked(Command::ChooseImage, c.image), c.chooseChecked)
            << c.name;
        // The address sheet is always offered and checked for a web image; the upload settings need an
        // upload record, which only a local image has.
        EXPECT_TRUE(VLImageMenuRules::validateCommand(Command::OpenImageURL, c.image)) << c.name;
        EXPECT_EQ(VLImageMenuRules::commandIsChecked(Command::OpenImageURL, c.image), c.image.isOnlineImage)
            << c.name;
        EXPECT_EQ(VLImageMenuRules::validateCommand(Command::EditImageUploadSettings, c.image),
                  c.image.isImageUpload)
            << c.name;
        if (c.copy) {
            EXPECT_EQ(VLImageMenuRules::urlToCopy(c.image), c.copied) << c.name;
        }
    }
}

TEST_F(VLStandardInfoPaneTest, ImageStateReadsTheChannelImage)
{
    const QString localImage = VLTest::makeTemporaryFolder() + QStringLiteral("/artwork.png");
    writeFile(localImage, QByteArray("png"));
    // A reference to the feed's own image, so the addresses set below change the channel and not a
    // copy.
    VLFeedImage &image = *m_podcast->image();
    // A file address makes the image an upload. Replacing it with a web address further down has
    // to flip both flags, since the state is read afresh from the image.
    image.setUrl(QUrl::fromLocalFile(localImage));
    VLImageMenuRules::ImageState state = VLStandardInfoViewController::imageState(image);
    EXPECT_TRUE(state.isImageUpload);
    EXPECT_FALSE(state.isOnlineImage);
    image.setUrl(QUrl(QStringLiteral("https://example.com/a.png")));
    state = VLStandardInfoViewController::imageState(image);
    EXPECT_TRUE(state.isOnlineImage);
    EXPECT_FALSE(state.isImageUpload);
}

TEST_F(VLStandardInfoPaneTest, ChoosingCopyingAndRemovingTheImage)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString chosen = folder + QStringLiteral("/artwork.png");
    writeFile(chosen, QByteArray("png"));
    // Seeding the remembered folder gives the panel a known place to start, which is checked
    // through the recorded request.
    VLUserDefaults::standardUserDefaults().setObject(folder, QStringLiteral("VLLastImageDirectory"));
    VLOpenPanel::Request asked;
    // The presenter stands in for the real dialog: it records the request and answers at once with
    // the chosen file, so chooseImage() has finished by the time it returns.
    const auto previous = VLOpenPanel::setPresenter(
        [&asked, &chosen](const VLOpenPanel::Request &request, const VLOpenPanel::Completion &completion) {
            asked = request;
            completion(chosen);
        });
    m_pane->chooseImage();
    // The presenter refers to local variables of this test, so the earlier one has to be back in
    // place before they go out of scope.
    VLOpenPanel::setPresenter(previous);
    EXPECT_EQ(asked.message, QStringLiteral("Choose the image to upload:"));
    EXPECT_EQ(asked.prompt, QStringLiteral("Choose"));
    EXPECT_EQ(asked.startFolder, folder);
    EXPECT_TRUE(asked.imagesOnly);
    EXPECT_EQ(m_podcast->image()->url(), QUrl::fromLocalFile(chosen));
    // The pane's own field has to follow the choice too, not only the model.
    EXPECT_EQ(m_pane->field(QStringLiteral("image.url"))->text(), QUrl::fromLocalFile(chosen).toString());
    EXPECT_EQ(VLUserDefaults::standardUserDefaults().stringForKey(QStringLiteral("VLLastImageDirectory")),
              folder);

    // A web address is set on the model directly, because the local file chosen above has no
    // server address that could be copied.
    m_podcast->image()->setUrl(QUrl(QStringLiteral("https://example.com/show.png")));
    m_pane->copyImageURL();
    // The clipboard is read as a list of URLs and not as text, so the address must be offered in
    // URL form.
    EXPECT_EQ(QApplication::clipboard()->mimeData()->urls(),
              QList<QUrl>{QUrl(QStringLiteral("https://example.com/show.png"))});

    m_pane->removeImage();
    EXPECT_TRUE(m_podcast->image()->url().isEmpty());
    EXPECT_TRUE(m_pane->field(QStringLiteral("image.url"))->text().isEmpty());
}

TEST_F(VLStandardInfoPaneTest, FieldsEditTheChannel)
{
    QLineEdit *title = m_pane->field(QStringLiteral("title"));
    EXPECT_EQ(title->text(), QStringLiteral("Café Society"));
    // Markup characters are used to show that the title reaches the model exactly as typed, with
    // nothing escaped.
    title->setText(QStringLiteral("Tea & <Society>"));
    // Setting the text alone does not count as an edit here; commitEditing() hands the pending
    // text over to the feed.
    EXPECT_TRUE(m_pane->commitEditing());
    EXPECT_EQ(m_podcast->title(), QStringLiteral("Tea & <Society>"));
    endEvent();
    undoManager().undo();
    // The field itself has to show the old title again, so undo must refresh the pane as well as
    // the model.
    EXPECT_EQ(title->text(), QStringLiteral("Café Society"));
}

TEST_F(VLStandardInfoPaneTest, CompletionsAddTheOtherAddress)
{
    // The variable belongs to the whole process, so its value is kept here and written back at the
    // end for the tests that follow.
    const QByteArray previous = qgetenv("EMAIL");
    qputenv("EMAIL", "jane@example.com");
    m_podcast->setManagingEditor(QStringLiteral("editor@example.com"));
    m_podcast->setWebMaster(QString());
    EXPECT_EQ(m_pane->completionsForField(QStringLiteral("webMaster"), QStringLiteral("JA")),
              (QStringList{"jane@example.com", "editor@example.com"}));
    // No address begins with zz, yet the other field's address is still offered, because it is
    // added whatever has been typed.
    EXPECT_EQ(m_pane->completionsForField(QStringLiteral("webMaster"), QStringLiteral("zz")),
              QStringList{QStringLiteral("editor@example.com")});
    // The web master is empty: nothing is added for the managing editor's field.
    EXPECT_EQ(m_pane->completionsForField(QStringLiteral("managingEditor"), QStringLiteral("ja")),
              QStringList{QStringLiteral("jane@example.com")});
    qputenv("EMAIL", previous);
}

// Adds access to the stylesheet table of the pane, with cells addressed by column key so that the
// tests do not depend on the order of the columns.
class VLStylesheetsTableTest : public VLStandardInfoPaneTest
{
protected:
    VLStylesheetsArrayController *controller() const { return m_pane->stylesheetsArrayController(); }
    QModelIndex cell(int row, const QString &key) const
    {
        return controller()->stylesheetsModel()->index(row, VLStylesheetTableModel::columnForKey(key));
    }
    bool editingURL(int row) const { return m_pane->stylesheetsTable()->isEditingIndex(cell(row, "URL")); }
};

TEST_F(VLStylesheetsTableTest, AnAddedStylesheetIsEditedAndGoesAgainWithoutAURL)
{
    m_pane->show();
    ASSERT_NE(controller(), nullptr);
    controller()->add();
    ASSERT_EQ(m_podcast->countOfStylesheets(), 1);
    EXPECT_EQ(undoManager().undoActionName(), QStringLiteral("Add Stylesheet"));
    // The URL cell opens for editing some time after add() returns, so the test waits for it
    // instead of checking at once.
    ASSERT_TRUE(VLTest::waitUntil([&] { return editingURL(0); }));
    // Ending the edit with no URL typed takes the new stylesheet out of the feed again.
    EXPECT_TRUE(m_pane->commitEditing());
    EXPECT_EQ(m_podcast->countOfStylesheets(), 0);

    // A typed URL stays, and sets the type its extension names.
    controller()->add();
    ASSERT_TRUE(VLTest::waitUntil([&] { return editingURL(0); }));
    // The cell's editor is reached through the keyboard focus, so opening the cell must also move
    // the focus into it.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // With the whole text selected, the first key typed replaces what the cell held.
    EXPECT_TRUE(editor->selectedText() == editor->text());
    editor->setText(QStringLiteral("https://example.com/feed.xsl"));
    EXPECT_TRUE(m_pane->commitEditing());
    ASSERT_EQ(m_podcast->countOfStylesheets(), 1);
    EXPECT_EQ(m_podcast->stylesheets().at(0)->URL(), QUrl(QStringLiteral("https://example.com/feed.xsl")));
    // The type was never set by hand: it comes from the .xsl ending of the address, and the table
    // shows it as XSL.
    EXPECT_EQ(m_podcast->stylesheets().at(0)->type(), VLXMLStylesheet::XSLType);
    EXPECT_EQ(cell(0, "type").data().toString(), QStringLiteral("XSL"));
    EXPECT_TRUE(feedFile(m_podcast).contains(QStringLiteral("href=\"https://example.com/feed.xsl\"")));

    // Return edits the selected row's URL; Delete removes the selection.
    m_pane->stylesheetsTable()->setFocus();
    QTest::keyClick(m_pane->stylesheetsTable(), Qt::Key_Return);
    EXPECT_TRUE(editingURL(0));
    // The open editor is closed first, so that the Delete key below acts on the selected row and
    // not on text in the cell.
    m_pane->stylesheetsTable()->commitEditingCell();
    m_pane->stylesheetsTable()->selectRow(0);
    QTest::keyClick(m_pane->stylesheetsTable(), Qt::Key_Delete);
    EXPECT_EQ(m_podcast->countOfStylesheets(), 0);
    undoManager().undo();
    EXPECT_EQ(m_pane->stylesheetsTable()->model()->rowCount(), 1);
}

TEST_F(VLStylesheetsTableTest, AStylesheetWithoutURLIsMarkedUnlessItsURLIsBeingTyped)
{
    auto linked = std::make_shared<VLXMLStylesheet>();
    linked->setURL(QUrl(QStringLiteral("https://example.com/style.css")));
    m_podcast->insertObjectInStylesheetsAtIndex(linked, 0);
    // The second stylesheet gets no URL, which is the error that validate() has to report for row
    // 1 and not for row 0.
    m_podcast->insertObjectInStylesheetsAtIndex(std::make_shared<VLXMLStylesheet>(), 1);
    m_podcast->validate();
    m_pane->show();
    EXPECT_TRUE(controller()->errorsForRow(0).isEmpty());
    ASSERT_FALSE(controller()->errorsForRow(1).isEmpty());

    // A click on the mark explains it; a click beside it does nothing.
    VLErrorMessagePopupPanel::sharedPanel().setError({});
    controller()->tableClicked(cell(1, "URL"));
    EXPECT_TRUE(VLErrorMessagePopupPanel::sharedPanel().error().isNull());
    controller()->tableClicked(cell(1, "Error"));
    EXPECT_EQ(VLErrorMessagePopupPanel::sharedPanel().error().localizedDescription(),
              QStringLiteral("Stylesheet has no URL."));
    VLErrorMessagePopupPanel::sharedPanel().setError({});

    m_pane->stylesheetsTable()->selectRow(1);
    QTest::keyClick(m_pane->stylesheetsTable(), Qt::Key_Return);
    ASSERT_TRUE(editingURL(1));
    // The stylesheet still has no URL. The row only stops reporting the error while the cell that
    // would supply one is open.
    EXPECT_TRUE(controller()->errorsForRow(1).isEmpty());
}

TEST_F(VLStylesheetsTableTest, OnlyTheShownFeedsValidationRedrawsTheTable)
{
    // Tall enough to show the last section without scrolling.
    m_pane->resize(600, 4000);
    m_pane->show();
    QWidget *viewport = m_pane->stylesheetsTable()->viewport();
    // The viewport can only be painted once the window is really on screen, so without this a
    // count of zero would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pane.get()));
    ASSERT_TRUE(viewport->isVisible());
    endEvent();
    // Counting starts after the window has been shown, which keeps the paints caused by showing it
    // out of the result.
    VLPaintCounter counter(viewport);
    m_plain->validate();
    endEvent();
    EXPECT_EQ(counter.paints, 0);
    m_podcast->validate();
    // A repaint arrives later through the event loop, so the test waits for the count to rise.
    EXPECT_TRUE(VLTest::waitUntil([&] { return counter.paints > 0; }));
}
