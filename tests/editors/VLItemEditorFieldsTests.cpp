/*
 * Opens real item editors on the fixture's feed and drives them as a user would, through the
 * format pop-up, the categories menu, the token field, key presses and the sections. Results are
 * read back from the views, from the editor's item and from the undo manager. Questions the editor
 * asks are held in the fixture's sheets list until the test answers them by button index. Two
 * preferences steer the behaviour, and because they live in the shared user defaults they must be
 * put back after each test. Events are processed between some steps so that one action is finished
 * before the next begins.
 */
#include "VLItemEditorTestFixture.h"

#include "controls/VLAutoCompleteField.h"
#include "controls/VLEditorDatePicker.h"
#include "controls/VLErrorButton.h"
#include "editors/VLExpandableView.h"
#include "controls/VLTokenField.h"
#include "editing/ui/VLHTMLTextView.h"
#include "model/VLCategory.h"
#include "model/VLFeed.h"
#include "model/VLFeedAttributes.h"
#include "model/VLFeedItemAttributes.h"
#include "model/VLItemEnclosure.h"
#include "model/VLStringHTMLParagraphs.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"
#include "weblogs/VLWeblog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

class VLItemEditorFieldsTests : public VLItemEditorTestFixture
{
protected:
    // Asking before a Markdown conversion is switched on here, so a test that wants the conversion
    // without a question has to switch it off itself.
    void SetUp() override
    {
        VLItemEditorTestFixture::SetUp();
        defaults().setObject(true, VLItemEditController::AskBeforeConvertingToMarkdownKey);
    }

    // The standard defaults outlive a test, so both keys are removed even if a test stopped early
    // on a failed assertion. Otherwise the setting of one test would decide the outcome of the
    // next.
    void TearDown() override
    {
        defaults().removeObjectForKey(VLItemEditController::AskBeforeConvertingToMarkdownKey);
        defaults().removeObjectForKey(VLItemEditController::AutoCompleteFieldsKey);
        VLItemEditorTestFixture::TearDown();
    }

    static VLUserDefaults &defaults() { return VLUserDefaults::standardUserDefaults(); }

    // An editor of the first item whose description is the HTML, shown in HTML.
    VLItemEditController *editorWithDescription(const QString &html)
    {
        // The description is set on the feed's item before the editor opens, so the editor loads
        // it as its starting text and it does not count as an edit.
        feedItem(u"one"_qs)->setDescriptionText(html);
        return openEditor(feedItem(u"one"_qs));
    }

    // The effective format is the item's own, or the feed's when the item follows the feed. Tests
    // that care about the difference read editorTextFormat instead.
    static quint64 format(VLItemEditController &editor)
    {
        return editor.item()->itemAttributes()->effectiveEditorTextFormat();
    }
    // This is the text on screen. In plain text it differs from the item's descriptionText, which
    // stays HTML.
    static QString text(VLItemEditController &editor) { return editor.descriptionView()->toPlainText(); }
};

TEST_F(VLItemEditorFieldsTests, HTMLToTextAndBackGoesThroughTheParagraphHelpers)
{
    const QString html = u"<p>One</p>\n<p>Two</p>"_qs;
    VLItemEditController *editor = editorWithDescription(html);
    EXPECT_EQ(editor->formatPopUp()->currentIndex(), 0);

    // Asking is switched on in SetUp, yet this conversion happens at once: the question is for
    // Markdown, as the empty list of asked sheets at the end confirms.
    editor->chooseTextFormat(VLItemEditController::TextFormatTag);
    const QString plain = VLString::stringByRemovingHTMLParagraphsAndLineBreaks(html);
    EXPECT_EQ(text(*editor), plain);
    EXPECT_EQ(format(*editor), VLFeedAttributes::PlainTextFormat);
    EXPECT_EQ(editor->formatPopUp()->currentIndex(), 1);
    // The item goes on storing HTML while the view shows plain text, so the stored description is
    // the plain text with its paragraphs added again.
    EXPECT_EQ(editor->item()->descriptionText(), VLString::stringByAddingHTMLParagraphsAndLineBreaks(plain));

    editor->chooseTextFormat(VLItemEditController::HTMLFormatTag);
    EXPECT_EQ(text(*editor), VLString::stringByAddingHTMLParagraphsAndLineBreaks(plain));
    EXPECT_EQ(format(*editor), VLFeedAttributes::HTMLFormat);

    // The current format and tags outside the three do nothing.
    const QString before = text(*editor);
    // The first tag is the format already in use and the other two belong to no format. None of
    // them may change the text or bring up a question.
    for (const int tag : {int(VLItemEditController::HTMLFormatTag), 6103, 0})
        editor->chooseTextFormat(tag);
    EXPECT_EQ(text(*editor), before);
    EXPECT_TRUE(sheets.asked.isEmpty());
}

