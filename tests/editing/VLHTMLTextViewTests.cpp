/*
 * Drives a real HTML source view through its public commands, key presses, clipboard and drops,
 * then reads back the text, colours, spelling marks and undo names. Colours and marks are read
 * from the block layouts, since the view draws them without changing the document. The tests share
 * the process-wide defaults, clipboard, palette and locale, so the fixture resets the first two
 * before each test, and tests that change the palette or locale put them back. Delegates are
 * detached before they go out of scope.
 */
#include "editing/VLEditorTheme.h"
#include "editing/VLWebLinkDragData.h"
#include "editing/ui/VLHTMLTextView.h"
#include "editing/ui/VLHTMLTextViewDelegate.h"
#include "model/VLStringHTMLParagraphs.h"
#include "platform/VLColorExtensions.h"
#include "platform/VLUndoManager.h"
#include "platform/VLUserDefaults.h"

#include "VLSpellingMarks.h"
#include "VLTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

// QString is in the global namespace, so this overload must be too for GoogleTest to find it and
// print readable text on a failure.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The colour the view draws the character in; invalid for the plain text colour.
QColor colorAt(const VLHTMLTextView &view, int position)
{
    // The colours are extra formats on the block's layout, not character formats in the document,
    // and their ranges count from the start of the block. Hence the document position is first
    // turned into an offset within its block.
    const QTextBlock block = view.document()->findBlock(position);
    const int offset = position - block.position();
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        // A range may carry only an underline. Asking such a format for its foreground would give
        // a default brush with a valid colour, so the property is checked first.
        if (offset >= range.start && offset < range.start + range.length && range.format.hasProperty(QTextFormat::ForegroundBrush))
            return range.format.foreground().color();
    }
    return {};
}

using VLTest::underlinedAt;

void select(VLHTMLTextView &view, int start, int length)
{
    // textCursor returns a copy, so the selection takes effect only once it is set back on the
    // view. The caret ends up at the far end of the selection.
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
}

class VLHTMLTextViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removing the keys brings back the built-in defaults, so a setting made by one test does
        // not leak into the next. The fixture's view already exists at this point, because
        // GoogleTest constructs the fixture before it calls SetUp.
        for (const char *key : {"VLDefaultEditorTheme", "VLDarkEditorTheme", "VLEditorDefaultLinkTarget",
                                "VLEditorDefaultLinkRelAttribute", "VLAutoFormatHTMLDescription",
                                "VLAutoCheckSpelling"})
            VLUserDefaults::standardUserDefaults().removeObjectForKey(QString::fromLatin1(key));
        QApplication::clipboard()->clear();
    }

    // Sets the text and waits for the pass that follows it.
    void setText(const QString &text)
    {
        view.setPlainText(text);
        // Running the pass here lets a test read colours as soon as setText returns. It also
        // leaves no pass pending, which the tests that count passes rely on.
        view.updateSyntaxColoring();
    }

    VLHTMLTextView view;
};

} // namespace

TEST_F(VLHTMLTextViewTest, ColoursTagsNamesAndValuesWithoutTouchingTheDocument)
{
    setText(QStringLiteral("<a href=\"x\">link</a>"));
    const VLEditorTheme &theme = view.theme();
    // In this text the name runs from 3 to 8, the quoted value from 8 to 11 and the link text from
    // 12 to 16, so each position probes a different piece.
    EXPECT_EQ(colorAt(view, 0), theme.tagsColor());
    EXPECT_EQ(colorAt(view, 3), theme.tagAttributesColor());
    EXPECT_EQ(colorAt(view, 9), theme.tagValuesColor());
    EXPECT_FALSE(colorAt(view, 13).isValid());
    EXPECT_EQ(colorAt(view, 16), theme.tagsColor());
    EXPECT_TRUE(view.isInsideTag(2));
    EXPECT_FALSE(view.isInsideTag(13));
    EXPECT_EQ(view.palette().color(QPalette::Base), theme.backgroundColor());

    // Colouring is no edit: nothing to undo, nothing modified.
    view.document()->setModified(false);
    // Gives a known starting point, so that an undo step or modified flag seen below can only come
    // from the pass.
    view.document()->clearUndoRedoStacks();
    view.updateSyntaxColoring();
    EXPECT_FALSE(view.document()->isModified());
    EXPECT_FALSE(view.document()->isUndoAvailable());

    // Off removes every colour, and later edits add none until it is on again.
    view.setShowSyntaxColoring(false);
    EXPECT_FALSE(colorAt(view, 0).isValid());
    view.insertPlainText(QStringLiteral("<b>x</b>"));
    // Waits out any delayed pass, so that the check after it would also catch colours that arrive
    // late.
    ASSERT_TRUE(VLTest::waitUntil([&] { return !view.isSyntaxColoringPending(); }));
    EXPECT_FALSE(colorAt(view, 0).isValid());
    // Switching back on colours the text at once; no explicit pass is needed.
    view.setShowSyntaxColoring(true);
    EXPECT_EQ(colorAt(view, 0), theme.tagsColor());
}

