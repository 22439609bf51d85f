/*
 * Exercises the life of an open item editor: which version it starts from, how edits become draft
 * files, and how it reacts when another process changes that file. The fixture opens editors on a
 * feed of three items and records log lines, which mark events that have no visible effect.
 * Outside changes are real: a child run of the test program rewrites the draft while the parent's
 * editor is open. A lock held on a second thread delays a draft write where a test needs one
 * pending. Since draft work partly runs through the event loop, tests process events or wait
 * before reading the file.
 */
#include "VLItemEditorTestFixture.h"

#include "VLTestChild.h"

#include "model/VLFeedItemAttributes.h"
#include "model/VLTemplate.h"
#include "platform/VLFileCoordinator.h"
#include "platform/VLLog.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <future>
#include <thread>

namespace {

// Rewrites a draft file as another installation would: for each title given, the draft with that title,
// written anew; "--garble" writes bytes that are no archive instead.
int rewriteDraft(const QStringList &arguments)
{
    // The child is a fresh process, so the archive classes are registered here before the draft is
    // read.
    VLFeedItem::registerArchivedClasses();
    const QUrl url = QUrl::fromLocalFile(arguments.value(0));
    for (const QString &title : arguments.mid(1)) {
        if (title == QLatin1String("--garble")) {
            QFile file(url.toLocalFile());
            // The bytes start like a binary property list but hold no archive, so the failure
            // comes from reading the content and not from a missing or empty file. The hex escape
            // ends at "g", which is no hex digit.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write("bplist00\x01garbled") < 0)
                return 1;
            continue;
        }
        // The present draft is read and only its title changed, so the rest of the item survives
        // each rewrite. No feed is passed, because the child has none. The exit codes 1 to 3 tell
        // a failed garbling, read and write apart.
        const std::shared_ptr<VLFeedItem> draft = VLFeedItem::draftItemFromURL(url, nullptr, nullptr);
        if (!draft)
            return 2;
        draft->setTitle(title);
        if (!draft->writeDraftToURL(url, nullptr))
            return 3;
        // Each rewrite is a change of its own to whoever watches the file.
        QThread::msleep(300);
    }
    return 0;
}
// Makes the function callable under the name that runRewriteChild passes after --child.
VL_TEST_CHILD(rewriteDraft, rewriteDraft);

// Holds the lock that guards a file as another process's reader would, from its own thread, until it is
// destroyed: a coordinated write of the file waits meanwhile.
class VLHeldFolderLock
{
public:
    explicit VLHeldFolderLock(const QString &path)
    {
        // The future is taken before the thread starts, so the constructor can wait on it whenever
        // the thread fulfils the promise.
        std::future<void> locked = m_locked.get_future();
        m_thread = std::thread([this, url = QUrl::fromLocalFile(path), released = m_released.get_future()] {
            // The lock lasts as long as the accessor runs, so the accessor reports that it holds
            // the lock and then blocks until the destructor lets it go.
            const bool held =
                VLFileCoordinator().coordinateReadingItemAtURL(url, nullptr, [&](const QUrl &, VLError *) {
                    m_locked.set_value();
                    released.wait();
                    return true;
                });
            // Without this the constructor would wait forever when the lock could not be had,
            // because the accessor that fulfils the promise never ran.
            if (!held) // the test then finds no waiting write
                m_locked.set_value();
        });
        // The object counts as built only once the lock is held, so a write started on the next
        // line is sure to meet it.
        locked.wait();
    }
    ~VLHeldFolderLock()
    {
        // Release comes before join: the thread waits for this promise, so joining first would
        // never return. The join itself is required, since destroying a joinable std::thread ends
        // the program.
        m_released.set_value();
        m_thread.join();
    }
    // The thread's lambda keeps this, so the object must stay where it was built. Deleting the
    // copy operations also keeps the compiler from adding moves.
    VLHeldFolderLock(const VLHeldFolderLock &) = delete;
    VLHeldFolderLock &operator=(const VLHeldFolderLock &) = delete;

private:
    std::promise<void> m_locked;
    std::promise<void> m_released;
    std::thread m_thread;
};

class VLItemEditControllerTests : public VLItemEditorTestFixture
{
protected:
    void SetUp() override
    {
        VLItemEditorTestFixture::SetUp();
        // The observer captures this, so TearDown must remove it by its token before the test
        // object is destroyed.
        m_logToken = VLLog::addObserver([this](const QString &line) { m_logLines.append(line); });
    }
    void TearDown() override
    {
        VLLog::removeObserver(m_logToken);
        VLItemEditorTestFixture::TearDown();
    }