TEST_F(VLItemEditorFieldsTests, UndoOfAConversionRestoresTheExactTextAndFormat)
{
    // Underline has no Markdown form: converting back would not give this HTML again.
    const QString html = u"<p>Plain <u>under</u> &amp; <span class=\"x\">kept</span></p>"_qs;
    VLItemEditController *editor = editorWithDescription(html);
    // Without this the conversion would wait for an answer and the format check below would stop
    // the test.
    defaults().setObject(false, VLItemEditController::AskBeforeConvertingToMarkdownKey);
    editor->chooseTextFormat(VLItemEditController::MarkdownFormatTag);
    QCoreApplication::processEvents();
    ASSERT_EQ(format(*editor), VLFeedAttributes::MarkdownFormat);
    const QString markdown = text(*editor);
    // Makes sure the conversion changed the text, since otherwise the undo below would prove
    // nothing.
    EXPECT_NE(markdown, html);
    EXPECT_TRUE(editor->descriptionView()->useMarkdown());

    // A single undo has to bring back the view's text, the format, the stored description, the
    // pop-up and the view's Markdown mode together. The exact match with the starting HTML shows
    // that the old text is put back, not converted from the Markdown.
    editor->undoManager()->undo();
    EXPECT_EQ(text(*editor), html);
    EXPECT_EQ(format(*editor), VLFeedAttributes::HTMLFormat);
    EXPECT_EQ(editor->item()->descriptionText(), html);
    EXPECT_EQ(editor->formatPopUp()->currentIndex(), 0);
    EXPECT_FALSE(editor->descriptionView()->useMarkdown());

    // Redo restores the Markdown that was kept, along with its format and pop-up index.
    editor->undoManager()->redo();
    EXPECT_EQ(text(*editor), markdown);
    EXPECT_EQ(format(*editor), VLFeedAttributes::MarkdownFormat);
    EXPECT_EQ(editor->formatPopUp()->currentIndex(), 2);
}

