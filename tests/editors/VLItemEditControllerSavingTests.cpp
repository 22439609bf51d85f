/*
 * Exercises how an editor's saves and closes reach three places: the feed's items in memory, the
 * feed file and the draft file. The tests follow one pattern: open an editor on an item, change
 * it, ask for a save or close, answer the question by button index through sheets, then compare
 * those places with the editor's changeCount. The editor works on a copy, so the feed's item shows
 * an edit only after a successful save. The failure tests block a path on disk or leave the item
 * invalid, and check that the edits survive and the window stays.
 */
#include "VLItemEditorTestFixture.h"

#include "controls/VLItemErrorPanel.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItemAttributes.h"

#include <QWidget>

#include <cstdio>

namespace {

class VLItemEditControllerSavingTests : public VLItemEditorTestFixture
{
protected:
    // The live file of the feed under test. Tests read its bytes to prove a write, and some
    // replace or block it to imitate outside changes and failed writes.
    QString feedFilePath() const { return m_shows->absoluteFilename() + QStringLiteral("/show.xml"); }

    // A new item of the feed in an open editor, with a title so that it is valid.
    VLItemEditController *openNewItem(const QString &title)
    {
        const std::shared_ptr<VLFeedItem> fresh = VLFeedItem::initWithFeed(m_feed);
        fresh->setTitle(title);
        fresh->setLink(QUrl(QStringLiteral("https://example.com/new")));
        return openEditor(fresh);
    }
};

TEST_F(VLItemEditControllerSavingTests, AnItemOfTheFeedIsSavedWithoutTheDraftQuestion)
{
    // The question is switched on, so its absence below comes from the item already belonging to
    // the feed and not from the setting.
    VLUserDefaults::standardUserDefaults().setObject(true, VLItemEditController::AskWhenSavingKey);
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("two")));
    editTitle(*editor, QStringLiteral("Saved two"));
    // The edit alone has put a draft on disk. Without this check the last expectation, that the
    // draft is gone, would also hold if no draft had ever existed.
    ASSERT_TRUE(QFileInfo::exists(draftPath(*editor)));

    editor->saveDocument();
    EXPECT_TRUE(sheets.asked.isEmpty());
    EXPECT_EQ(m_feed->items().at(1)->title(), QStringLiteral("Saved two"));
    // After a save the editor is bound to the object now in the feed, while item() is a new copy.
    // Later edits therefore still cannot touch the feed's item before the next save.
    EXPECT_EQ(editor->originalItem(), m_feed->items().at(1));
    EXPECT_NE(editor->item(), editor->originalItem()) << "a fresh copy goes on";
    EXPECT_EQ(editor->changeCount(), 0);
    EXPECT_FALSE(editor->saveAsDraft());
    EXPECT_TRUE(fileBytes(feedFilePath()).contains("Saved two"));
    EXPECT_FALSE(QFileInfo::exists(draftPath(*editor)));
}

TEST_F(VLItemEditControllerSavingTests, ANewItemAsksAndSaveDraftKeepsItOutOfTheItems)
{
    // With the setting on, a new item raises the question that the test above shows an item of the
    // feed does not.
    VLUserDefaults::standardUserDefaults().setObject(true, VLItemEditController::AskWhenSavingKey);
    VLItemEditController *editor = openNewItem(QStringLiteral("Drafted"));
    editor->saveDocument();
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.pending.first().alert.messageText, QStringLiteral("Save item to the feed?"));
    // Answers are button indexes: 2 is Save Draft here, and 0 further down is Save. The feed keeps
    // its three items because a draft is stored apart from them.
    sheets.answer(2);
    EXPECT_EQ(m_feed->items().size(), 3);
    EXPECT_TRUE(editor->saveAsDraft());
    EXPECT_TRUE(QFileInfo::exists(draftPath(*editor)));
    ASSERT_TRUE(VLTest::waitUntil([&] { return m_feed->draftWithIdentifier(editor->item()->guid()) != nullptr; }))
        << "the feed takes the draft in from its folder";

    // Asked again, Save puts it at the front of the items and the draft goes.
    editor->saveDocument();
    // The new item goes in at the front, so items().first() finds it. Both traces of the draft
    // must go: the file on disk and the feed's own entry, looked up by the item's guid.
    sheets.answer(0);
    EXPECT_EQ(m_feed->items().first()->title(), QStringLiteral("Drafted"));
    EXPECT_FALSE(QFileInfo::exists(draftPath(*editor)));
    EXPECT_EQ(m_feed->draftWithIdentifier(editor->item()->guid()), nullptr);
}

