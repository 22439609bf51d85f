/*
 * Tests the podcast pane of the item editor on two levels. The first tests call the static rules
 * directly, with plain strings and numbers in and out. The later ones open a real editor on a
 * fixture feed, act on the pane, then read the result from the item's iTunes attributes, the
 * editor's views or the undo manager. openPane has to run first in those tests, as it sets the
 * editor that the other helper and the checks use. The chosen text is kept in the user defaults,
 * which outlive a test, so the fixture clears it afterwards.
 */
#include "VLItemEditorTestFixture.h"

#include "controls/VLTextView.h"
#include "controls/VLTokenField.h"
#include "editing/ui/VLHTMLTextView.h"
#include "editors/VLEditorFieldView.h"
#include "editors/VLiTunesItemEditController.h"
#include "editors/VLiTunesItemEditRules.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesItemAttributes.h"
#include "model/VLFeedImage.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

// The limit itself still counts as fitting: 4000 characters leave 0, and 4001 are 1 too many. In
// the last summary, 3999 letters and one emoji make 3999 + 2 = 4001 QChars, so it too is 1 over.
TEST(VLiTunesItemEditRules, TheSummaryCountsDownFromTheModelsLimit)
{
    EXPECT_EQ(VLiTunesItemEditRules::summaryStatus(QString()), QStringLiteral("4000 Remaining"));
    EXPECT_EQ(VLiTunesItemEditRules::summaryStatus(QString(4000, u'a')), QStringLiteral("0 Remaining"));
    EXPECT_EQ(VLiTunesItemEditRules::summaryStatus(QString(4001, u'a')), QStringLiteral("1 Too Many"));
    // Counted in the same units as the model's check: a character outside the BMP counts twice.
    EXPECT_EQ(VLiTunesItemEditRules::summaryStatus(QString(3999, u'a') + QStringLiteral("😀")),
              QStringLiteral("1 Too Many"));
    // Just 0 and 1 name a text. A stored value outside that range, negative ones included, falls
    // back to 0 and not to the nearest index.
    for (const auto &[stored, index] : {std::pair{0, 0}, {1, 1}, {2, 0}, {7, 0}, {-1, 0}})
        EXPECT_EQ(VLiTunesItemEditRules::selectedTextIndexForStoredValue(stored), index) << stored;
}

TEST(VLiTunesItemEditRules, KeywordsAreOfferedOnceWithTheTypedCapitalisationKept)
{
    // The lists are split at commas, white space around a word is cut (a tab too) and empty
    // entries are dropped. Duplicates are found by exact spelling across the lists, so the second
    // "History" goes while "Science" and "science" both stay.
    const QStringList keywords =
        VLiTunesItemEditRules::keywordsOfLists({QStringLiteral(" Science, History ,,\tscience"), QStringLiteral("Scifi, History")});
    EXPECT_EQ(keywords, (QStringList{"Science", "History", "science", "Scifi"}));
    // Matching ignores case, and the typed letters replace the start of the keyword: "sci" turns
    // "Science" into "science" and "Scifi" into "scifi". "science" comes twice because the list
    // holds both spellings. Sorting keeps the check free of the order of the offers.
    QStringList offers = VLiTunesItemEditRules::keywordCompletions(keywords, QStringLiteral("sci"), {});
    offers.sort();
    EXPECT_EQ(offers, (QStringList{"science", "science", "scifi"}));
    // A keyword that is already a token of the field is not offered again, so "Scifi" drops out
    // and "Science" is left.
    offers = VLiTunesItemEditRules::keywordCompletions(
        VLiTunesItemEditRules::keywordsOfLists({QStringLiteral("Science, Scifi")}), QStringLiteral("sci"),
        {QStringLiteral("Scifi")});
    EXPECT_EQ(offers, QStringList{"science"});
    EXPECT_TRUE(VLiTunesItemEditRules::keywordCompletions(keywords, QStringLiteral("x"), {}).isEmpty());
}

TEST(VLiTunesItemEditRules, OnlyPNGAndJPEGMakeArtwork)
{
    // One file of another kind refuses the whole drop, even next to a PNG, and an empty list is
    // refused as well.
    EXPECT_FALSE(VLiTunesItemEditRules::acceptsArtworkFiles({QStringLiteral("/a/cover.gif")}));
    EXPECT_FALSE(VLiTunesItemEditRules::acceptsArtworkFiles({QStringLiteral("/a/cover.png"), QStringLiteral("/a/b.gif")}));
    EXPECT_TRUE(VLiTunesItemEditRules::acceptsArtworkFiles({QStringLiteral("/a/cover.png"), QStringLiteral("/a/b.jpg")}));
    EXPECT_FALSE(VLiTunesItemEditRules::acceptsArtworkFiles({}));
}