TEST_F(VLItemEditorFieldsTests, MarkdownAsksFirstAndOnlyAConvertStoresTheBox)
{
    VLItemEditController *editor = editorWithDescription(u"<p>Text</p>"_qs);
    // The button is an index into the alert's titles, so 0 is Convert and 1 is Cancel. The last
    // field is the value the preference must have after the answer.
    struct Step
    {
        const char *name;
        int button;
        bool box;
        quint64 formatAfter;
        bool asksAgain;
    };
    // The steps share one editor and their order matters. Cancelling with the box ticked must
    // leave the preference on, or the second step would get no question. The step that switches it
    // off comes last for the same reason.
    for (const Step &step : {Step{"cancel with the box", 1, true, VLFeedAttributes::HTMLFormat, true},
                             Step{"convert without the box", 0, false, VLFeedAttributes::MarkdownFormat, true},
                             Step{"convert with the box", 0, true, VLFeedAttributes::MarkdownFormat, false}}) {
        SCOPED_TRACE(step.name);
        // After a step that converted, the text is Markdown and has to go back to HTML, because
        // choosing the current format does nothing. Going back asks no question, so the sheet
        // counted below belongs to this step.
        if (format(*editor) != VLFeedAttributes::HTMLFormat) {
            editor->chooseTextFormat(VLItemEditController::HTMLFormatTag);
            QCoreApplication::processEvents();
        }
        // Imitates a user's choice, which moves the pop-up before the command runs. The editor
        // must set it back to 0 while the question is open.
        editor->formatPopUp()->setCurrentIndex(2);
        editor->chooseTextFormat(VLItemEditController::MarkdownFormatTag);
        ASSERT_EQ(sheets.pending.size(), 1);
        // This refers to an element of the pending list, so it is read before the answer, which
        // takes the sheet off that list.
        const VLAlert &alert = sheets.pending.first().alert;
        EXPECT_EQ(alert.messageText, u"Are you sure you want to convert this text to Markdown?"_qs);
        EXPECT_EQ(alert.informativeText, u"Anything that cannot be converted from HTML to Markdown will be lost."_qs);
        EXPECT_EQ(alert.buttonTitles, (QStringList{u"Convert"_qs, u"Cancel"_qs}));
        EXPECT_FALSE(alert.checkboxTitle.isEmpty());
        // Until the answer the pop-up shows the format the text is in.
        EXPECT_EQ(editor->formatPopUp()->currentIndex(), 0);
        sheets.answer(step.button, step.box);
        EXPECT_EQ(format(*editor), step.formatAfter);
        EXPECT_EQ(defaults().boolForKey(VLItemEditController::AskBeforeConvertingToMarkdownKey), step.asksAgain);
    }
    // The last step stored that no question is wanted, so this conversion goes through at once
    // with nothing pending.
    editor->chooseTextFormat(VLItemEditController::HTMLFormatTag);
    editor->chooseTextFormat(VLItemEditController::MarkdownFormatTag);
    EXPECT_TRUE(sheets.pending.isEmpty());
    EXPECT_EQ(format(*editor), VLFeedAttributes::MarkdownFormat);
}

TEST_F(VLItemEditorFieldsTests, TheFeedsFormatChangeConvertsFollowersAskingForMarkdown)
{
    VLItemEditController *editor = editorWithDescription(u"<p>Line one</p>\n<p>Line two</p>"_qs);
    const QString html = text(*editor);
    // The item has no format of its own at this point, so changes made through this reference
    // reach the open editor.
    VLFeedAttributes &feedAttributes = *m_feed->feedAttributes();

    // The format stays what it was: nothing is rewritten, nothing to undo.
    feedAttributes.setEditorTextFormat(VLFeedAttributes::HTMLFormat);
    EXPECT_EQ(text(*editor), html);
    EXPECT_FALSE(editor->undoManager()->canUndo());

    // Cancel pins the item to the old format.
    feedAttributes.setEditorTextFormat(VLFeedAttributes::MarkdownFormat);
    // The wording differs from the question asked after a choice in the pop-up, because here the
    // change comes from the feed's setting.
    ASSERT_EQ(sheets.pending.size(), 1);
    EXPECT_EQ(sheets.pending.first().alert.messageText, u"Change the text format to Markdown to match the feed setting?"_qs);
    // Button 1 is Cancel. The item then stores HTML as its own format, which is what keeps it
    // apart from later changes to the feed.
    sheets.answer(1);
    EXPECT_EQ(text(*editor), html);
    EXPECT_EQ(editor->item()->itemAttributes()->editorTextFormat(), VLFeedAttributes::HTMLFormat);
    EXPECT_EQ(editor->formatPopUp()->currentIndex(), 0);
    // It no longer follows the feed.
    feedAttributes.setEditorTextFormat(VLFeedAttributes::PlainTextFormat);
    EXPECT_EQ(text(*editor), html);
    EXPECT_TRUE(sheets.pending.isEmpty());
}

TEST_F(VLItemEditorFieldsTests, AFollowerConvertsAtOnceWhenNotAsked)
{
    VLItemEditController *editor = editorWithDescription(u"<p>Line one</p>\n<p>Line two</p>"_qs);
    // SetUp left asking switched on, but a change to plain text does not ask. The two paragraphs
    // become two lines with an empty line between them.
    m_feed->feedAttributes()->setEditorTextFormat(VLFeedAttributes::PlainTextFormat);
    EXPECT_EQ(text(*editor), u"Line one\n\nLine two"_qs);
    EXPECT_EQ(format(*editor), VLFeedAttributes::PlainTextFormat);
    // The conversion must not write a format into the item. It still follows the feed, and only
    // its effective format has changed.
    EXPECT_EQ(editor->item()->itemAttributes()->editorTextFormat(), VLFeedAttributes::FollowsDefaultEditorTextFormat);
    EXPECT_EQ(editor->formatPopUp()->currentIndex(), 1);
}