TEST_F(VLItemEditControllerSavingTests, TransientErrorsAreHiddenWhileEditingButStopASave)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    // A source name without a source URL is the error used here. The item's own list hides it
    // while the user is still typing, but a save validates again and counts it.
    editor->item()->setSource(QStringLiteral("Elsewhere"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->item()->errors().isEmpty()) << "validated without the transient errors";

    editor->saveDocument();
    ASSERT_EQ(sheets.pending.size(), 1);
    // This refers into the pending list, which sheets.answer empties, so the question's fields
    // must be read before it is answered.
    const VLAlert &question = sheets.pending.first().alert;
    EXPECT_EQ(question.messageText, QStringLiteral("The item cannot be saved because it has errors."));
    EXPECT_EQ(question.buttonTitles,
              (QStringList{QStringLiteral("Show Errors"), QStringLiteral("Cancel"), QStringLiteral("Save Draft")}));
    EXPECT_EQ(question.helpAnchor, QStringLiteral("validate_feed"));
    // Index 0 is Show Errors, as the button list above shows. It opens the panel and saves
    // nothing, so the feed's item still has an empty source.
    sheets.answer(0);
    ASSERT_TRUE(editor->errorPanel());
    EXPECT_TRUE(editor->errorPanel()->isVisible());
    ASSERT_EQ(editor->errorPanel()->errors().size(), 1);
    EXPECT_EQ(editor->errorPanel()->errors().first().localizedDescription(),
              QStringLiteral("Source is specified, but not source URL."));
    EXPECT_EQ(feedItem(QStringLiteral("one"))->source(), QString());

    // The error is still there, so the same question comes again. This time index 2, Save Draft,
    // is chosen: a draft may hold errors, and writing it brings the change count to 0 without
    // changing the feed.
    editor->saveDocument();
    sheets.answer(2);
    EXPECT_TRUE(QFileInfo::exists(draftPath(*editor)));
    EXPECT_EQ(feedItem(QStringLiteral("one"))->source(), QString()) << "a draft leaves the feed's item alone";
    EXPECT_EQ(editor->changeCount(), 0);
}

TEST_F(VLItemEditControllerSavingTests, WillSaveAndDidSaveCarryTheSameObjects)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    editTitle(*editor, QStringLiteral("Announced"));
    QList<QVariantMap> announced;
    // Both pointers are taken before the save, because the editor swaps in other objects during
    // it. The notifications must carry the pair from before that swap.
    const std::shared_ptr<VLFeedItem> original = editor->originalItem();
    const std::shared_ptr<VLFeedItem> edited = editor->item();
    observe(VLItemEditControllerWillSaveItemNotification, [&](const VLNotification &notification) {
        EXPECT_EQ(notification.object, editor);
        announced.append(notification.userInfo);
    });
    // At this moment the editor already holds its new copy but the feed file still has the old
    // text. An observer must therefore not expect to read the saved item from disk.
    observe(VLItemEditControllerDidSaveItemNotification, [&](const VLNotification &notification) {
        announced.append(notification.userInfo);
        EXPECT_EQ(editor->item()->title(), QStringLiteral("Announced")) << "the fresh copy is made";
        EXPECT_NE(editor->item(), edited);
        EXPECT_FALSE(fileBytes(feedFilePath()).contains("Announced"))
            << "did-save comes before the file write";
    });
    editor->saveDocument();
    // One entry comes from will-save and one from did-save. A missing notification would otherwise
    // let the loop below pass without checking anything.
    ASSERT_EQ(announced.size(), 2);
    for (const QVariantMap &userInfo : announced) {
        EXPECT_EQ(userInfo.value(QStringLiteral("item")).value<std::shared_ptr<VLFeedItem>>(), edited);
        EXPECT_EQ(userInfo.value(QStringLiteral("originalItem")).value<std::shared_ptr<VLFeedItem>>(), original);
    }
    EXPECT_TRUE(fileBytes(feedFilePath()).contains("Announced"));
}

