/*
 * Exercises the manager that hands out item editors and category windows, and the requests that
 * close them. The fixture supplies the feed, the manager and a list of alert sheets, which a test
 * answers by button index instead of by a click. Close requests report their result later from the
 * event loop, so a test issues the request, answers any pending sheet, processes events and only
 * then reads the recorded answers. An edited editor holds its request open until its question is
 * answered, while unedited ones close within the call.
 */
#include "VLItemEditorTestFixture.h"

#include <QSignalSpy>

namespace {

class VLItemEditManagerTests : public VLItemEditorTestFixture
{
protected:
    // Records every answer of a close request; answers arrive from the main queue. The list is shared with
    // the handlers, so that an answer arriving after a failed assertion has ended the test lands safely.
    struct CloseAnswers
    {
        std::shared_ptr<QList<bool>> received = std::make_shared<QList<bool>>();
        const QList<bool> &results() const { return *received; }
        VLItemEditManager::CloseCompletionHandler handler()
        {
            return [received = received](bool allClosed) { received->append(allClosed); };
        }
    };

    // Used only in failure messages: when the number of open sheets is wrong, the joined texts
    // show which questions were on screen.
    QStringList pendingSheetTexts() const
    {
        QStringList texts;
        for (const VLPendingSheets::Sheet &sheet : sheets.pending)
            texts.append(sheet.alert.messageText);
        return texts;
    }
};

TEST_F(VLItemEditManagerTests, OneEditorPerItemAndItsDraftsButOnePerNewItem)
{
    const std::shared_ptr<VLFeedItem> one = feedItem(QStringLiteral("one"));
    VLItemEditController *editor = editManager().editorForItem(one);
    EXPECT_EQ(editManager().editorForItem(one), editor);
    EXPECT_FALSE(editor->isWindowLoaded()) << "the caller shows the window";

    const std::shared_ptr<VLFeedItem> draft = one->copy();
    m_feed->addDraft(draft);
    EXPECT_EQ(editManager().editorForItem(draft), editor) << "a draft carries its item's GUID";

    VLItemEditController *first = editManager().editorForItem(VLFeedItem::initWithFeed(m_feed));
    VLItemEditController *second = editManager().editorForItem(VLFeedItem::initWithFeed(m_feed));
    EXPECT_NE(first, second);
    // The list follows the order of opening and holds the items the editors were opened for, so
    // the draft that led back to the first editor adds no entry. The two new items were passed as
    // temporaries, which is why the test reads them back from their editors.
    EXPECT_EQ(editManager().itemsForOpenEditingWindows(),
              (QList{one, first->originalItem(), second->originalItem()}));

    // A copy of the edited item is another object with the same GUID.
    const std::shared_ptr<VLFeedItem> copy = one->copy();
    EXPECT_TRUE(editManager().hasEditorForItem(one));
    EXPECT_FALSE(editManager().hasEditorForItem(copy));
    // hasEditorForItem() compares objects, so the copy alone finds nothing. A list needs just one
    // match, and the lookup by GUID does accept the copy's GUID.
    EXPECT_TRUE(editManager().hasEditorForItems({copy, one}));
    EXPECT_EQ(editManager().existingEditorForItemWithGUID(m_feed.get(), copy->guid()), editor);
    EXPECT_EQ(VLItemEditorRegistry::shared(), &editManager());

    // GUIDs name items within one feed only; no GUID names no editor.
    const std::shared_ptr<VLFeed> otherFeed = placedFeed(*m_shows, QStringLiteral("other.xml"), ThreeItemFeed);
    EXPECT_EQ(editManager().existingEditorForItemWithGUID(otherFeed.get(), QStringLiteral("one")), nullptr);
    EXPECT_NE(editManager().editorForItem(otherFeed->itemWithGUID(QStringLiteral("one"))), editor);
    EXPECT_EQ(editManager().existingEditorForItemWithGUID(m_feed.get(), QString()), nullptr);
}

TEST_F(VLItemEditManagerTests, CategoriesWindowsAreKeptPerFeedAndAreNoEditors)
{
    EXPECT_FALSE(editManager().hasOpenEditors());
    VLItemCategoriesController *categories = editManager().categoryEditorForFeed(m_feed);
    EXPECT_EQ(editManager().categoryEditorForFeed(m_feed), categories);
    EXPECT_EQ(categories->editManager(), &editManager());
    EXPECT_EQ(categories->windowTitle(), QStringLiteral("Item Categories - Show"));
    categories->show();
    EXPECT_FALSE(editManager().hasOpenEditors());

    QPointer<VLItemCategoriesController> watched(categories);
    categories->closeWindow();
    EXPECT_TRUE(editManager().categoryEditors().isEmpty());
    // Closing takes the window off the manager's list at once, but the object may live on until
    // its deferred deletion is delivered. No event loop runs in the test, so those events are sent
    // by hand before the guarded pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

TEST_F(VLItemEditManagerTests, AnEmptyCloseRequestAnswersYesAfterTheCallReturned)
{
    CloseAnswers answers;
    editManager().closeAllEditorsWithCompletionHandler(answers.handler());
    editManager().closeEditorsForItems({feedItem(QStringLiteral("one"))}, answers.handler());
    // Neither handler may run inside the call that received it. The second request names an item
    // without an editor, so it has nothing to wait for, and it doesn't turn the first answer into
    // a no although that one was still undelivered.
    EXPECT_TRUE(answers.results().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.results(), (QList{true, true}));
}

// Three editors, the second edited: the unedited ones close at once, the edited one asks, and its answer
// ends the request.
TEST_F(VLItemEditManagerTests, CloseAllEndsWithTheAnswerOfTheEditedEditor)
{
    struct Case
    {
        const char *name;
        int button;
        bool expectedResult;
    };
    // The button is the index in the question's sheet: 0 saves, 1 cancels, 2 discards. Cancel, for
    // instance, gives the answer false, posts one cancel notification and leaves the edited editor
    // open; the other two give true, post none and leave no editor.
    for (const Case &testCase : {Case{"Cancel", 1, false}, Case{"Don't Save", 2, true}, Case{"Save", 0, true}}) {
        SCOPED_TRACE(testCase.name);
        QList<QPointer<VLItemEditController>> editors;
        for (const QString &guid : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})
            editors.append(openEditor(feedItem(guid)));
        editTitle(*editors[1], QStringLiteral("Edited %1").arg(testCase.name));
        const auto cancels = countNotifications(VLWindowDidCancelCloseNotification);

        CloseAnswers answers;
        editManager().closeAllEditorsWithCompletionHandler(answers.handler());
        // Checked before any events are processed: the two unedited editors must already be off
        // the list when the call returns, leaving only the one that asks.
        EXPECT_EQ(editManager().editors(), QList<VLItemEditController *>{editors[1].data()});
        ASSERT_EQ(sheets.pending.size(), 1) << pendingSheetTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(sheets.pending.first().alert.messageText,
                  QStringLiteral("Do you want to save the changes to this item before closing?"));
        sheets.answer(testCase.button);
        QCoreApplication::processEvents();
        EXPECT_EQ(answers.results(), QList{testCase.expectedResult});
        EXPECT_EQ(*cancels, testCase.expectedResult ? 0 : 1);
        EXPECT_EQ(editManager().hasOpenEditors(), !testCase.expectedResult);
        if (testCase.button == 0) {
            EXPECT_EQ(m_feed->itemWithGUID(QStringLiteral("two"))->title(), QStringLiteral("Edited Save"));
        }

        // Nothing later calls the handler again.
        if (!editors[1].isNull())
            editors[1]->closeWithoutSave();
        // After Cancel the edited editor was still open and has just been closed without saving.
        // That later close must not reach the handler of the finished request, so the count stays
        // at one, and the next case starts without editors.
        QCoreApplication::processEvents();
        EXPECT_EQ(answers.results().size(), 1);
        EXPECT_TRUE(sheets.pending.isEmpty()) << pendingSheetTexts().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(VLItemEditManagerTests, ARequestReplacingAPendingOneEndsItWithNo)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    editTitle(*editor, QStringLiteral("Edited"));
    CloseAnswers first;
    CloseAnswers second;
    editManager().closeEditorsForItems({feedItem(QStringLiteral("one"))}, first.handler());
    editManager().closeAllEditorsWithCompletionHandler(second.handler());
    // The question is on screen once; the second request waits for that same answer.
    ASSERT_EQ(sheets.pending.size(), 1);
    // Button 2 discards the edits. The editor closes, which gives the second request its yes,
    // while the first one was ended with no by being replaced and doesn't share in that result.
    sheets.answer(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(first.results(), QList{false});
    EXPECT_EQ(second.results(), QList{true});
}

TEST_F(VLItemEditManagerTests, ClosingTheEditorsOfItemsAsksNothing)
{
    const auto one = feedItem(QStringLiteral("one"));
    const auto two = feedItem(QStringLiteral("two"));
    VLItemEditController *first = openEditor(one);
    VLItemEditController *second = openEditor(two);
    openEditor(feedItem(QStringLiteral("three")));
    editTitle(*first, QStringLiteral("Edited one"));
    editTitle(*second, QStringLiteral("Edited two"));
    const QString firstDraft = draftPath(*first);
    // The edit alone has put the draft on disk. Without this check the last expectation could not
    // tell a kept draft from one written during the close.
    ASSERT_TRUE(QFileInfo::exists(firstDraft));

    editManager().closeAndRemoveEditorsForItems({one, two});
    EXPECT_TRUE(sheets.asked.isEmpty());
    // Only the named items lose their editors. The lists are compared by item object, which works
    // because asking the feed for the same GUID yields the same object.
    EXPECT_EQ(editManager().itemsForOpenEditingWindows(), QList{feedItem(QStringLiteral("three"))});
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(firstDraft)) << "a draft holding unsaved edits stays";
}

TEST_F(VLItemEditManagerTests, AutosaveWritesEveryEditorsDraftEditedOrNot)
{
    VLItemEditController *editor = openEditor(feedItem(QStringLiteral("one")));
    editManager().autosaveAllEditors();
    // Reading the draft back from its file shows that a complete item was written. The editor was
    // never edited, so the title must be the feed's own.
    const std::shared_ptr<VLFeedItem> written =
        VLFeedItem::draftItemFromURL(QUrl::fromLocalFile(draftPath(*editor)), m_feed, nullptr);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->title(), QStringLiteral("One"));
    EXPECT_EQ(editManager().editors(), QList{editor}) << "the editors stay open";
}

} // namespace