TEST_F(VLItemEditorFieldsTests, TheCategoriesMenuSetsAndClearsCategoriesWithNamedSteps)
{
    // Added in the reverse of their sorted order, so that the menu check below shows the sorting.
    m_feed->addItemCategory(VLCategory::categoryWithName(u"Rock & Roll"_qs, QString()));
    m_feed->addItemCategory(VLCategory::categoryWithName(u"Jazz"_qs, QString()));
    VLItemEditController *editor = openEditor(feedItem(u"one"_qs));
    QMenu *menu = editor->categoriesPopup()->menu();
    // The menu gets its entries and check marks when it is about to show, so the signal is sent by
    // hand here and again after a change.
    emit menu->aboutToShow();
    QStringList texts;
    for (QAction *action : menu->actions())
        texts.append(action->isSeparator() ? u"-"_qs : action->text());
    // Qt reads a single ampersand in an action's text as a shortcut marker, so the menu doubles
    // it. The category name and the token title keep the single one.
    EXPECT_EQ(texts, (QStringList{u"Categories"_qs, u"No Category"_qs, u"-"_qs, u"Jazz"_qs, u"Rock && Roll"_qs,
                                  u"-"_qs, u"Edit Categories..."_qs}));
    EXPECT_TRUE(menu->actions().at(1)->isChecked());

    // Index 4 is Rock & Roll: the heading is 0, No Category 1, the separator 2 and Jazz 3.
    menu->actions().at(4)->trigger();
    ASSERT_EQ(editor->item()->categories().size(), 1);
    EXPECT_EQ(editor->item()->categories().first()->name(), u"Rock & Roll"_qs);
    EXPECT_EQ(editor->undoManager()->undoActionName(), u"Set Category"_qs);
    EXPECT_EQ(editor->categoriesField()->tokenTitles(), QStringList{u"Rock & Roll"_qs});
    QCoreApplication::processEvents();

    // Sent again because the check marks still show the state before the choice. The actions are
    // also looked up again instead of being kept from the first showing.
    emit menu->aboutToShow();
    EXPECT_FALSE(menu->actions().at(1)->isChecked());
    EXPECT_TRUE(menu->actions().at(4)->isChecked());
    // No Category clears the item's categories and gives the undo step its own name, so a user can
    // tell it from setting one.
    menu->actions().at(1)->trigger();
    EXPECT_TRUE(editor->item()->categories().isEmpty());
    EXPECT_EQ(editor->undoManager()->undoActionName(), u"Set Categories to None"_qs);
    QCoreApplication::processEvents();

    // The last entry opens a category editor for the whole feed, registered with the edit manager,
    // and not for the item being edited.
    menu->actions().last()->trigger();
    ASSERT_EQ(editManager().categoryEditors().size(), 1);
    EXPECT_EQ(editManager().categoryEditors().first()->feed(), m_feed);
}