// Another installation rewrites the feed file under two open editors: the unedited one shows the new
// item, the edited one keeps its edits, and its save then replaces the new item rather than adding one.
TEST_F(VLItemEditControllerSavingTests, AReloadedFeedUpdatesUneditedEditorsAndKeepsEdits)
{
    VLItemEditController *unedited = openEditor(feedItem(QStringLiteral("one")));
    VLItemEditController *edited = openEditor(feedItem(QStringLiteral("two")));
    editTitle(*edited, QStringLiteral("Mine"));
    // Kept to compare identity: after the reload the edited editor must still hold this very
    // object and not a copy with the same title.
    const std::shared_ptr<VLFeedItem> edits = edited->item();

    QByteArray changed = ThreeItemFeed;
    changed.replace("<title>One</title>", "<title>One again</title>");
    changed.replace("<title>Two</title>", "<title>Two again</title>");
    // The new content is written beside the feed file and renamed over it, so a reader sees either
    // the old file or the complete new one. std::rename is used because QFile::rename refuses a
    // target that exists.
    const QString temporary = feedFilePath() + QStringLiteral(".sync");
    writeFile(temporary, changed);
    ASSERT_EQ(
        std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(feedFilePath()).constData()),
        0);
    // The reload arrives through the event loop, so the test waits for its effect. feedItem is
    // called anew on each pass, since the reload may put other objects in the feed.
    ASSERT_TRUE(VLTest::waitUntil(
        [&] { return feedItem(QStringLiteral("two"))->title() == QLatin1String("Two again"); },
        std::chrono::seconds(30)));

    EXPECT_EQ(unedited->originalItem(), feedItem(QStringLiteral("one")));
    EXPECT_EQ(unedited->item()->title(), QStringLiteral("One again"));
    EXPECT_NE(unedited->item(), unedited->originalItem()) << "the editor edits a copy";
    EXPECT_EQ(unedited->changeCount(), 0);

    // The edited editor is bound to the reloaded item although its own copy is left alone. That
    // binding is what lets the save below replace the item and keep the count at three.
    EXPECT_EQ(edited->originalItem(), feedItem(QStringLiteral("two")));
    EXPECT_EQ(edited->item(), edits);
    EXPECT_EQ(edited->item()->title(), QStringLiteral("Mine"));
    EXPECT_TRUE(edited->itemEdited());

    edited->saveDocument();
    ASSERT_EQ(m_feed->items().size(), 3);
    EXPECT_EQ(feedItem(QStringLiteral("two"))->title(), QStringLiteral("Mine"));
    EXPECT_EQ(feedItem(QStringLiteral("one"))->title(), QStringLiteral("One again"));
    const QByteArray written = fileBytes(feedFilePath());
    EXPECT_TRUE(written.contains("Mine"));
    // The save overwrites the other installation's title for this item, while the outside change
    // to item one, which had no edits here, is kept.
    EXPECT_FALSE(written.contains("Two again"));
}

TEST_F(VLItemEditControllerSavingTests, EmptyRequiredFieldsStopASave)
{
    // The check for an empty title depends on this feed setting, so it is switched on before the
    // editor opens.
    m_feed->feedAttributes()->setWarnWhenItemTitleEmpty(true);
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    editTitle(*editor, QString());
    editor->saveDocument();
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.pending.first().alert.messageText,
              QStringLiteral("The item cannot be saved because Title is empty."));
    sheets.answer(0);
    EXPECT_EQ(feedItem(QStringLiteral("one"))->title(), QStringLiteral("One"));
    // The one edit that emptied the title is still counted as unsaved, and the feed's item keeps
    // its old title.
    EXPECT_EQ(editor->changeCount(), 1);
}

