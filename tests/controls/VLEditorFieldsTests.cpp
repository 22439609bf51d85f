/*
 * Drives editing widgets through real focus changes and key presses, and checks the text view's
 * placeholder and undo steps, the date picker, the token field and two kinds of label. Each test
 * puts its widgets into a window, activates it and then moves the focus, since focus behaviour
 * needs an active window. Painted results are checked by grabbing or rendering a widget and
 * reading pixels.
 */
#include "controls/VLEditorDatePicker.h"
#include "controls/VLEditorLabelField.h"
#include "controls/VLEpisodeTypeTextField.h"
#include "controls/VLTextView.h"
#include "controls/VLTokenField.h"
#include "controls/VLTokenFieldDelegate.h"
#include "platform/VLNotificationCenter.h"
#include "platform/VLUndoManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A shown, active window for focus tests.
class VLFocusWindow : public QWidget
{
public:
    // Create the child widgets before calling this: children added to a window that is already
    // visible stay hidden until they are shown themselves. Returns false if the window does not
    // become active in time, so callers assert on it.
    bool showActive()
    {
        resize(300, 200);
        show();
        QApplication::setActiveWindow(this);
        return QTest::qWaitForWindowActive(this);
    }
};

// Counts the pixels that differ from the background. The bounds are inclusive because QRect's
// bottom() and right() are the last row and column inside it, and the rectangle must lie within
// the image.
int inkPixelsInRect(const QImage &image, const QRect &rect, QRgb background)
{
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            ink += image.pixel(x, y) != background ? 1 : 0;
    }
    return ink;
}

// Changes what a token shows but not its object, so tests can tell the two apart, and refuses one
// word by leaving it out of the returned list.
class VLUpperCaseTokenDelegate : public VLTokenFieldDelegate
{
public:
    QString tokenFieldDisplayStringForRepresentedObject(VLTokenField *, const QVariant &object) override
    {
        return object.toString().toUpper();
    }
    QVariantList tokenFieldShouldAddObjects(VLTokenField *, const QVariantList &objects, int) override
    {
        QVariantList kept;
        for (const QVariant &object : objects) {
            if (object.toString() != QLatin1String("banned"))
                kept.append(object);
        }
        return kept;
    }
};

} // namespace

TEST(VLTextViewTests, ThePlaceholderShowsCentredOnlyWhileEmptyAndUnfocused)
{
    VLFocusWindow window;
    auto *textView = new VLTextView(&window);
    textView->setGeometry(0, 0, 300, 150);
    textView->setPlaceholderText(QStringLiteral("Description"));
    auto *other = new QLineEdit(&window);
    other->setGeometry(0, 160, 100, 24);
    ASSERT_TRUE(window.showActive());
    other->setFocus();

    auto placeholderInk = [&] {
        const QImage image = textView->viewport()->grab().toImage();
        const QRgb background = image.pixel(2, 2);
        // An 80 × 20 box around the centre. Text elsewhere in the view is not counted, so ink here
        // means a centred placeholder.
        const QRect middle(image.width() / 2 - 40, image.height() / 2 - 10, 80, 20);
        return inkPixelsInRect(image, middle, background);
    };
    EXPECT_GT(placeholderInk(), 0);
    EXPECT_TRUE(textView->placeholderNeeded());

    textView->setFocus();
    EXPECT_EQ(placeholderInk(), 0);
    other->setFocus();
    EXPECT_GT(placeholderInk(), 0);

    textView->setPlainText(QStringLiteral("x"));
    EXPECT_EQ(placeholderInk(), 0);
    EXPECT_FALSE(textView->placeholderNeeded());
}

TEST(VLTextViewTests, ABurstOfTypingIsOneUndoStep)
{
    VLFocusWindow window;
    auto *textView = new VLTextView(&window);
    textView->setGeometry(0, 0, 300, 150);
    VLUndoManager undoManager;
    textView->setUndoManager(&undoManager);
    ASSERT_TRUE(window.showActive());
    textView->setFocus();

    int openedGroups = 0;
    // The callback refers to the local counter, so it has to be removed before this test returns.
    const quint64 observer = VLNotificationCenter::defaultCenter().addObserver(
        VLUndoManagerDidOpenUndoGroupNotification, &undoManager, [&](const VLNotification &) { ++openedGroups; });
    // Typed as a user types: the event loop turns between the keystrokes.
    const auto typeSlowly = [&](const QString &text) {
        for (const QChar character : text) {
            QTest::keyClick(textView, character.toLatin1());
            // Without this all keys would arrive in one turn of the event loop, and a single group
            // could come from that alone instead of from joining the keystrokes.
            QCoreApplication::processEvents();
        }
    };
    typeSlowly(QStringLiteral("Hello"));
    EXPECT_EQ(openedGroups, 1);
    undoManager.undo();
    EXPECT_TRUE(textView->toPlainText().isEmpty());
    // The five letters were the only step, so nothing is left to undo.
    EXPECT_FALSE(undoManager.canUndo());
    undoManager.redo();
    EXPECT_EQ(textView->toPlainText(), QStringLiteral("Hello"));

    // After an undo step, typing is a step of its own; so is typing elsewhere in the text.
    textView->moveCursor(QTextCursor::End);
    typeSlowly(QStringLiteral(" you"));
    textView->moveCursor(QTextCursor::Start);
    typeSlowly(QStringLiteral("Oh, "));
    EXPECT_EQ(textView->toPlainText(), QStringLiteral("Oh, Hello you"));
    // Takes back only "Oh, ", because moving the cursor ended the previous run. The next undo
    // removes " you" and leaves the redone "Hello".
    undoManager.undo();
    EXPECT_EQ(textView->toPlainText(), QStringLiteral("Hello you"));
    undoManager.undo();
    EXPECT_EQ(textView->toPlainText(), QStringLiteral("Hello"));
    VLNotificationCenter::defaultCenter().removeObserver(observer);
    // The document's own undo history stays empty; otherwise the same edit would be recorded there
    // and in the undo manager.
    EXPECT_FALSE(textView->document()->isUndoAvailable());
}