TEST_F(VLHTMLTextViewTest, TypingAndPastingColourAsLittleAsTheyNeed)
{
    setText(QStringLiteral("<b>"));
    // The spy is attached after setText, so its count starts at zero and leaves out the pass made
    // there.
    QSignalSpy passes(&view, &VLHTMLTextView::syntaxColoringDidRun);
    view.moveCursor(QTextCursor::End);

    // A letter after a tag costs no pass and stays plain.
    QTest::keyClicks(&view, QStringLiteral("x"));
    EXPECT_EQ(passes.count(), 0);
    EXPECT_FALSE(view.isSyntaxColoringPending());
    EXPECT_FALSE(colorAt(view, 3).isValid());
    // A letter typed inside a tag takes the tag's colour from the kept runs.
    view.moveCursor(QTextCursor::Start);
    // The caret is now between the bracket and the "b", inside the run from 0 to 3, so the typed
    // letter stretches that run to 4 without a scan.
    view.moveCursor(QTextCursor::Right);
    QTest::keyClicks(&view, QStringLiteral("i"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("<ib>x"));
    EXPECT_EQ(colorAt(view, 1), view.theme().tagsColor());
    EXPECT_EQ(passes.count(), 0);

    // "<" and ">" colour the visible text at once.
    view.moveCursor(QTextCursor::End);
    QTest::keyClicks(&view, QStringLiteral("<i"));
    // Two keys but one pass: the bracket triggers it, and the letter after it only extends the run
    // of the tag still open.
    EXPECT_EQ(passes.count(), 1);
    QTest::keyClicks(&view, QStringLiteral(">"));
    EXPECT_EQ(passes.count(), 2);
    EXPECT_EQ(colorAt(view, 6), view.theme().tagsColor());

    // Two pastes within the delay make one pass, at the time set by the first.
    passes.clear();
    view.insertPlainText(QStringLiteral("<u>a</u>"));
    EXPECT_TRUE(view.isSyntaxColoringPending());
    QTest::qWait(VLHTMLTextView::SyntaxColoringDelayMilliseconds / 2);
    view.insertPlainText(QStringLiteral("<s>b</s>"));
    // By now slightly more than one full delay has gone by since the first paste, but only about
    // half of one since the second. If the second paste restarted the timer, no pass would have
    // run yet.
    QTest::qWait(VLHTMLTextView::SyntaxColoringDelayMilliseconds / 2 + 30);
    EXPECT_EQ(passes.count(), 1);
    // Waits longer than a whole delay again, to show that the second paste did not queue a pass of
    // its own.
    QTest::qWait(VLHTMLTextView::SyntaxColoringDelayMilliseconds + 50);
    EXPECT_EQ(passes.count(), 1);
    EXPECT_EQ(colorAt(view, int(view.toPlainText().size()) - 1), view.theme().tagsColor());
}

TEST_F(VLHTMLTextViewTest, AnAngleBracketColoursTheVisibleTextWhereItIs)
{
    // The small, shown view holds only a few of the 200 lines, so the visible part and the whole
    // text are clearly different ranges.
    view.resize(240, 120);
    view.show();
    QString text;
    for (int line = 0; line < 200; ++line)
        text += QStringLiteral("line %1 text\n").arg(line, 3, 10, QLatin1Char('0'));
    // Each line is 14 characters, so the text is 2803 long with the tag in front. That tag ends up
    // far above the visible part after scrolling.
    setText(QStringLiteral("<i>") + text);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    QSignalSpy passes(&view, &VLHTMLTextView::syntaxColoringDidRun);

    view.moveCursor(QTextCursor::End);
    QTest::keyClicks(&view, QStringLiteral("<b>"));
    ASSERT_EQ(passes.count(), 2);
    // The signal's first argument is where the pass began. It has to be the start of the topmost
    // visible block, well past the first 500 characters.
    const qsizetype from = passes.last().at(0).value<qsizetype>();
    EXPECT_GT(from, 500);
    EXPECT_EQ(from, view.cursorForPosition(QPoint(0, 0)).block().position());
    const int tagStart = int(view.toPlainText().size()) - 3;
    EXPECT_EQ(colorAt(view, tagStart), view.theme().tagsColor());
    // The first tag lies outside the range just coloured, so its colour must come through from the
    // earlier pass.
    EXPECT_EQ(colorAt(view, 0), view.theme().tagsColor());
}

// A pass lays out again only the blocks whose colours changed, wherever the edit that changed them was.
TEST_F(VLHTMLTextViewTest, APassRecoloursTheBlocksAnEarlierEditChanged)
{
    setText(QStringLiteral("<a\nhref=x>\nplain\n<b>"));
    EXPECT_TRUE(colorAt(view, 3).isValid());
    // Taking away the tag's opening bracket leaves its second line plain, and the pass finds that.
    QTextCursor cursor(view.document());
    // A new cursor on a document stands at position 0, so this removes the opening bracket and
    // moves the later text back by one. The second line's "h" goes from 3 to 2, and its closing
    // bracket from 9 to 8.
    cursor.deleteChar();
    view.updateSyntaxColoring();
    EXPECT_FALSE(colorAt(view, 2).isValid());
    EXPECT_FALSE(colorAt(view, 8).isValid());
    EXPECT_EQ(colorAt(view, int(view.toPlainText().size()) - 1), view.theme().tagsColor());
}

TEST_F(VLHTMLTextViewTest, FollowsThemeChangesAndTheDesktopsAppearance)
{
    setText(QStringLiteral("<p>"));
    // The change is made on the saved theme object and not through the view. The view has to
    // notice it and recolour by itself.
    VLEditorTheme::savedThemeForAppearance(QApplication::palette())->setTagsColor(QColor(200, 10, 10));
    EXPECT_EQ(view.theme().tagsColor(), QColor(200, 10, 10));
    EXPECT_EQ(colorAt(view, 0), QColor(200, 10, 10));

    const QPalette light = QApplication::palette();
    QPalette dark = light;
    // Window and text colours swap between dark and light, which makes the view pick its dark
    // theme. Base gets a value of its own, so the background check below can tell that it came
    // from the palette.
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(20, 20, 20));
    dark.setColor(QPalette::Text, QColor(240, 240, 240));
    QApplication::setPalette(dark);
    EXPECT_EQ(view.theme().name(), VLEditorTheme::DarkEditorThemeKey);
    EXPECT_EQ(colorAt(view, 0), VLColorExtensions::defaultDarkHTMLTagsColor());
    EXPECT_EQ(view.palette().color(QPalette::Base), QColor(20, 20, 20));
    // The palette belongs to the whole application, so the original one is put back for the tests
    // that follow.
    QApplication::setPalette(light);
    EXPECT_EQ(view.theme().name(), VLEditorTheme::DefaultEditorThemeKey);
}