// A feed file that cannot be written keeps the draft, the only copy of the edits on disk, and the editor
// still shows them as unsaved.
TEST_F(VLItemEditControllerSavingTests, AFailedFeedWriteKeepsTheDraftAndTheChangeCount)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    editTitle(*editor, QStringLiteral("Unsaved"));
    // A folder cannot take the file's place while the file exists, so the file is removed first.
    // Both steps are asserted, because otherwise the save could succeed and the test would prove
    // nothing.
    ASSERT_TRUE(QFile::remove(feedFilePath()));
    ASSERT_TRUE(QDir().mkpath(feedFilePath())) << "a folder where the file belongs cannot be written";

    // saveItem is called directly, since its return value tells a failed save from one that
    // finished or went on in the background.
    EXPECT_EQ(editor->saveItem(), VLItemEditController::SaveFailed);
    EXPECT_FALSE(alerts.alerts.isEmpty()) << "the feed reports its failed write";
    EXPECT_TRUE(editor->itemEdited());
    EXPECT_TRUE(editor->saveAsDraft());
    // The draft is read back from disk and not from the editor, which proves that the edits would
    // outlive the program.
    const auto draft = VLFeedItem::draftItemFromURL(QUrl::fromLocalFile(draftPath(*editor)), m_feed, nullptr);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->title(), QStringLiteral("Unsaved"));
    // The folder standing in for the feed file is removed again before the fixture is torn down.
    ASSERT_TRUE(QDir(feedFilePath()).removeRecursively());
}

TEST_F(VLItemEditControllerSavingTests, ADraftSaveThatCannotBeWrittenIsNoSave)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    editTitle(*editor, QStringLiteral("Unwritten"));
    const QString draftsFolder = m_feed->draftsFolderURL().toLocalFile();
    ASSERT_TRUE(QDir(draftsFolder).removeRecursively());
    // A plain file with the folder's name makes every path below it invalid, so no draft can be
    // created there.
    writeFile(draftsFolder, "a file in the folder's place");
    editor->setSaveAsDraft(true);
    EXPECT_EQ(editor->saveItem(), VLItemEditController::SaveFailed);
    // A failed draft save must not clear the count, or the editor would look saved while its text
    // exists only in memory.
    EXPECT_EQ(editor->changeCount(), 1);
    EXPECT_EQ(editor->item()->title(), QStringLiteral("Unwritten"));
    ASSERT_TRUE(QFile::remove(draftsFolder));
}

TEST_F(VLItemEditControllerSavingTests, RevertTakesTheSavedItemBack)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    editTitle(*editor, QStringLiteral("Changed"));
    editor->revertDocumentToSaved();
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.pending.first().alert.buttonTitles, (QStringList{QStringLiteral("Revert"), QStringLiteral("Cancel")}));
    sheets.answer(0);
    // Reverting drops the undo history along with the edit. A step left over would apply to a
    // state that the editor no longer has.
    EXPECT_EQ(editor->item()->title(), QStringLiteral("One"));
    EXPECT_EQ(editor->changeCount(), 0);
    EXPECT_FALSE(editor->undoManager()->canUndo());
}

// --- Closing