// The podcast pane of an open editor in a podcast feed.
class VLiTunesItemEditControllerTests : public VLItemEditorTestFixture
{
protected:
    void SetUp() override
    {
        // The base class has to run first, as it provides m_feed. Turning on the extension must
        // give the items their iTunes attributes, which attributes() later dereferences without a
        // check.
        VLItemEditorTestFixture::SetUp();
        m_feed->setUseiTunesExtension(true);
        for (const std::shared_ptr<VLFeedItem> &feedItem : m_feed->items())
            ASSERT_NE(feedItem->iTunesAttributes(), nullptr);
    }

    void TearDown() override
    {
        // The index has to go before the next test opens a pane, or that pane would start on the
        // text chosen here.
        VLUserDefaults::standardUserDefaults().removeObjectForKey(VLiTunesItemEditController::SelectedTextViewKey);
        VLItemEditorTestFixture::TearDown();
    }

    // Sets m_editor as a side effect, so attributes() and direct uses of m_editor are valid only
    // after this call.
    VLiTunesItemEditController *openPane()
    {
        m_editor = openEditor(feedItem(QStringLiteral("one")));
        auto *pane = qobject_cast<VLiTunesItemEditController *>(m_editor->pane(VLItemEditorMenuRules::Pane::ITunes));
        EXPECT_NE(pane, nullptr);
        return pane;
    }

    VLiTunesItemAttributes &attributes() const { return *m_editor->item()->iTunesAttributes(); }

    VLItemEditController *m_editor = nullptr;
};

TEST_F(VLiTunesItemEditControllerTests, RowsComeInOrderAndTheDescriptionIsEditedInThePane)
{
    // Stored before the pane opens, so that the pane meets an index outside 0 and 1 at its start.
    VLUserDefaults::standardUserDefaults().setObject(7, VLiTunesItemEditController::SelectedTextViewKey);
    VLiTunesItemEditController *pane = openPane();
    EXPECT_EQ(pane->itemIdentifiers(),
              (QStringList{"iTunesType", "iTunesTitle", "iTunesAuthor", "iTunesDuration", "iTunesKeywords",
                           "iTunesImageURL", "iTunesSubtitle", "iTunesAdvisory", "iTunesBlock", "iTunesCaptioned",
                           "iTunesTextSwitcher"}));
    for (const char *mark : {"iTunesAdvisory", "iTunesBlock", "iTunesCaptioned"})
        EXPECT_EQ(qobject_cast<VLEditorFieldView *>(pane->itemViewForIdentifier(QLatin1String(mark)))->viewOffset(), -3)
            << mark;
    // A stored index that is no text opens the description, which is the editor's own view in the pane.
    EXPECT_EQ(pane->selectedTextIndex(), 0);
    EXPECT_TRUE(pane->textStatus().isEmpty());
    EXPECT_TRUE(pane->textView()->isAncestorOf(m_editor->descriptionView()));
    EXPECT_EQ(m_editor->itemViewForIdentifier(QStringLiteral("iTunesKeywords")),
              pane->itemViewForIdentifier(QStringLiteral("iTunesKeywords")));

    // Switching to the summary does three things at once: it stores the index, shows the count and
    // hides the format menu. isVisibleTo asks about visibility relative to the window, so the
    // answer does not depend on the window being on screen.
    pane->setSelectedTextIndex(1);
    EXPECT_EQ(VLUserDefaults::standardUserDefaults().integerForKey(VLiTunesItemEditController::SelectedTextViewKey), 1);
    EXPECT_EQ(pane->textStatus(), QStringLiteral("4000 Remaining"));
    EXPECT_FALSE(m_editor->formatPopUp()->isVisibleTo(m_editor->window()));
    // Too long a summary is reported but not refused or cut: the commit succeeds and the
    // attributes hold the full 4001 characters.
    pane->summaryTextView()->setPlainText(QString(4001, u's'));
    EXPECT_EQ(pane->textStatus(), QStringLiteral("1 Too Many"));
    ASSERT_TRUE(pane->commitEditing());
    EXPECT_EQ(attributes().summary().size(), 4001);
    pane->setSelectedTextIndex(0);
    EXPECT_TRUE(pane->textStatus().isEmpty());
    EXPECT_TRUE(m_editor->formatPopUp()->isVisibleTo(m_editor->window()));
}