    // Returns void because ASSERT_TRUE leaves the function with a plain return. The first argument
    // is the draft's path, followed by the titles to write in turn.
    static void runRewriteChild(const QStringList &arguments)
    {
        QProcess child;
        child.start(VLTest::testProgramPath(), QStringList{QStringLiteral("--child"), QStringLiteral("rewriteDraft")} +
                                                   arguments);
        // Blocks without running this thread's event loop, so the editor handles the outside
        // changes only when the caller next waits or processes events.
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    }

    // The feed's draft of the item with the title, its file written.
    std::shared_ptr<VLFeedItem> addWrittenDraft(const std::shared_ptr<VLFeedItem> &item, const QString &title)
    {
        // The copy leaves the feed's item as it is, so tests can tell the draft's title from the
        // item's. The draft object itself is returned, because an editor opened on it has it as
        // originalItem.
        const std::shared_ptr<VLFeedItem> draft = item->copy();
        draft->setTitle(title);
        m_feed->addDraft(draft);
        EXPECT_TRUE(draft->writeDraftToURL(draft->draftsFileURL(), nullptr));
        QCoreApplication::processEvents();
        return draft;
    }

    bool logged(const QString &start) const
    {
        // A line matches if it holds the text anywhere, so whatever the log puts in front of the
        // message does not matter.
        return std::any_of(m_logLines.cbegin(), m_logLines.cend(),
                           [&start](const QString &line) { return line.contains(start); });
    }