TEST_F(VLItemEditControllerSavingTests, ClosingAnUneditedEditorDecidesTheDraftByItsOrigin)
{
    VLItemEditController *plain = openEditor(feedItem(QStringLiteral("one")));
    // draftPath needs the editor, so the path is read before the window closes and the editor may
    // go.
    const QString plainPath = draftPath(*plain);
    plain->closeWindow();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(plainPath));
    EXPECT_FALSE(editManager().hasOpenEditors());

    const std::shared_ptr<VLFeedItem> draft = feedItem(QStringLiteral("two"))->copy();
    m_feed->addDraft(draft);
    // The draft is written out first, so there is a file that closing could delete. The unedited
    // editor opened from it must leave that file alone and ask nothing.
    ASSERT_TRUE(draft->writeDraftToURL(draft->draftsFileURL(), nullptr));
    VLItemEditController *fromDraft = openEditor(draft);
    const QString path = draftPath(*fromDraft);
    fromDraft->closeWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheets.asked.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(VLItemEditControllerSavingTests, DontSaveWithTheBoxOffDeletesTheDraft)
{
    const std::shared_ptr<VLFeedItem> draft = feedItem(QStringLiteral("two"))->copy();
    // Only the feed's entry is made here. The file asserted below comes from the edit, which
    // writes the draft.
    m_feed->addDraft(draft);
    VLItemEditController *editor = openEditor(draft);
    editTitle(*editor, QStringLiteral("Edited draft"));
    const QString path = draftPath(*editor);
    ASSERT_TRUE(QFileInfo::exists(path));
    editor->closeWindow();
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.pending.first().alert.checkboxTitle, QStringLiteral("Keep as draft"));
    EXPECT_TRUE(sheets.pending.first().alert.checkboxState) << "on for an editor opened from a draft";
    // Index 2 is Don't Save, and false clears the checkbox that was on. Together they throw away
    // both the draft file and the feed's entry, where leaving the box on would ask to keep the
    // draft.
    sheets.answer(2, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(m_feed->containsDraftForItem(draft));
    EXPECT_FALSE(editManager().hasOpenEditors());
}

// Each way a close can fail leaves the window open and tells so once.
TEST_F(VLItemEditControllerSavingTests, FailedClosesKeepTheWindowAndPostTheCancelOnce)
{
    m_feed->feedAttributes()->setWarnWhenItemTitleEmpty(true);
    struct Case
    {
        const char *name;
        std::function<void(VLItemEditController &)> prepare;
        // The buttons to press, in order, one for each sheet that follows the last. For "Show
        // Errors", {0, 0} presses Save in the close question and then Show Errors in the next one.
        // An empty list means that no question may come at all.
        QList<int> answers;
    };
    const QList<Case> cases = {
        {"Cancel", [](VLItemEditController &) {}, {1}},
        {"Show Errors",
         [](VLItemEditController &editor) { editor.item()->setSource(QStringLiteral("Elsewhere")); },
         {0, 0}},
        {"failed commit", [](VLItemEditController &editor) { editor.addCommitStep([] { return false; }); }, {}},
        {"empty field", [](VLItemEditController &editor) { editTitle(editor, QString()); }, {0, 0}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // An item of its own per case: the draft a closed case leaves must not reach the next editor.
        const std::shared_ptr<VLFeedItem> fresh = VLFeedItem::initWithFeed(m_feed);
        fresh->setDescriptionText(QStringLiteral("Notes"));
        fresh->setLink(QUrl(QStringLiteral("https://example.com/case")));
        VLItemEditController *editor = openEditor(fresh);
        editTitle(*editor, QStringLiteral("Edited"));
        // Runs after the edit, so the editor already has an unsaved change and then gets the
        // condition that makes the close fail.
        testCase.prepare(*editor);
        // Counting starts anew for each case, just before the close, so the expected 1 belongs to
        // this close alone.
        const auto cancels = countNotifications(VLWindowDidCancelCloseNotification);
        editor->closeWindow();
        for (const int answer : testCase.answers) {
            ASSERT_FALSE(sheets.pending.isEmpty());
            sheets.answer(answer);
        }
        EXPECT_TRUE(sheets.pending.isEmpty());
        EXPECT_EQ(*cancels, 1);
        EXPECT_TRUE(editor->window()->isVisible());
        EXPECT_EQ(editManager().editors(), QList{editor});
        // The editor is closed for good here. The next case expects exactly one open editor, which
        // one left behind would spoil.
        editor->closeWithoutSave();
        QCoreApplication::processEvents();
        sheets.asked.clear();
    }
}

TEST_F(VLItemEditControllerSavingTests, SaveFromTheCloseQuestionSavesAndCloses)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("three")));
    editTitle(*editor, QStringLiteral("Saved on close"));
    // Read while the editor still exists, because by the end the close has taken it out of the
    // open editors.
    const QString path = draftPath(*editor);
    editor->closeWindow();
    sheets.answer(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(editManager().hasOpenEditors());
    EXPECT_EQ(feedItem(QStringLiteral("three"))->title(), QStringLiteral("Saved on close"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