TEST_F(VLItemEditorFieldsTests, TheTokenFieldCompletesAndAddsOnlyCategories)
{
    const std::shared_ptr<VLCategory> news = VLCategory::categoryWithName(u"News"_qs, QString());
    m_feed->addItemCategory(news);
    m_feed->addItemCategory(VLCategory::categoryWithName(u"Newsletters"_qs, QString()));
    VLItemEditController *editor = openEditor(feedItem(u"one"_qs));
    VLTokenField *field = editor->categoriesField();
    // The completions continue the typed lower-case letters, so News is offered as "news".
    EXPECT_EQ(editor->tokenFieldCompletionsForSubstring(field, u"ne"_qs), (QStringList{u"news"_qs, u"newsletters"_qs}));

    // Typed text is trimmed and becomes the feed's category of that name, or a new one.
    const QVariant known = editor->tokenFieldRepresentedObjectForEditingString(field, u"  News \n"_qs);
    // Compares pointers: the trimmed name must lead to the feed's existing category object, not to
    // a new one of the same name.
    EXPECT_EQ(known.value<std::shared_ptr<VLCategory>>(), news);
    const auto fresh = editor->tokenFieldRepresentedObjectForEditingString(field, u"Sport"_qs)
                           .value<std::shared_ptr<VLCategory>>();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->name(), u"Sport"_qs);
    // Blank input becomes an empty string instead of a category. The check for objects to add then
    // drops it and keeps the category next to it.
    const QVariant blank = editor->tokenFieldRepresentedObjectForEditingString(field, u"   "_qs);
    EXPECT_EQ(blank.toString(), u""_qs);
    EXPECT_EQ(editor->tokenFieldShouldAddObjects(field, {blank, known}, 0), QVariantList{known});

    // Typing a name and Return puts the category on the item; it is no longer offered.
    field->editor()->setText(u"News"_qs);
    field->tokenizeEditorText();
    ASSERT_EQ(editor->item()->categories().size(), 1);
    EXPECT_EQ(editor->item()->categories().first(), news);
    EXPECT_EQ(editor->tokenFieldCompletionsForSubstring(field, u"ne"_qs), QStringList{u"newsletters"_qs});
    // Blank text must leave the item's categories alone, so the count is still one.
    field->editor()->setText(u"   "_qs);
    field->tokenizeEditorText();
    EXPECT_EQ(editor->item()->categories().size(), 1);
}

TEST_F(VLItemEditorFieldsTests, FieldsCompleteFromTheItemsTheFeedAndTheEnclosureWhileSwitchedOn)
{
    VLItemEditController *editor = openEditor(feedItem(u"two"_qs));
    VLAutoCompleteField *link = nullptr;
    // The field is found by its completion key. The assertion after the loop stops the test before
    // a missing field is used.
    for (VLAutoCompleteField *field : editor->window()->findChildren<VLAutoCompleteField *>()) {
        if (field->autoCompleteKey() == u"link")
            link = field;
    }
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->completionDelegate(), editor);
    // The URL is set on the editor's item, so it has to be offered last, after the links of the
    // three items and the feed's own link.
    editor->item()->enclosure()->setURL(QUrl(u"https://cdn.example.com/two.mp3"_qs));
    EXPECT_EQ(editor->completionsForField(link),
              (QStringList{u"https://example.com/1"_qs, u"https://example.com/2"_qs, u"https://example.com/3"_qs,
                           u"https://example.com/"_qs, u"https://cdn.example.com/two.mp3"_qs}));
    // The preference is changed while the editor is open, so it must be read at each request and
    // not once on opening.
    for (const bool on : {true, false}) {
        defaults().setObject(on, VLItemEditController::AutoCompleteFieldsKey);
        EXPECT_EQ(editor->fieldShouldAutoComplete(link), on);
    }
}

