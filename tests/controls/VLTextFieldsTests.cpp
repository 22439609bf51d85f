/*
 * Checks the text fields for completion, file drops and an attached menu. Completion runs in two
 * stages: a keystroke at the end of the text asks the delegate for permission and starts a
 * single-shot timer, and only its timeout asks for candidates, which are filtered down to the word
 * being typed. Recording delegates count those calls and keep the paths they are given. Timers are
 * fired by hand and drags are sent as events, so the tests wait for neither the delay nor a real
 * drag.
 */
#include "controls/VLActionTextField.h"
#include "controls/VLAutoCompleteFieldDelegate.h"
#include "controls/VLAutoCompleteList.h"
#include "controls/VLFileDropTextField.h"
#include "controls/VLFileDropTextFieldDelegate.h"

#include <QApplication>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The two counters are kept apart because permission is asked at a keystroke and candidates only
// after the wait.
class VLRecordingCompletionDelegate : public VLFileDropTextFieldDelegate
{
public:
    bool fieldShouldAutoComplete(VLAutoCompleteField *) override
    {
        ++shouldAutoCompleteCount;
        return allowCompletion;
    }
    QStringList completionsForField(VLAutoCompleteField *) override
    {
        ++completionRequests;
        return candidates;
    }

    bool allowCompletion = true;
    int shouldAutoCompleteCount = 0;
    int completionRequests = 0;
    QStringList candidates;
};

// A delegate that answers the file questions too.
class VLFileTakingDelegate : public VLRecordingCompletionDelegate
{
public:
    // Returning a value, true or false, is an answer to the offer; the offered paths are recorded
    // either way, so an empty list means the delegate was not asked.
    std::optional<bool> fileDropFieldShouldAcceptFiles(VLFileDropTextField *, const QStringList &paths) override
    {
        offered = paths;
        return acceptFiles;
    }
    bool fileDropFieldDidAcceptFiles(VLFileDropTextField *, const QStringList &paths) override
    {
        dropped = paths;
        return true;
    }

    bool acceptFiles = true;
    QStringList offered;
    QStringList dropped;
};

// The caller owns the result; neither QMimeData nor the drag events built on it free it.
QMimeData *mimeDataWithUrls(const QList<QUrl> &urls)
{
    auto *mimeData = new QMimeData;
    mimeData->setUrls(urls);
    return mimeData;
}

struct VLDropOutcome
{
    bool enterAccepted = false;
    bool dropAccepted = false;
};

// Plays a drag in the order Qt delivers it: the drop follows only if the field accepted the enter
// event. The drop event is first marked as not accepted, so a drop that was not sent also reads as
// refused.
VLDropOutcome dragAndDrop(QWidget *field, const QList<QUrl> &urls)
{
    std::unique_ptr<QMimeData> mimeData(mimeDataWithUrls(urls));
    const QPoint point(10, field->height() / 2);
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::LinkAction, mimeData.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::LinkAction, mimeData.get(), Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    if (enter.isAccepted())
        QApplication::sendEvent(field, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
}

// Stands in for the wait running out. The timer is stopped first, as a single-shot timer is no
// longer active at its timeout, and the signal is raised by name because timeout is private to
// QTimer.
void fireTimer(QTimer *timer)
{
    ASSERT_TRUE(timer->isActive());
    timer->stop();
    QMetaObject::invokeMethod(timer, "timeout");
}

// A shown, focused field of its own window.
class VLTextFieldTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(300, 60);
        field = new VLFileDropTextField(&window);
        field->setGeometry(10, 10, 200, 24);
        field->setFileDropDelegate(&delegate);
        window.show();
        // Focus takes effect only in an active window, so the window is activated and waited for
        // before the field gets the focus.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();
    }

    QWidget window;
    VLFileDropTextField *field = nullptr;
    VLFileTakingDelegate delegate;
};

} // namespace