    QStringList m_logLines;
    int m_logToken = 0;
};

TEST_F(VLItemEditControllerTests, OpensTheFeedsDraftOrAnOldAutosaveFileOrTheItem)
{
    const std::shared_ptr<VLFeedItem> one = feedItem(QStringLiteral("one"));
    const std::shared_ptr<VLFeedItem> draft = addWrittenDraft(one, QStringLiteral("Drafted one"));
    // The item of the feed is asked for, but the feed has a draft of it and the draft wins. The
    // editor's original is then the draft and not the item.
    VLItemEditController *fromDraft = editManager().editorForItem(one);
    EXPECT_TRUE(fromDraft->isOpenedFromDraft());
    EXPECT_EQ(fromDraft->originalItem(), draft);
    EXPECT_EQ(fromDraft->item()->title(), QStringLiteral("Drafted one"));
    EXPECT_NE(fromDraft->item(), draft) << "the editor works on a copy";
    // The name is built from the feed and not from the item, so all editors of one feed share a
    // remembered window frame.
    EXPECT_EQ(fromDraft->frameAutosaveName(), QStringLiteral("ItemEditWindow ") + m_feed->identifier());

    // An autosave file of an older version becomes a draft, and goes.
    const std::shared_ptr<VLFeedItem> two = feedItem(QStringLiteral("two"));
    // The old autosave file is found by the item's library identifier. The test writes a real
    // archive there and then checks both halves of the move: the feed has a draft, and the old
    // file is gone.
    const QUrl autosave =
        VLFeedItem::autosaveURLForItemInFeed(m_feed, two->itemAttributes()->libraryObjectIdentifier());
    const std::shared_ptr<VLFeedItem> autosaved = two->copy();
    autosaved->setTitle(QStringLiteral("Autosaved two"));
    ASSERT_TRUE(autosaved->writeDraftToURL(autosave, nullptr));
    VLItemEditController *fromAutosave = editManager().editorForItem(two);
    EXPECT_TRUE(fromAutosave->isOpenedFromDraft());
    EXPECT_EQ(fromAutosave->item()->title(), QStringLiteral("Autosaved two"));
    EXPECT_TRUE(m_feed->containsDraftForItem(two));
    EXPECT_FALSE(QFileInfo::exists(autosave.toLocalFile()));

    // One that does not read is passed over.
    const std::shared_ptr<VLFeedItem> three = feedItem(QStringLiteral("three"));
    const QUrl garbled =
        VLFeedItem::autosaveURLForItemInFeed(m_feed, three->itemAttributes()->libraryObjectIdentifier());
    // Unreadable content must not stop the editor from opening. It falls back to the feed's item
    // with no draft and no change counted.
    writeFile(garbled.toLocalFile(), "not an archive");
    VLItemEditController *plain = editManager().editorForItem(three);
    EXPECT_FALSE(plain->isOpenedFromDraft());
    EXPECT_EQ(plain->originalItem(), three);
    EXPECT_EQ(plain->item()->title(), QStringLiteral("Three"));
    EXPECT_EQ(plain->changeCount(), 0);
}

TEST_F(VLItemEditControllerTests, ANewItemGetsDefaultsAndAGuidADraftNeither)
{
    // The default author is set before both editors open, so the draft's empty author below shows
    // that defaults were withheld and not that there were none.
    m_library->defaultTemplate()->setItemDefaultValues({{QStringLiteral("author"), QStringLiteral("jane@example.com")}});
    const std::shared_ptr<VLFeedItem> fresh = VLFeedItem::initWithFeed(m_feed);
    VLItemEditController *newEditor = editManager().editorForItem(fresh);
    EXPECT_FALSE(newEditor->item()->guid().isEmpty());
    EXPECT_EQ(newEditor->item()->author(), QStringLiteral("jane@example.com"));

    const std::shared_ptr<VLFeedItem> draft = VLFeedItem::initWithFeed(m_feed);
    // With a guid and no author the draft looks like an unfinished item. Filling in defaults would
    // change what the user had stored.
    draft->setGuid(QStringLiteral("drafted"));
    m_feed->addDraft(draft);
    VLItemEditController *draftEditor = editManager().editorForItem(draft);
    EXPECT_TRUE(draftEditor->item()->author().isEmpty());
}

TEST_F(VLItemEditControllerTests, UnpublishedItemsDatedInThePastTakeTheAutomaticDate)
{
    m_feed->feedAttributes()->setAutoUpdateItemPubDates(true);
    struct Case
    {
        const char *name;
        qint64 secondsFromNow;
        bool expected;
    };
    // One hour to either side of now keeps the outcome clear of the time the test takes. The
    // feed's setting is on in both cases, so only the date decides: future gives false, past gives
    // true.
    for (const Case &testCase : {Case{"future", 3600, false}, Case{"past", -3600, true}}) {
        SCOPED_TRACE(testCase.name);
        const std::shared_ptr<VLFeedItem> fresh = VLFeedItem::initWithFeed(m_feed);
        fresh->setPubDate(QDateTime::currentDateTimeUtc().addSecs(testCase.secondsFromNow));
        EXPECT_EQ(editManager().editorForItem(fresh)->autoUpdatePubDate(), testCase.expected);
    }
}

TEST_F(VLItemEditControllerTests, EveryChangeGroupCountsAndWritesTheDraft)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    // The spy is attached after opening, so it counts just the four changes made below.
    QSignalSpy counts(editor, &VLItemEditController::changeCountChanged);
    EXPECT_FALSE(editor->saveAsDraft());
    editTitle(*editor, QStringLiteral("Edited"));
    EXPECT_EQ(editor->changeCount(), 1);
    EXPECT_TRUE(editor->itemEdited());
    EXPECT_TRUE(editor->saveAsDraft());
    EXPECT_EQ(feedItem(QStringLiteral("one"))->title(), QStringLiteral("One")) << "the feed's item is untouched";

    // Reads the file afresh on each call, so every comparison is with what is on disk at that
    // moment. The result may be null, hence the assertion before the first use.
    const auto readDraft = [&] {
        return VLFeedItem::draftItemFromURL(QUrl::fromLocalFile(draftPath(*editor)), m_feed, nullptr);
    };
    ASSERT_TRUE(readDraft());
    EXPECT_EQ(readDraft()->title(), QStringLiteral("Edited"));