TEST_F(VLItemEditorFieldsTests, PlaceholdersDatePickerAndSourceSection)
{
    const std::shared_ptr<VLFeedItem> undated = feedItem(u"three"_qs);
    undated->setPubDate(QDateTime());
    VLItemEditController *editor = openEditor(undated);
    EXPECT_TRUE(editor->pubDatePicker()->isEmpty());
    // The box that sets the date automatically sits 3 units to the right of the picker's right
    // edge. The same sum is checked for the other editor, before and after a locale change.
    const QRect picker = editor->pubDatePicker()->geometry();
    EXPECT_EQ(editor->dateAutoCheckbox()->x(), picker.x() + picker.width() + 3);

    // The 9 seconds are the point of this date. The picker's format has no seconds, so a commit
    // that read the date back from it would turn 07:08:09 into 07:08:00.
    const QDateTime date(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    feedItem(u"two"_qs)->setPubDate(date);
    VLItemEditController *dated = openEditor(feedItem(u"two"_qs));
    EXPECT_FALSE(dated->pubDatePicker()->isEmpty());
    EXPECT_FALSE(dated->pubDatePicker()->displayFormat().contains(u's'));
    EXPECT_EQ(dated->dateAutoCheckbox()->x(), dated->pubDatePicker()->x() + dated->pubDatePicker()->width() + 3);
    // A new locale can change the picker's format and with it the width, so the box has to be
    // placed again.
    dated->currentLocaleDidChange();
    EXPECT_EQ(dated->dateAutoCheckbox()->x(), dated->pubDatePicker()->x() + dated->pubDatePicker()->width() + 3);
    // Showing the date to the minute keeps the date it shows.
    EXPECT_TRUE(dated->commitEditing());
    EXPECT_EQ(dated->item()->pubDate(), date);

    EXPECT_EQ(editor->linkPlaceholderString(), QString());
    EXPECT_EQ(editor->guidPlaceholderString(), u"Automatically generated"_qs);
    // The fields follow the feed's weblog.
    m_feed->feedAttributes()->setWeblog(VLLibraryObject::create<VLWeblog>());
    QStringList placeholders;
    for (VLAutoCompleteField *field : editor->window()->findChildren<VLAutoCompleteField *>()) {
        if (field->autoCompleteKey() == u"link" || field->autoCompleteKey() == u"guid")
            placeholders.append(field->placeholderText());
    }
    EXPECT_EQ(placeholders, (QStringList{u"Automatically generated by blog"_qs, u"Automatically generated by blog"_qs}));

    // A section's state is the feed's, kept without marking the record changed.
    auto *source = qobject_cast<VLExpandableView *>(editor->itemViewForIdentifier(u"source"_qs));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(editor->expandableViewIsDetailVisible(source), true);
    // Calls the editor's handler directly, without closing the view. The false answer below
    // therefore comes from the stored setting and not from the view's own state.
    editor->expandableViewDidCollapse(source);
    EXPECT_EQ(m_feed->feedAttributes()->otherViewSettings().value(u"SourceExpandableView isExpanded"_qs), false);
    EXPECT_EQ(editor->expandableViewIsDetailVisible(source), false);
}

} // namespace

namespace {

TEST_F(VLItemEditorFieldsTests, TypingInTheDescriptionStartsTheDraftTimerButLoadingDoesNot)
{
    VLItemEditController *editor = openEditor(feedItem(u"one"_qs));
    // Opening fills the description view, and that must not look like typing: there is no running
    // timer and no draft to save.
    EXPECT_FALSE(editor->isAutosaveTimerActive());
    EXPECT_FALSE(editor->saveAsDraft());
    // A real key press goes through the view's normal input path, which marks the item for a draft
    // save and starts the timer.
    editor->descriptionView()->moveCursor(QTextCursor::End);
    QTest::keyClick(editor->descriptionView(), Qt::Key_X);
    EXPECT_TRUE(editor->saveAsDraft());
    EXPECT_TRUE(editor->isAutosaveTimerActive());
}

TEST_F(VLItemEditorFieldsTests, AClosedSourceSectionShowsItsErrorButton)
{
    VLItemEditController *editor = openEditor(feedItem(u"one"_qs));
    auto *source = qobject_cast<VLExpandableView *>(editor->itemViewForIdentifier(u"source"_qs));
    ASSERT_NE(source, nullptr);
    // A source name without a source address is an error once the item is validated, and it is
    // stored under the key sourceURL inside this section.
    editor->item()->setSource(u"Elsewhere"_qs);
    editor->validateItemForSave(false, true);
    ASSERT_FALSE(editor->item()->errors().value(u"sourceURL"_qs).isNull());
    // The view is closed first and the editor is told afterwards, the order in which a user's
    // click would arrive. While the section is closed its error button stands in for the hidden
    // field.
    source->setDetailVisible(false);
    editor->expandableViewDidCollapse(source);
    // isHidden tells whether the button itself was hidden, whereas isVisible would also depend on
    // the windows around it being shown.
    EXPECT_FALSE(source->errorButton()->isHidden());
    source->setDetailVisible(true);
    editor->expandableViewDidExpand(source);
    EXPECT_TRUE(source->errorButton()->isHidden());
}

} // namespace