namespace {

// The expected start and end describe the selection after the command; they are equal where a bare
// caret is left.
struct InsertionCase
{
    bool markdown;
    const char *text;
    int selectionStart;
    int selectionLength;
    int code;
    QString expected;
    int expectedStart;
    int expectedEnd;
};

QString markdownStrong(const QString &value)
{
    // The dereference relies on code 102 being registered. The Markdown form is taken from the
    // model, so the table does not repeat its syntax.
    VLHTMLTag strong = *VLHTMLTag::tagWithCode(102);
    strong.setValue(value);
    return strong.markdownString();
}

} // namespace

TEST_F(VLHTMLTextViewTest, InsertsElementsAroundTheSelectionOrAtTheCaret)
{
    const QString strongWord = markdownStrong(QStringLiteral("word"));
    // Wrapping a selection leaves the whole element selected: 8 characters of opening tag, 4 of
    // text and 9 of closing tag take 2 to 23. Without a selection the caret goes between the tags,
    // at 1 + 8 = 9, or behind an element that has no content, at 1 + 5 = 6. The last row shows
    // that a code with no Markdown form still goes in as HTML.
    const std::vector<InsertionCase> cases = {
        {false, "a word b", 2, 4, 102, QStringLiteral("a <strong>word</strong> b"), 2, 23},
        {false, "ab", 1, 0, 102, QStringLiteral("a<strong></strong>b"), 9, 9},
        {false, "ab", 1, 0, 302, QStringLiteral("a<br/>b"), 6, 6},
        {false, "", 0, 0, 401, QStringLiteral("<ul></ul>"), 4, 4},
        {true, "word", 0, 4, 102, strongWord, 0, int(strongWord.size())},
        {true, "", 0, 0, 300, QStringLiteral("<div></div>"), 5, 5},
    };
    QObject sender;
    for (const InsertionCase &test : cases) {
        view.setUseMarkdown(test.markdown);
        view.setPlainText(QString::fromUtf8(test.text));
        select(view, test.selectionStart, test.selectionLength);
        // insertHTML learns which element to insert from the sender's "tag" property, as it would
        // from a menu item, so a plain QObject can stand in for one.
        sender.setProperty("tag", test.code);
        view.insertHTML(&sender);
        EXPECT_EQ(view.toPlainText(), test.expected) << test.code;
        EXPECT_EQ(view.textCursor().selectionStart(), test.expectedStart) << test.code;
        EXPECT_EQ(view.textCursor().selectionEnd(), test.expectedEnd) << test.code;
    }
    // Makes sure the Markdown row proves something: if the model returned plain HTML here, that
    // row would pass even with the mode ignored.
    EXPECT_NE(strongWord, QStringLiteral("<strong>word</strong>"));

    // An unregistered code inserts nothing; the read-more marker is plain text.
    view.setPlainText(QString());
    sender.setProperty("tag", 999);
    view.insertHTML(&sender);
    EXPECT_TRUE(view.toPlainText().isEmpty());
    view.insertWordPressReadMoreLink();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("<!--more-->"));
}