    editor->undoManager()->undo();
    editor->waitForDraftWrites();
    EXPECT_EQ(editor->changeCount(), 0);
    // Undo changes the draft too. Events run before the wait, so that a write started from the
    // event loop is also waited for before the file is read.
    QCoreApplication::processEvents();
    editor->waitForDraftWrites();
    EXPECT_EQ(readDraft()->title(), QStringLiteral("One"));
    editor->undoManager()->redo();
    EXPECT_EQ(editor->changeCount(), 1);
    editTitle(*editor, QStringLiteral("Edited twice"));
    EXPECT_EQ(editor->changeCount(), 2);
    // One signal for each step: the edit takes the count from 0 to 1, undo to 0, redo to 1 and the
    // second edit to 2.
    EXPECT_EQ(counts.size(), 4);
    QCoreApplication::processEvents();
    editor->waitForDraftWrites();
    EXPECT_EQ(readDraft()->title(), QStringLiteral("Edited twice"));
}

TEST_F(VLItemEditControllerTests, NoDraftIsWrittenWhileTheWindowIsHidden)
{
    // The editor is taken straight from the manager and its window is never shown, unlike with
    // openEditor. The edit still counts, but nothing may reach the disk.
    VLItemEditController *editor = editManager().editorForItem(feedItem(QStringLiteral("one")));
    editTitle(*editor, QStringLiteral("Hidden"));
    EXPECT_EQ(editor->changeCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(draftPath(*editor)));

    // Nor when the typing timer runs out.
    editor->startAutosaveTimer();
    // Waits for the timer to run out, since checking earlier would prove nothing. No write may be
    // pending afterwards, and no file may exist.
    ASSERT_TRUE(VLTest::waitUntil([&] { return !editor->isAutosaveTimerActive(); }));
    EXPECT_EQ(editor->pendingDraftWriteCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(draftPath(*editor)));
}

TEST_F(VLItemEditControllerTests, TypingStartsOneTimerPerBurst)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    // The item is changed directly and not through editTitle, so the write seen at the end is the
    // timer's doing.
    editor->item()->setDescriptionText(QStringLiteral("Typed"));
    QElapsedTimer clock;
    clock.start();
    editor->startAutosaveTimer();
    // Typing marks the item as a draft as soon as the timer starts, before anything is written.
    EXPECT_TRUE(editor->saveAsDraft());
    EXPECT_TRUE(editor->isAutosaveTimerActive());
    // Lets part of the interval pass, so that a second call which restarted the timer would end
    // noticeably later than the first call alone.
    VLTest::spinEventLoop(std::chrono::milliseconds(200));
    // A keystroke while the timer runs does not push the write back.
    editor->startAutosaveTimer();
    ASSERT_TRUE(VLTest::waitUntil([&] { return !editor->isAutosaveTimerActive(); }));
    // Measured from the first keystroke. The bound leaves some room for a slow event loop, but not
    // for a timer that began again 200 ms in.
    EXPECT_LT(clock.elapsed(), 650);
    editor->waitForDraftWrites();
    const auto written = VLFeedItem::draftItemFromURL(QUrl::fromLocalFile(draftPath(*editor)), m_feed, nullptr);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->descriptionText(), QStringLiteral("Typed"));
}

TEST_F(VLItemEditControllerTests, NoTimerStartsWhileADraftWriteIsPendingAndTheNextBurstStartsOne)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    editTitle(*editor, QStringLiteral("Edited"));
    {
        // The block sets how long the lock lasts: its closing brace destroys the object and lets
        // the waiting write go on.
        VLHeldFolderLock held(draftPath(*editor));
        editor->autosaveEditedItem();
        ASSERT_EQ(editor->pendingDraftWriteCount(), 1) << "the write waits for the lock";
        editor->startAutosaveTimer();
        EXPECT_FALSE(editor->isAutosaveTimerActive());
    }
    // Must come after the block, because the write cannot finish until the lock is released.
    editor->waitForDraftWrites();
    editor->startAutosaveTimer();
    EXPECT_TRUE(editor->isAutosaveTimerActive()) << "the first keystroke after the write starts a timer";
    // The timer is stopped so that it does not start another write while the test is ending.
    editor->cancelAutosaveTimer();
}