TEST_F(VLiTunesItemEditControllerTests, TheInsertCommandsAreOneStepEachAndFollowTheMenuTable)
{
    VLiTunesItemEditController *pane = openPane();
    pane->setSelectedTextIndex(1);
    // Each insert command is enabled only while the other text is the one on show, so a text
    // cannot be inserted into itself.
    EXPECT_TRUE(pane->validateAction("insertTextFromDescription"));
    EXPECT_FALSE(pane->validateAction("insertTextFromSummary"));
    // Pending events are handled before the command as well as after it, so that what opening and
    // switching the pane left queued is done before the command runs.
    QCoreApplication::processEvents();
    pane->insertTextFromDescription();
    QCoreApplication::processEvents();
    // The inserted text is in the attributes without a call to commitEditing.
    EXPECT_EQ(attributes().summary(), QStringLiteral("First"));
    EXPECT_EQ(m_editor->undoManager()->undoActionName(), QStringLiteral("Insert Description"));

    pane->setSelectedTextIndex(0);
    EXPECT_TRUE(pane->validateAction("insertTextFromSummary"));
    EXPECT_FALSE(pane->validateAction("insertTextFromDescription"));
    // The summary goes in at the cursor. It holds "First" from the step above, so with the cursor
    // moved to the end the description's own "First" becomes "FirstFirst".
    QTextCursor cursor = m_editor->descriptionView()->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_editor->descriptionView()->setTextCursor(cursor);
    pane->insertTextFromSummary();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_editor->descriptionView()->toPlainText(), QStringLiteral("FirstFirst"));
    EXPECT_EQ(m_editor->undoManager()->undoActionName(), QStringLiteral("Insert Episode Summary"));

    // Artwork addresses: each command needs its source.
    EXPECT_FALSE(pane->validateAction("insertFeedITunesImageURLIntoArtwork"));
    EXPECT_FALSE(pane->validateAction("insertFeedImageURLIntoArtwork"));
    EXPECT_FALSE(pane->validateAction("insertMediaThumbnailURLIntoArtwork"));
    // Uploading is available with no address set, unlike the three commands before it, which copy
    // an existing one.
    EXPECT_TRUE(pane->validateAction("uploadImageForArtwork"));
    // Setting the feed's iTunes image is enough to enable the command at the next validation; the
    // pane need not be opened again.
    m_feed->iTunesAttributes()->setImageURL(QUrl(QStringLiteral("https://example.com/show.png")));
    EXPECT_TRUE(pane->validateAction("insertFeedITunesImageURLIntoArtwork"));
    pane->insertFeedITunesImageURLIntoArtwork();
    EXPECT_EQ(attributes().imageURL(), QUrl(QStringLiteral("https://example.com/show.png")));
}

TEST_F(VLiTunesItemEditControllerTests, DroppedArtworkAndKeywordsComeFromWhatTheFeedHolds)
{
    // Keywords are set on two items other than the edited one, so the offers must come from the
    // whole feed. "History" does not start with "sci" and is left out.
    feedItem(QStringLiteral("two"))->iTunesAttributes()->setKeywords(QStringLiteral("Science, History"));
    feedItem(QStringLiteral("three"))->iTunesAttributes()->setKeywords(QStringLiteral("science fiction"));
    VLiTunesItemEditController *pane = openPane();
    QStringList offers = pane->tokenFieldCompletionsForSubstring(pane->keywordsField(), QStringLiteral("sci"));
    offers.sort();
    EXPECT_EQ(offers, (QStringList{"science", "science fiction"}));

    // Both steps of the drop refuse the file, so accepting does not rely on the earlier question
    // having been asked.
    const QStringList gif{QStringLiteral("/pictures/cover.gif")};
    EXPECT_EQ(pane->fileDropFieldShouldAcceptFiles(pane->artworkField(), gif), false);
    EXPECT_FALSE(pane->fileDropFieldDidAcceptFiles(pane->artworkField(), gif));
    // Of several accepted pictures the first one is used: cover.png is stored as a file address
    // and other.jpg is passed over.
    const QStringList pictures{QStringLiteral("/pictures/cover.png"), QStringLiteral("/pictures/other.jpg")};
    EXPECT_EQ(pane->fileDropFieldShouldAcceptFiles(pane->artworkField(), pictures), true);
    EXPECT_TRUE(pane->fileDropFieldDidAcceptFiles(pane->artworkField(), pictures));
    EXPECT_EQ(attributes().storedImageURL(), QUrl::fromLocalFile(QStringLiteral("/pictures/cover.png")));
}

TEST_F(VLiTunesItemEditControllerTests, ShiftTabLeavesTheSummary)
{
    VLiTunesItemEditController *pane = openPane();
    pane->setSelectedTextIndex(1);
    // A widget has keyboard focus only in an active window, and activation may take a while, hence
    // the wait before the key is sent.
    m_editor->window()->activateWindow();
    pane->summaryTextView()->setFocus();
    ASSERT_TRUE(VLTest::waitUntil([pane] { return pane->summaryTextView()->hasFocus(); }));
    // Qt reports Shift-Tab as Key_Backtab. The focus must move on, and the text must stay empty,
    // which shows that no tab character was typed.
    QTest::keyClick(pane->summaryTextView(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(pane->summaryTextView()->hasFocus());
    EXPECT_TRUE(pane->summaryTextView()->toPlainText().isEmpty());
}