namespace {

const QStringList EditingMenuTitles = {QStringLiteral("Insert Link..."), QStringLiteral("Insert Image..."),
                                       QStringLiteral("Upload and Insert..."),
                                       QStringLiteral("-"), QStringLiteral("Copy HTML"),
                                       QStringLiteral("Paste Link"), QStringLiteral("-")};

} // namespace

TEST_F(VLHTMLTextViewTest, ValidatesCommandsByModeSelectionAndEditability)
{
    for (const int code : {300, 301, 302, 303, 400, 401}) {
        view.setUseMarkdown(false);
        EXPECT_TRUE(view.validateAction("insertHTML", code)) << code;
        view.setUseMarkdown(true);
        EXPECT_FALSE(view.validateAction("insertHTML", code)) << code;
    }
    // The loop leaves Markdown mode on, so this shows that code 304 stays available there, unlike
    // the codes above.
    EXPECT_TRUE(view.validateAction("insertHTML", 304));

    view.setPlainText(QStringLiteral("abc"));
    EXPECT_FALSE(view.validateAction("copyHTML"));
    select(view, 0, 2);
    EXPECT_TRUE(view.validateAction("copyHTML"));

    auto *image = new QMimeData;
    image->setImageData(QImage(2, 2, QImage::Format_RGB32));
    // The clipboard takes ownership of the mime data, so it is created with new and not deleted
    // here.
    QApplication::clipboard()->setMimeData(image);
    EXPECT_FALSE(view.validateAction("pasteLink"));
    // Calling the command directly must also do nothing when the clipboard holds no address, since
    // callers can skip validation.
    view.pasteLink();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("abc"));
    QApplication::clipboard()->setText(QStringLiteral("https://example.com/"));
    EXPECT_TRUE(view.validateAction("pasteLink"));

    // Editable: the view's commands head the menu. Read-only: none of them, and nothing is enabled.
    std::unique_ptr<QMenu> menu(view.menuForEvent(QPoint(1, 1)));
    QStringList titles;
    for (const QAction *action : menu->actions().mid(0, EditingMenuTitles.size()))
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, EditingMenuTitles);
    view.setReadOnly(true);
    // The two selected characters made this command valid a moment ago, so read-only mode is what
    // turns it off.
    EXPECT_FALSE(view.validateAction("copyHTML"));
    EXPECT_FALSE(view.validateAction("pasteLink"));
    EXPECT_FALSE(view.validateAction("insertHTML", 102));
    menu.reset(view.menuForEvent(QPoint(1, 1)));
    for (const QAction *action : menu->actions())
        EXPECT_FALSE(!action->isSeparator() && EditingMenuTitles.contains(action->text())) << action->text().toStdString();
}