TEST_F(VLItemEditControllerTests, AnOutsideChangeWithoutEditsIsTakenInAtOnce)
{
    const std::shared_ptr<VLFeedItem> one = feedItem(QStringLiteral("one"));
    // The child reads the draft before changing it, so the file has to exist before the child
    // starts.
    addWrittenDraft(one, QStringLiteral("Draft"));
    VLItemEditController *editor = openEditor(one);
    runRewriteChild({draftPath(*editor), QStringLiteral("Outside")});
    ASSERT_TRUE(VLTest::waitUntil([&] { return editor->item()->title() == QLatin1String("Outside"); }));
    EXPECT_EQ(editor->changeCount(), 0);
    EXPECT_TRUE(sheets.asked.isEmpty());

    // A file that does not read changes nothing.
    runRewriteChild({draftPath(*editor), QStringLiteral("--garble")});
    // A garbled file leaves the editor as it was, so there is nothing in it to wait for. The log
    // line shows that the change was noticed and refused, and only then is the title worth
    // checking.
    ASSERT_TRUE(VLTest::waitUntil([&] { return logged(QStringLiteral("Error reading draft: ")); }));
    EXPECT_EQ(editor->item()->title(), QStringLiteral("Outside"));
}

TEST_F(VLItemEditControllerTests, OutsideChangesOverEditsAskOnceAndUpdateKeepsTheFeedsItem)
{
    const std::shared_ptr<VLFeedItem> one = feedItem(QStringLiteral("one"));
    VLItemEditController *editor = openEditor(one);
    editTitle(*editor, QStringLiteral("Mine"));
    ASSERT_TRUE(QFileInfo::exists(draftPath(*editor)));
    // Three rewrites in one run, 300 ms apart, are three separate changes to the watched file, yet
    // the user should get one question.
    runRewriteChild({draftPath(*editor), QStringLiteral("Theirs 1"), QStringLiteral("Theirs 2"),
                     QStringLiteral("Theirs 3")});
    ASSERT_TRUE(VLTest::waitUntil([&] { return !sheets.pending.isEmpty(); }));
    // The first question may come before the later changes have been handled. The extra time gives
    // a wrongly repeated question the chance to appear before they are counted.
    VLTest::spinEventLoop(std::chrono::milliseconds(300));
    ASSERT_EQ(sheets.asked.size(), 1);
    EXPECT_EQ(sheets.asked.first().messageText,
              QStringLiteral("This item has been changed externally. Update to that version?"));
    EXPECT_EQ(sheets.asked.first().buttonTitles, (QStringList{QStringLiteral("Update"), QStringLiteral("Keep This Version")}));

    sheets.answer(0);
    // Update takes the newest version of the file, not the one that first raised the question. The
    // edits are dropped, so the count returns to 0.
    EXPECT_EQ(editor->item()->title(), QStringLiteral("Theirs 3"));
    EXPECT_EQ(editor->changeCount(), 0);
    EXPECT_TRUE(editor->isOpenedFromDraft());
    // Only the edited copy comes from the file. The original is still the feed's item, so the save
    // below replaces it and the feed stays at three items.
    EXPECT_EQ(editor->originalItem(), one);

    editor->saveDocument();
    EXPECT_EQ(m_feed->itemWithGUID(QStringLiteral("one"))->title(), QStringLiteral("Theirs 3"));
    EXPECT_EQ(m_feed->items().size(), 3);
}

TEST_F(VLItemEditControllerTests, KeepThisVersionWritesTheEditorsVersionOverTheFile)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    editTitle(*editor, QStringLiteral("Mine"));
    runRewriteChild({draftPath(*editor), QStringLiteral("Theirs")});
    ASSERT_TRUE(VLTest::waitUntil([&] { return !sheets.pending.isEmpty(); }));
    // Index 1 is Keep This Version. The editor's text goes back over the other version on disk,
    // while the edit still counts as unsaved in the feed.
    sheets.answer(1);
    const auto written = VLFeedItem::draftItemFromURL(QUrl::fromLocalFile(draftPath(*editor)), m_feed, nullptr);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->title(), QStringLiteral("Mine"));
    EXPECT_EQ(editor->changeCount(), 1);
}