TEST(VLAutoCompleteListTests, OffersLongerCandidatesFromTheStartOfTheWord)
{
    struct Case
    {
        QString text;
        QStringList candidates;
        QStringList offered;
    };
    // Matching ignores case, and a candidate must be longer than the text, so "ab" does not offer
    // itself. Only the part from the start of the current word is returned: in "John Sm" the word
    // "Sm" starts at 5, so "John Smith" gives "Smith". Exact duplicates are dropped, while "ab"
    // and "AB" both stay. Empty text lets the candidate through.
    const Case cases[] = {
        {QStringLiteral("ab"),
         {QStringLiteral("Abc"), QStringLiteral("abc"), QStringLiteral("ab"), QStringLiteral("xyz")},
         {QStringLiteral("Abc"), QStringLiteral("abc")}},
        {QStringLiteral("John Sm"), {QStringLiteral("John Smith"), QStringLiteral("john smythe")},
         {QStringLiteral("Smith"), QStringLiteral("smythe")}},
        {QStringLiteral("a"), {QStringLiteral("ab"), QStringLiteral("ab"), QStringLiteral("AB")},
         {QStringLiteral("ab"), QStringLiteral("AB")}},
        {QString(), {QStringLiteral("x")}, {QStringLiteral("x")}},
        {QStringLiteral("zz"), {QStringLiteral("Abc")}, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(VLAutoCompleteList::completions(c.text, VLAutoCompleteList::partialWordLength(c.text), c.candidates),
                  c.offered)
            << c.text.toStdString();
    }

    QStringList many;
    for (int index = 0; index < 5000; ++index)
        many.append(QStringLiteral("candidate %1").arg(index % 2500));
    // The numbers 0 to 2499 each occur twice and count once. Longer than "candidate 1" and
    // beginning with it are 10 to 19, 100 to 199 and 1000 to 1999, which makes 1110.
    EXPECT_EQ(VLAutoCompleteList::completions(QStringLiteral("candidate 1"), 1, many).size(), 10 + 100 + 1000);
}

TEST_F(VLTextFieldTest, TypingAtTheEndRestartsTheWaitAndOneRequestFollows)
{
    delegate.candidates = {QStringLiteral("Jane Doe"), QStringLiteral("Janet")};
    QTimer *timer = field->completionTimer();
    EXPECT_EQ(timer->interval(), 500);
    EXPECT_TRUE(timer->isSingleShot());
    // The final space matters: the text "Jane " rules out "Janet", and the new word is still
    // empty, so "Jane Doe" is offered as "Doe".
    for (const char key : {'J', 'a', 'n', 'e', ' '}) {
        QTest::keyClick(field, key);
        ASSERT_TRUE(timer->isActive());
        // Each keystroke starts the half second again.
        EXPECT_GT(timer->remainingTime(), 400);
    }
    EXPECT_EQ(delegate.shouldAutoCompleteCount, 5);
    // Five keystrokes have asked for permission, but no candidates are fetched while the wait
    // keeps being restarted.
    EXPECT_EQ(delegate.completionRequests, 0);
    fireTimer(timer);
    EXPECT_EQ(delegate.completionRequests, 1);
    EXPECT_EQ(field->completer()->completionCount(), 1);
    EXPECT_EQ(field->completer()->completionModel()->index(0, 0).data().toString(), QStringLiteral("Doe"));
}

TEST_F(VLTextFieldTest, TheChosenCompletionReplacesTheWord)
{
    delegate.candidates = {QStringLiteral("John Smith")};
    QTest::keyClicks(field, QStringLiteral("John Sm"));
    fireTimer(field->completionTimer());
    ASSERT_EQ(field->completer()->completionCount(), 1);
    EXPECT_EQ(field->completer()->completionModel()->index(0, 0).data().toString(), QStringLiteral("Smith"));
    // Emitting the signal takes the place of a choice in the popup. The completion holds only the
    // last word, so it has to replace "Sm" and leave "John " alone; used as the whole text it
    // would lose the first name.
    emit field->completer()->activated(QStringLiteral("Smith"));
    EXPECT_EQ(field->text(), QStringLiteral("John Smith"));
}

TEST_F(VLTextFieldTest, TypingElsewhereOrARefusingDelegateStartsNoWaitAndEndingEditingCancelsIt)
{
    field->setText(QStringLiteral("hello"));
    field->setCursorPosition(2);
    QTest::keyClick(field, 'x');
    EXPECT_FALSE(field->completionTimer()->isActive());
    // With the cursor inside the text the delegate is not even asked; in the next step it is asked
    // once and refuses, which also starts no wait.
    EXPECT_EQ(delegate.shouldAutoCompleteCount, 0);

    delegate.allowCompletion = false;
    field->setCursorPosition(field->text().size());
    QTest::keyClick(field, 'y');
    EXPECT_EQ(delegate.shouldAutoCompleteCount, 1);
    EXPECT_FALSE(field->completionTimer()->isActive());

    delegate.allowCompletion = true;
    QTest::keyClick(field, 'z');
    ASSERT_TRUE(field->completionTimer()->isActive());
    // Return ends the editing but leaves the focus in the field, so the next key can start a new
    // wait for the focus loss to cancel.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->completionTimer()->isActive());
    QTest::keyClick(field, 'w');
    ASSERT_TRUE(field->completionTimer()->isActive());
    field->clearFocus();
    EXPECT_FALSE(field->completionTimer()->isActive());
    EXPECT_EQ(delegate.completionRequests, 0);
}

TEST_F(VLTextFieldTest, FileDropsGoToTheDelegateWhetherOrNotTheFieldIsBeingEdited)
{
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/episode.mp3"));
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/tmp"));
    // A folder is offered like a file, and the paths arrive in the order of the URLs.
    VLDropOutcome outcome = dragAndDrop(field, {file, folder});
    EXPECT_TRUE(outcome.enterAccepted);
    EXPECT_TRUE(outcome.dropAccepted);
    EXPECT_EQ(delegate.dropped, (QStringList{QStringLiteral("/tmp/episode.mp3"), QStringLiteral("/tmp")}));

    delegate.dropped.clear();
    QTest::keyClicks(field, QStringLiteral("typing"));
    outcome = dragAndDrop(field, {file});
    EXPECT_TRUE(outcome.dropAccepted);
    EXPECT_EQ(delegate.dropped, QStringList{QStringLiteral("/tmp/episode.mp3")});
    // The drop goes to the delegate even with typed text in the field, and the path is not
    // inserted into that text.
    EXPECT_EQ(field->text(), QStringLiteral("typing"));

    delegate.dropped.clear();
    delegate.acceptFiles = false;
    outcome = dragAndDrop(field, {file});
    // The refusal already comes at the enter event, so no drop is sent.
    EXPECT_FALSE(outcome.enterAccepted);
    EXPECT_TRUE(delegate.dropped.isEmpty());
}

TEST_F(VLTextFieldTest, OnlyLocalFilesAreOffered)
{
    // A file on another host and a web address name no file here: the field treats them as no files.
    for (const QUrl &url : {QUrl(QStringLiteral("file://server.example/share/a.mp3")),
                            QUrl(QStringLiteral("https://example.org/a.mp3"))}) {
        delegate.offered.clear();
        dragAndDrop(field, {url});
        // QUrl counts a file URL with a host name as local, so testing isLocalFile() alone would
        // let the first address through; the host has to be looked at too.
        EXPECT_TRUE(delegate.offered.isEmpty()) << url.toString().toStdString();
        EXPECT_TRUE(delegate.dropped.isEmpty());
    }
    // A drag without any data is allowed and yields no paths.
    EXPECT_TRUE(VLFileDropTextField::filePathsOfDrag(nullptr).isEmpty());
}

TEST(VLFileDropTextFieldTests, ADelegateWithoutTheFileMethodsRefusesFiles)
{
    // This delegate does not override the file methods, so the inherited defaults give the answer.
    VLRecordingCompletionDelegate plain;
    VLFileDropTextField field;
    field.resize(200, 24);
    field.setFileDropDelegate(&plain);
    const VLDropOutcome outcome = dragAndDrop(&field, {QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp3"))});
    EXPECT_FALSE(outcome.enterAccepted);

    // Even a drop that arrives without a drag before it is refused and the base does not take it.
    std::unique_ptr<QMimeData> mimeData(mimeDataWithUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp3"))}));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mimeData.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&field, &drop);
    EXPECT_FALSE(drop.isAccepted());
    // Mime data holding URLs also reports text, which a plain line edit could insert; the empty
    // field shows that the drop did not fall through to it.
    EXPECT_TRUE(field.text().isEmpty());
}

TEST(VLActionTextFieldTests, TheMenuOpensAtTheActionAndTheButtonStaysPressedUntilItCloses)
{
    QWidget window;
    window.resize(300, 60);
    auto *field = new VLActionTextField(&window);
    field->setGeometry(10, 10, 200, 24);
    QMenu menu;
    menu.addAction(QStringLiteral("Choose File…"));
    field->setMenu(&menu);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QToolButton *button = field->actionButton();
    // QRect::right() is the last column inside, so 196 leaves columns 197 to 199, a margin of
    // three pixels, free in a field 200 wide.
    EXPECT_EQ(button->geometry().right(), 200 - 3 - 1);
    EXPECT_FALSE(button->icon().isNull());
    QTest::mousePress(button, Qt::LeftButton);
    // The wait keeps the event loop running, so the menu may also open a moment after the press.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }, 2000));
    EXPECT_TRUE(button->isDown());
    // The menu hangs from the bottom edge of the field, with its left side in line with the
    // button.
    EXPECT_EQ(menu.pos(), field->mapToGlobal(QPoint(button->x(), field->height())));
    QTest::mouseRelease(button, Qt::LeftButton);
    // Releasing the mouse would normally raise a button; here it must stay down for as long as the
    // menu is open.
    EXPECT_TRUE(button->isDown());
    menu.hide();
    EXPECT_FALSE(button->isDown());
}