TEST_F(VLHTMLTextViewTest, PastesLinksFromTheClipboard)
{
    // A plain address at a caret: an empty link with the caret inside.
    QApplication::clipboard()->setText(QStringLiteral("https://example.com/a?b=1&c=2"));
    view.pasteLink();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("<a href=\"https://example.com/a?b=1&amp;c=2\"></a>"));
    // The closing tag is 4 characters long, so the caret is right before it, where the link text
    // goes. The address's ampersand has been escaped, which is why the inserted text is longer
    // than the address.
    EXPECT_EQ(view.textCursor().position(), view.toPlainText().size() - 4);

    // A selection becomes the link text; rel is written without a target; Markdown mode still writes HTML.
    VLUserDefaults::standardUserDefaults().setObject(QStringLiteral("nofollow"),
                                                     QStringLiteral("VLEditorDefaultLinkRelAttribute"));
    view.setUseMarkdown(true);
    view.setPlainText(QStringLiteral("see this"));
    select(view, 4, 4);
    view.pasteLink();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("see <a href=\"https://example.com/a?b=1&amp;c=2\" rel=\"nofollow\">this</a>"));

    // A web link's title is the text at a caret, as text; target then rel.
    VLUserDefaults::standardUserDefaults().setObject(QStringLiteral("_blank"), QStringLiteral("VLEditorDefaultLinkTarget"));
    auto *webLink = new QMimeData;
    const QString pair = QStringLiteral("http://b.example/\nBits <&> pieces");
    // This type carries UTF-16 text in the machine's byte order: the address on one line and the
    // title on the next. QByteArray counts bytes, so the length is twice the number of code units.
    webLink->setData(VLWebLinkDragData::WebLinkType,
                     QByteArray(reinterpret_cast<const char *>(pair.utf16()), pair.size() * 2));
    // Competing plain text, there to show that the web link data is preferred when both are
    // present.
    webLink->setText(QStringLiteral("ignored"));
    QApplication::clipboard()->setMimeData(webLink);
    view.setPlainText(QString());
    view.pasteLink();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("<a href=\"http://b.example/\" target=\"_blank\" rel=\"nofollow\">"
                                                 "Bits &lt;&amp;&gt; pieces</a>"));

    // Addresses that would run code are refused with nothing inserted.
    for (const char *address : {"javascript:alert(document.cookie)", "data:text/html,<script>x</script>", "VBScript:x"}) {
        view.setPlainText(QString());
        QApplication::clipboard()->setText(QString::fromUtf8(address));
        view.pasteLink();
        EXPECT_TRUE(view.toPlainText().isEmpty()) << address;
    }
}

TEST_F(VLHTMLTextViewTest, CopiesTheSelectedSourceAsPlainText)
{
    const QString source = QStringLiteral("One <b>line</b>\n\nTwo\nlines");
    view.setPlainText(source);
    view.selectAll();
    view.copyHTML();
    // Plain text is the only format offered, so a paste elsewhere receives the source itself and
    // not a styled version of it.
    EXPECT_EQ(QApplication::clipboard()->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(QApplication::clipboard()->text(), source);

    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("VLAutoFormatHTMLDescription"));
    // The selection is still in place, and the setting is read at the moment of copying, so the
    // same command now gives formatted text.
    view.copyHTML();
    EXPECT_EQ(QApplication::clipboard()->text(), VLString::stringByAddingHTMLParagraphsAndLineBreaks(source));
    // Without this, the comparison above would also pass if the formatter returned the source
    // unchanged.
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QLatin1String("<br")));
}