// Drafts that cannot be written keep the edits in the window, and the user hears of it once until a write
// succeeds again.
TEST_F(VLItemEditControllerTests, AnUnwritableDraftsFolderIsReportedOncePerFailure)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    const QString draftsFolder = m_feed->draftsFolderURL().toLocalFile();
    // A plain file in place of the folder makes each draft write fail, until the file is removed
    // and the folder can be made again.
    ASSERT_TRUE(QDir(draftsFolder).removeRecursively());
    writeFile(draftsFolder, "a file in the folder's place");

    editTitle(*editor, QStringLiteral("First"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(logged(QStringLiteral("Error creating draft file: ")));
    EXPECT_EQ(sheets.asked.size(), 1);
    editTitle(*editor, QStringLiteral("Second"));
    QCoreApplication::processEvents();
    // The second failure adds no sheet, because the first one was already reported. The text and
    // both changes are still in the editor.
    EXPECT_EQ(sheets.asked.size(), 1);
    EXPECT_EQ(editor->item()->title(), QStringLiteral("Second"));
    EXPECT_EQ(editor->changeCount(), 2);

    ASSERT_TRUE(QFile::remove(draftsFolder));
    // This write succeeds and recreates the folder, which ends the first run of failures. The next
    // failure is therefore news again and brings the count of sheets to 2.
    editTitle(*editor, QStringLiteral("Third"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(draftPath(*editor)));
    ASSERT_TRUE(QDir(draftsFolder).removeRecursively());
    writeFile(draftsFolder, "again");
    editTitle(*editor, QStringLiteral("Fourth"));
    QCoreApplication::processEvents();
    EXPECT_EQ(sheets.asked.size(), 2);
    ASSERT_TRUE(QFile::remove(draftsFolder));
}

TEST_F(VLItemEditControllerTests, UniqueIDActionsAskOnlyWhenTheItemHasOneOrWasPublished)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    // The item already has the Unique ID "one", so replacing it needs consent: Cancel keeps it,
    // Generate gives another.
    editor->generateGUID();
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.pending.first().alert.buttonTitles, (QStringList{QStringLiteral("Generate"), QStringLiteral("Cancel")}));
    sheets.answer(1);
    EXPECT_EQ(editor->item()->guid(), QStringLiteral("one"));
    editor->generateGUID();
    sheets.answer(0);
    EXPECT_NE(editor->item()->guid(), QStringLiteral("one"));

    // The original is swapped for a new, unpublished item while the edited copy keeps its
    // generated ID. No question follows, which shows that the original decides and not the copy.
    editor->setOriginalItem(VLFeedItem::initWithFeed(m_feed));
    const QString generated = editor->item()->guid();
    editor->generateGUID();
    EXPECT_TRUE(sheets.pending.isEmpty());
    EXPECT_NE(editor->item()->guid(), generated);

    QSignalSpy editable(editor, &VLItemEditController::guidEditableChanged);
    editor->toggleGUIDEditable();
    EXPECT_TRUE(editor->isGUIDEditable()) << "never published: editable at once";
    editor->toggleGUIDEditable();
    EXPECT_FALSE(editor->isGUIDEditable());
    // A publication date on the original is all that changes here, and it turns a direct switch
    // into a question.
    editor->originalItem()->itemAttributes()->setLastPublished(QDateTime::currentDateTimeUtc());
    editor->toggleGUIDEditable();
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.pending.first().alert.messageText, QStringLiteral("Are you sure you want to edit the Unique ID?"));
    sheets.answer(0);
    EXPECT_TRUE(editor->isGUIDEditable());
    // The three signals are on, off, and on again after the answer. Asking the question sends
    // none.
    EXPECT_EQ(editable.size(), 3);
}

TEST_F(VLItemEditControllerTests, SwitchingTheAutomaticDateOffDatesAnUndatedItem)
{
    const std::shared_ptr<VLFeedItem> fresh = VLFeedItem::initWithFeed(m_feed);
    // The setting is on before the editor opens, so the undated item starts with the automatic
    // date.
    m_feed->feedAttributes()->setAutoUpdateItemPubDates(true);
    VLItemEditController *editor = openEditor(fresh);
    ASSERT_TRUE(editor->autoUpdatePubDate());
    editor->setAutoUpdatePubDate(false);
    // Without the automatic date the item would be left with no date at all, so switching it off
    // gives it one.
    EXPECT_TRUE(editor->item()->pubDate().isValid());
    EXPECT_EQ(editor->undoManager()->undoActionName(), QStringLiteral("Auto Update Date"));
    // A single undo takes back the switch and the date together, so the item cannot end up with
    // one changed and the other not.
    editor->undoManager()->undo();
    EXPECT_TRUE(editor->autoUpdatePubDate());
    EXPECT_FALSE(editor->item()->pubDate().isValid());
}

} // namespace