TEST(VLEditorDatePickerTests, AnEmptyPickerShowsNowOnItsFirstFocusOnly)
{
    VLFocusWindow window;
    auto *other = new QLineEdit(&window);
    other->move(0, 100);
    auto *picker = new VLEditorDatePicker(&window);
    picker->setEmpty();
    ASSERT_TRUE(window.showActive());
    other->setFocus();
    EXPECT_TRUE(picker->isEmpty());
    EXPECT_EQ(picker->text().trimmed(), QString());

    // The second of slack on either side allows for a picker that does not keep milliseconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    picker->setFocus();
    EXPECT_FALSE(picker->isEmpty());
    EXPECT_GE(picker->dateTime(), before);
    EXPECT_LE(picker->dateTime(), QDateTime::currentDateTime().addSecs(1));
    EXPECT_TRUE(picker->displayedSections() & QDateTimeEdit::MinuteSection);

    // A date far from now, so a second focus that filled in the current time again would be
    // noticed.
    const QDateTime chosen(QDate(2020, 5, 1), QTime(8, 30));
    picker->setDateTime(chosen);
    other->setFocus();
    picker->setFocus();
    EXPECT_EQ(picker->dateTime(), chosen);
}

TEST(VLTokenFieldTests, TypedTextBecomesTokensButBlanksMakeNone)
{
    VLFocusWindow window;
    auto *tokens = new VLTokenField(&window);
    tokens->setGeometry(0, 0, 300, 28);
    VLUpperCaseTokenDelegate delegate;
    tokens->setDelegate(&delegate);
    ASSERT_TRUE(window.showActive());
    tokens->setFocus();

    QTest::keyClicks(tokens->editor(), QStringLiteral("   "));
    QTest::keyClick(tokens->editor(), Qt::Key_Return);
    EXPECT_TRUE(tokens->objectValue().isEmpty());

    // Each comma ends a token. The blanks around "news" are trimmed and the delegate drops
    // "banned", which leaves one object in lower case with its title in capitals.
    QTest::keyClicks(tokens->editor(), QStringLiteral(" news , banned,"));
    EXPECT_EQ(tokens->objectValue(), QVariantList{QStringLiteral("news")});
    EXPECT_EQ(tokens->tokenTitles(), QStringList{QStringLiteral("NEWS")});
    QTest::keyClicks(tokens->editor(), QStringLiteral("tech"));
    QTest::keyClick(tokens->editor(), Qt::Key_Return);
    EXPECT_EQ(tokens->objectValue(), (QVariantList{QStringLiteral("news"), QStringLiteral("tech")}));
    // The editor moves to the right to make room for the tokens before it.
    EXPECT_GT(tokens->editor()->x(), 40);

    // The editor is empty after Return, so Backspace removes the whole last token, "tech".
    QTest::keyClick(tokens->editor(), Qt::Key_Backspace);
    EXPECT_EQ(tokens->objectValue(), QVariantList{QStringLiteral("news")});
}

TEST(VLEditorFieldsTests, LabelsFocusTheirControlAndTheBadgeIsWiderByItsCorners)
{
    VLFocusWindow window;
    auto *label = new VLEditorLabelField(&window);
    label->setText(QStringLiteral("Title:"));
    label->setGeometry(0, 0, 60, 20);
    auto *field = new QLineEdit(&window);
    field->setGeometry(70, 0, 100, 20);
    label->setFirstReponderControl(field);
    auto *badge = new VLEpisodeTypeTextField(&window);
    badge->setText(QStringLiteral("Trailer"));
    ASSERT_TRUE(window.showActive());

    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(field->hasFocus());

    // A plain centred label with the same text gives the base width, so the 6 extra pixels belong
    // to the badge whatever the font.
    QLabel plain(QStringLiteral("Trailer"));
    plain.setAlignment(Qt::AlignCenter);
    EXPECT_EQ(badge->sizeHint().width(), plain.sizeHint().width() + 6);
    badge->resize(badge->sizeHint());
    QImage image(badge->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    badge->render(&image);
    // Black at 35 % over the window's background, left of the text.
    const int background = qGray(window.palette().color(QPalette::Window).rgb());
    // Black at 35 % leaves 65 % of the background: a grey of 240 should come out near 156. The
    // middle row keeps clear of the corners.
    EXPECT_NEAR(qGray(image.pixel(1, image.height() / 2)), qRound(background * 0.65), 3);
}