namespace {

// Answers the drop itself: a returned value, as opposed to an empty optional, settles the matter
// for the view. The counter lets the test tell that it was asked exactly once.
class ClaimingDelegate : public VLHTMLTextViewDelegate
{
public:
    bool textViewShouldPerformDragOperation(VLHTMLTextView *, const QMimeData *) override { return false; }
    std::optional<bool> textViewPerformDragOperation(VLHTMLTextView *, const QMimeData *) override
    {
        ++performed;
        return true;
    }
    int performed = 0;
};

bool dropOnView(VLHTMLTextView &view, QMimeData &data)
{
    // Qt delivers drag and drop in a scroll area to its viewport, and a real drop comes after a
    // drag enter, so both are sent there in that order. sendEvent returns only once the event is
    // handled, so events on the stack are fine.
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &drop);
    return drop.isAccepted();
}

QByteArray utf16Data(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

} // namespace

TEST_F(VLHTMLTextViewTest, DropsLinksOneAfterAnotherAndLeavesClaimedDropsToTheHost)
{
    view.resize(300, 200);
    view.show();

    QMimeData links;
    // Lines alternate between address and title, so this holds three links. The middle one is
    // refused together with its title, and the two that remain are joined by a single space.
    links.setData(VLWebLinkDragData::WebLinkType,
                  utf16Data(QStringLiteral("https://a.example/\nFirst\njavascript:alert(1)\nBad\nhttps://b.example/\nSecond")));
    EXPECT_TRUE(dropOnView(view, links));
    EXPECT_EQ(view.toPlainText(),
              QStringLiteral("<a href=\"https://a.example/\">First</a> <a href=\"https://b.example/\">Second</a>"));

    // A named address with a title is a link; without one the text of the drop goes in as text.
    view.setPlainText(QString());
    QMimeData named;
    // Unlike the web link type, this one is given as single-byte text, so it does not go through
    // utf16Data.
    named.setData(VLWebLinkDragData::NamedURLType, QByteArrayLiteral("http://c.example/\nSee"));
    EXPECT_TRUE(dropOnView(view, named));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("<a href=\"http://c.example/\">See</a>"));
    view.setPlainText(QString());
    QMimeData untitled;
    untitled.setData(VLWebLinkDragData::NamedURLType, QByteArrayLiteral("http://c.example/"));
    untitled.setText(QStringLiteral("http://c.example/"));
    dropOnView(view, untitled);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("http://c.example/"));

    // A drop the host claims never reaches the view's own handling.
    ClaimingDelegate delegate;
    view.setDelegate(&delegate);
    view.setPlainText(QString());
    // The same data produced a link earlier in this test, so the empty text below is due to the
    // delegate alone.
    EXPECT_TRUE(dropOnView(view, named));
    EXPECT_EQ(delegate.performed, 1);
    EXPECT_TRUE(view.toPlainText().isEmpty());
    // The view belongs to the fixture and outlives the local delegate, so the pointer is cleared
    // before the delegate is destroyed.
    view.setDelegate(nullptr);
}

namespace {

// Keeps spelling marks out of markup, as the item editor does.
class TagSkippingDelegate : public VLHTMLTextViewDelegate
{
public:
    bool textViewShouldCheckSpellingAt(VLHTMLTextView *textView, qsizetype position) override
    {
        return !textView->isInsideTag(position);
    }
};

} // namespace

TEST_F(VLHTMLTextViewTest, UnderlinesMisspeltWordsWhereTheHostAllowsAndFollowsTheSetting)
{
    // A default-constructed QLocale captures the current default, which is restored at the end.
    // The test uses a view of its own, created after the switch to English, because the fixture's
    // view was constructed before it.
    const QLocale previousLocale;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    VLHTMLTextView spelling;
    const QString text = QStringLiteral("<p clas=\"wrnog\">Ths is fine</p>");
    // Positions of the first letters of "clas", "wrnog", "Ths" and "fine": two misspelt words
    // within the tag, one outside it, and a correct word.
    const int attribute = 3, value = 9, word = 16, fine = 23;
    spelling.setPlainText(text);
    spelling.updateSyntaxColoring();
    EXPECT_FALSE(spelling.isContinuousSpellCheckingEnabled());
    EXPECT_FALSE(underlinedAt(spelling, word));

    // The setting is followed while the view is open; marks change neither the text nor its undo.
    VLUndoManager undoManager;
    spelling.setUndoManager(&undoManager);
    spelling.document()->setModified(false);
    VLUserDefaults::standardUserDefaults().setObject(true, QStringLiteral("VLAutoCheckSpelling"));
    EXPECT_TRUE(spelling.isContinuousSpellCheckingEnabled());
    EXPECT_TRUE(underlinedAt(spelling, word));
    EXPECT_TRUE(underlinedAt(spelling, word + 2));
    // "Ths" covers 16 to 18, so 19 is the space after it and the mark must stop before that.
    EXPECT_FALSE(underlinedAt(spelling, word + 3));
    EXPECT_FALSE(underlinedAt(spelling, fine));
    // Without a host to ask, markup is checked too.
    EXPECT_TRUE(underlinedAt(spelling, attribute));
    EXPECT_TRUE(underlinedAt(spelling, value));
    // A character can carry both a mark and a colour; adding the underline must not replace the
    // value's colour.
    EXPECT_EQ(colorAt(spelling, value), spelling.theme().tagValuesColor());
    EXPECT_FALSE(spelling.document()->isModified());
    EXPECT_FALSE(undoManager.canUndo());

    // The host keeps tags clean.
    TagSkippingDelegate delegate;
    spelling.setDelegate(&delegate);
    // Setting the delegate is followed by a pass, in which the view asks it about each misspelt
    // word's position and drops the marks it rejects.
    spelling.updateSyntaxColoring();
    EXPECT_FALSE(underlinedAt(spelling, attribute));
    EXPECT_FALSE(underlinedAt(spelling, value));
    EXPECT_TRUE(underlinedAt(spelling, word));

    // A word typed is checked as it is written.
    spelling.moveCursor(QTextCursor::End);
    QTest::keyClicks(&spelling, QStringLiteral(" wrod"));
    // The typed space takes the position equal to the old length, so the new word starts one later
    // and this looks at its second letter.
    EXPECT_TRUE(underlinedAt(spelling, int(text.size()) + 2));

    VLUserDefaults::standardUserDefaults().setObject(false, QStringLiteral("VLAutoCheckSpelling"));
    EXPECT_FALSE(underlinedAt(spelling, word));
    EXPECT_FALSE(underlinedAt(spelling, int(text.size()) + 2));
    spelling.setDelegate(nullptr);
    QLocale::setDefault(previousLocale);
}

TEST_F(VLHTMLTextViewTest, EachCommandIsAnUndoStepOfItsOwnWithItsName)
{
    VLUndoManager undoManager;
    view.setUndoManager(&undoManager);
    // The typed text is the first undo step. It has to survive once the later commands have all
    // been undone.
    QTest::keyClicks(&view, QStringLiteral("Hi "));
    // Events are processed after each edit, so that every edit gets its own turn of the event
    // loop, as a user's actions would.
    QCoreApplication::processEvents();

    QObject strong;
    strong.setProperty("tag", 102);
    view.insertHTML(&strong);
    QCoreApplication::processEvents();
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Insert HTML"));
    const QString afterStrong = view.toPlainText();

    // The insertion left the caret between the new tags, so without this move the link would land
    // inside the strong element.
    view.moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QStringLiteral("https://e.example/"));
    view.pasteLink();
    QCoreApplication::processEvents();
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Paste Link"));
    const QString afterPaste = view.toPlainText();

    view.resize(300, 200);
    view.show();
    QMimeData links;
    links.setData(VLWebLinkDragData::WebLinkType, utf16Data(QStringLiteral("https://a.example/\nA")));
    view.moveCursor(QTextCursor::End);
    ASSERT_TRUE(dropOnView(view, links));
    QCoreApplication::processEvents();
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Insert Link"));

    // The read-more marker keeps the name the text gives, and still is a step of its own.
    view.moveCursor(QTextCursor::End);
    view.insertWordPressReadMoreLink();
    QCoreApplication::processEvents();
    EXPECT_TRUE(undoManager.undoActionName().isEmpty());

    // Steps come off in reverse order: the marker, the dropped link, the pasted link, then the
    // strong element. The saved texts show that each undo removes exactly one command's work.
    undoManager.undo();
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Insert Link"));
    undoManager.undo();
    EXPECT_EQ(view.toPlainText(), afterPaste);
    undoManager.undo();
    EXPECT_EQ(view.toPlainText(), afterStrong);
    undoManager.undo();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("Hi "));
    // The step undone last is the first to be redone, and it keeps its name on the redo side.
    EXPECT_EQ(undoManager.redoActionName(), QStringLiteral("Insert HTML"));
}
