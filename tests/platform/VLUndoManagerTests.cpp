/*
 * Exercises the undo manager mainly through Record, a small model whose setters register their own
 * inverse. Undoing calls the setter again, which registers the opposite change, and that
 * registration becomes the redo step. Changes gather in an automatic group that ends when the
 * event loop gets control, so tests call finishEventLoopTurn wherever one step should end and the
 * next begin. Explicit groups, action names, notifications, disabled registration and refused
 * calls are then checked against that basic cycle.
 */
#include "platform/VLUndoManager.h"

#include "platform/VLLog.h"
#include "platform/VLNotificationCenter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A model object whose setters follow the program's pattern: compare, register the inverse, name the
// step, store.
class Record : public std::enable_shared_from_this<Record>
{
public:
    // Only a reference is kept, so the manager has to outlive the record's last setter call.
    explicit Record(VLUndoManager &undoManager) : m_undoManager(undoManager) {}

    QString title() const { return m_title; }
    QString link() const { return m_link; }
    // The setter passes itself along, so the inverse runs through the same public method and
    // registers its own opposite.
    void setTitle(const QString &title) { set(&Record::m_title, &Record::setTitle, title, "Set Title"); }
    void setLink(const QString &link) { set(&Record::m_link, &Record::setLink, link, "Set Link"); }

private:
    // Shared body of the setters. The record has to be owned by a shared_ptr: otherwise
    // weak_from_this yields an empty pointer and the registered inverse would do nothing.
    void set(QString Record::*field, void (Record::*setter)(const QString &), const QString &value,
             const char *actionName)
    {
        // An unchanged value registers nothing, so setting the same title twice does not leave a
        // step whose undo has no visible effect.
        if (this->*field == value)
            return;
        // The old value is copied into the inverse here, so this has to happen before the field is
        // overwritten. The weak pointer keeps the undo stack from holding the record alive and
        // lets the inverse do nothing once the record is gone.
        m_undoManager.registerUndo([weak = weak_from_this(), setter, old = this->*field] {
            if (const auto self = weak.lock())
                (self.get()->*setter)(old);
        });
        // The name comes after the registration because registering opens the automatic group when
        // none is open; a name set without an open group is dropped.
        m_undoManager.setActionName(QString::fromUtf8(actionName));
        this->*field = value;
    }

    VLUndoManager &m_undoManager;
    QString m_title;
    QString m_link;
};

// Lets control return to the event loop once, which ends the automatic undo group.
void finishEventLoopTurn()
{
    QCoreApplication::processEvents();
}

// Gives each test a fresh manager with a record tied to it, and a list in which bare inverses can
// show that they ran and in what order.
class VLUndoManagerTest : public testing::Test
{
protected:
    // Registers an inverse that only notes that it ran.
    void registerNote(const QString &note)
    {
        // The inverse registers nothing in return, so undoing it leaves nothing to redo.
        undoManager.registerUndo([this, note] { notes << note; });
    }

    // Declared before the record, which is built with a reference to it. Members are destroyed in
    // reverse order, so the record also goes first.
    VLUndoManager undoManager;
    std::shared_ptr<Record> record = std::make_shared<Record>(undoManager);
    QStringList notes;
};

} // namespace

// Walks the basic cycle, starting with an undo on an empty manager, which has no effect.
TEST_F(VLUndoManagerTest, SetterUndoRedoUndo)
{
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_EQ(undoManager.undoActionName(), QString());
    undoManager.undo();

    record->setTitle(QStringLiteral("First"));
    finishEventLoopTurn();
    // The title is already "First", so this adds no step. That is why two undos are later enough
    // to go from "Second" back to the empty title.
    record->setTitle(QStringLiteral("First"));
    finishEventLoopTurn();
    record->setTitle(QStringLiteral("Second"));
    finishEventLoopTurn();
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Set Title"));
    EXPECT_FALSE(undoManager.canRedo());

    undoManager.undo();
    EXPECT_EQ(record->title(), QStringLiteral("First"));
    EXPECT_FALSE(undoManager.isUndoing());
    EXPECT_TRUE(undoManager.canRedo());
    EXPECT_EQ(undoManager.redoActionName(), QStringLiteral("Set Title"));

    // Redoing moves the step back to the undo side, so the same change can be undone again
    // straight away.
    undoManager.redo();
    EXPECT_EQ(record->title(), QStringLiteral("Second"));
    EXPECT_FALSE(undoManager.canRedo());

    undoManager.undo();
    EXPECT_EQ(record->title(), QStringLiteral("First"));
    undoManager.undo();
    EXPECT_EQ(record->title(), QString());
    EXPECT_FALSE(undoManager.canUndo());
    // Two undone steps are waiting, and redo takes the most recently undone one first, which
    // brings back "First" and not "Second".
    undoManager.redo();
    EXPECT_EQ(record->title(), QStringLiteral("First"));
}

// The undo and redo on an empty manager post nothing. Later one undo and one redo have something
// to run, while the second redo finds nothing, so exactly two notifications are expected.
TEST_F(VLUndoManagerTest, AnnouncesOnlyStepsThatRan)
{
    QStringList posted;
    auto &center = VLNotificationCenter::defaultCenter();
    QList<VLNotificationCenter::Token> tokens;
    for (const QString &name :
         {VLUndoManagerDidUndoChangeNotification, VLUndoManagerDidRedoChangeNotification})
        tokens.append(center.addObserver(
            name, &undoManager, [&](const VLNotification &notification) { posted << notification.name; }));

    undoManager.undo();
    undoManager.redo();
    EXPECT_TRUE(posted.isEmpty());
    record->setTitle(QStringLiteral("First"));
    undoManager.undo();
    undoManager.redo();
    undoManager.redo();
    EXPECT_EQ(posted,
              (QStringList{VLUndoManagerDidUndoChangeNotification, VLUndoManagerDidRedoChangeNotification}));
    // The default centre outlives this test and the observers refer to the local list, so they
    // have to be removed before it goes out of scope.
    for (const VLNotificationCenter::Token token : tokens)
        center.removeObserver(token);
}

// Title and link set in the same turn form one step, while T2 and L2 get one each. Three undos
// therefore take back L2, then T2, then T1 together with L1.
TEST_F(VLUndoManagerTest, OneStepPerEventLoopTurn)
{
    record->setTitle(QStringLiteral("T1"));
    record->setLink(QStringLiteral("L1"));
    // An automatic group that is still open already counts as undoable, unlike an open explicit
    // group.
    EXPECT_TRUE(undoManager.canUndo());
    // Both setters name the same step, and the last name given wins.
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Set Link"));
    finishEventLoopTurn();
    record->setTitle(QStringLiteral("T2"));
    finishEventLoopTurn();
    record->setLink(QStringLiteral("L2"));
    finishEventLoopTurn();

    undoManager.undo();
    EXPECT_EQ(record->link(), QStringLiteral("L1"));
    EXPECT_EQ(record->title(), QStringLiteral("T2"));
    undoManager.undo();
    EXPECT_EQ(record->title(), QStringLiteral("T1"));
    undoManager.undo();
    EXPECT_EQ(record->title(), QString());
    EXPECT_EQ(record->link(), QString());
    EXPECT_FALSE(undoManager.canUndo());
}

// Undo does not need the turn to end first: it closes the open automatic group and then reverts
// it.
TEST_F(VLUndoManagerTest, UndoClosesTheAutomaticGroupFirst)
{
    record->setTitle(QStringLiteral("Typed"));
    undoManager.undo();
    EXPECT_EQ(record->title(), QString());
    EXPECT_EQ(undoManager.redoActionName(), QStringLiteral("Set Title"));

    // Later changes of the same turn form a group of their own, closed with the turn as usual.
    record->setTitle(QStringLiteral("U"));
    finishEventLoopTurn();
    record->setTitle(QStringLiteral("V"));
    finishEventLoopTurn();
    undoManager.undo();
    EXPECT_EQ(record->title(), QStringLiteral("U"));
    undoManager.undo();
    EXPECT_EQ(record->title(), QString());
    EXPECT_FALSE(undoManager.canUndo());
}

// The outer group stays open across a turn of the event loop, and the inner one becomes part of
// it, so everything ends up as a single step.
TEST_F(VLUndoManagerTest, ExplicitGroupsNestAndSpanTurns)
{
    undoManager.beginUndoGrouping();
    registerNote(QStringLiteral("1"));
    undoManager.beginUndoGrouping();
    registerNote(QStringLiteral("2"));
    undoManager.setActionName(QStringLiteral("Inner"));
    undoManager.endUndoGrouping();
    finishEventLoopTurn();
    // Nothing is undoable yet, because the outer group is still open even though the inner one has
    // been closed.
    EXPECT_FALSE(undoManager.canUndo());
    registerNote(QStringLiteral("3"));
    undoManager.setActionName(QStringLiteral("Outer"));
    undoManager.endUndoGrouping();

    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Outer"));
    undoManager.undo();
    // The inverses run in reverse order of registration, and the nested group keeps its place: 3,
    // then 2 from the inner group, then 1.
    EXPECT_EQ(notes, (QStringList{"3", "2", "1"}));
    EXPECT_FALSE(undoManager.canUndo());
}

// The turn ends while the explicit group is open, so the automatic group around it cannot close
// yet. A, B, C and D all land in that one step, and E starts the next.
TEST_F(VLUndoManagerTest, AutomaticGroupWaitsForAnExplicitGroupOpenedInsideIt)
{
    record->setTitle(QStringLiteral("A"));
    undoManager.beginUndoGrouping();
    record->setLink(QStringLiteral("B"));
    finishEventLoopTurn();
    record->setTitle(QStringLiteral("C"));
    undoManager.endUndoGrouping();
    record->setLink(QStringLiteral("D"));
    finishEventLoopTurn();
    record->setTitle(QStringLiteral("E"));
    finishEventLoopTurn();

    // The first undo takes back E alone and returns to C. The second reverts D, C, B and A
    // together, which empties both fields.
    undoManager.undo();
    EXPECT_EQ(record->title(), QStringLiteral("C"));
    undoManager.undo();
    EXPECT_EQ(record->title(), QString());
    EXPECT_EQ(record->link(), QString());
    EXPECT_FALSE(undoManager.canUndo());
}

// A step's name describes the side it is on: what was registered while undoing is named for redo,
// and the next older step keeps its own name.
TEST_F(VLUndoManagerTest, ActionNamesFollowTheStepThroughUndoAndRedo)
{
    record->setTitle(QStringLiteral("A"));
    finishEventLoopTurn();
    // No group is open: the name must not land on the finished step.
    undoManager.setActionName(QStringLiteral("Stray"));
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Set Title"));

    // An inverse that registers its own redo under a new name, as list operations do.
    undoManager.registerUndo([this] {
        EXPECT_TRUE(undoManager.isUndoing());
        // Registered while undoing, this becomes the redo step. It runs later, when isRedoing is
        // true.
        undoManager.registerUndo([this] {
            EXPECT_TRUE(undoManager.isRedoing());
            notes << QStringLiteral("redone");
        });
        // Names the redo step being collected, so the name offered for redo differs from the one
        // that was offered for undo.
        undoManager.setActionName(QStringLiteral("Add Stylesheet"));
    });
    undoManager.setActionName(QStringLiteral("Remove Stylesheet"));
    finishEventLoopTurn();

    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Remove Stylesheet"));
    undoManager.undo();
    EXPECT_EQ(undoManager.redoActionName(), QStringLiteral("Add Stylesheet"));
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Set Title"));
    undoManager.redo();
    EXPECT_EQ(notes, QStringList{QStringLiteral("redone")});
    EXPECT_FALSE(undoManager.isRedoing());

    // The redone step registered nothing, so nothing of it is left to undo.
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Set Title"));
    EXPECT_FALSE(undoManager.canRedo());
}

// Disabling is counted: after two calls to disable, one call to enable is not enough, so neither
// "L" nor "M" is recorded.
TEST_F(VLUndoManagerTest, DisabledRegistrationRecordsNothing)
{
    record->setTitle(QStringLiteral("A"));
    undoManager.disableUndoRegistration();
    undoManager.disableUndoRegistration();
    record->setLink(QStringLiteral("L"));
    undoManager.enableUndoRegistration();
    EXPECT_FALSE(undoManager.isUndoRegistrationEnabled());
    record->setLink(QStringLiteral("M"));
    undoManager.enableUndoRegistration();
    EXPECT_TRUE(undoManager.isUndoRegistrationEnabled());
    // The unrecorded change did not rename the open step.
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Set Title"));

    // Undo reverts the recorded title and leaves the link at "M", since no inverse for it exists.
    undoManager.undo();
    EXPECT_EQ(record->title(), QString());
    EXPECT_EQ(record->link(), QStringLiteral("M"));
    EXPECT_FALSE(undoManager.canUndo());
}

// After three steps, two undos lead to A and one redo to B, with C still waiting to be redone.
// Redoing B registers an inverse too, but that must not discard C.
TEST_F(VLUndoManagerTest, NewChangeClearsRedoButRedoingDoesNot)
{
    for (const char *title : {"A", "B", "C"}) {
        record->setTitle(QString::fromUtf8(title));
        finishEventLoopTurn();
    }
    undoManager.undo();
    undoManager.undo();
    undoManager.redo();
    EXPECT_EQ(record->title(), QStringLiteral("B"));
    EXPECT_TRUE(undoManager.canRedo());

    // A new change drops the waiting redo as soon as it is registered, before its own group has
    // closed.
    record->setLink(QStringLiteral("L"));
    EXPECT_FALSE(undoManager.canRedo());
    finishEventLoopTurn();
    undoManager.undo();
    EXPECT_EQ(record->link(), QString());
    undoManager.undo();
    EXPECT_EQ(record->title(), QStringLiteral("A"));
}

// Undoing registers x and then y, and both go into one redo step. A group runs backwards, so redo
// notes y before x.
TEST_F(VLUndoManagerTest, InverseMayRegisterSeveralActions)
{
    undoManager.registerUndo([this] {
        registerNote(QStringLiteral("x"));
        registerNote(QStringLiteral("y"));
    });
    undoManager.undo();
    // The undo has only registered the two notes; neither has run yet.
    EXPECT_TRUE(notes.isEmpty());
    undoManager.redo();
    EXPECT_EQ(notes, (QStringList{"y", "x"}));
}

// Clearing the manager from inside a running step must not destroy the inverse that is executing,
// because that inverse still reads its captured payload afterwards.
TEST_F(VLUndoManagerTest, RemoveAllActionsFromWithinAnInverse)
{
    record->setTitle(QStringLiteral("Old"));
    finishEventLoopTurn();
    // Only the running inverse keeps the payload alive, so destroying that inverse would be caught.
    auto payload = std::make_shared<QString>(QStringLiteral("still alive"));
    undoManager.registerUndo([this, payload] {
        undoManager.removeAllActions();
        notes << *payload;
    });
    // Drops the test's own reference, which leaves the copy inside the registered inverse as the
    // last owner.
    payload.reset();
    record->setTitle(QStringLiteral("New"));
    finishEventLoopTurn();

    // The inverse for "New" was registered last and runs first, which restores "Old". The second
    // inverse then clears everything, including the redo action just collected, so nothing is left
    // on either side.
    undoManager.undo();
    EXPECT_EQ(notes, QStringList{QStringLiteral("still alive")});
    EXPECT_EQ(record->title(), QStringLiteral("Old"));
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_FALSE(undoManager.canRedo());

    // Inside an explicit group it forgets what is there so far; the group stays open.
    undoManager.beginUndoGrouping();
    record->setTitle(QStringLiteral("Forgotten"));
    undoManager.removeAllActions();
    record->setLink(QStringLiteral("Kept"));
    undoManager.endUndoGrouping();
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Set Link"));
    // Only the link's inverse remains in the group. The title keeps "Forgotten", because removing
    // an action does not revert the change it belonged to.
    undoManager.undo();
    EXPECT_EQ(record->link(), QString());
    EXPECT_EQ(record->title(), QStringLiteral("Forgotten"));
    EXPECT_FALSE(undoManager.canUndo());
}

// Each refused call leaves the state as it was and writes a message, so the test checks both the
// log and that later steps still work.
TEST_F(VLUndoManagerTest, MisuseIsRefusedAndLogged)
{
    VLLogCapture capture;

    // The inner undo runs while the outer one is in progress and is refused, since both would be
    // working on the same stacks.
    undoManager.registerUndo([this] { undoManager.undo(); });
    undoManager.undo();
    EXPECT_TRUE(capture.contains(QStringLiteral("Cannot undo while undoing or redoing.")));

    record->setTitle(QStringLiteral("A"));
    undoManager.beginUndoGrouping();
    EXPECT_FALSE(undoManager.canUndo());
    // The title keeps "A": undo closes an automatic group by itself but does not touch a group
    // that a caller has opened.
    undoManager.undo();
    EXPECT_TRUE(capture.contains(QStringLiteral("Cannot undo while an undo group is open.")));
    EXPECT_EQ(record->title(), QStringLiteral("A"));
    undoManager.endUndoGrouping();

    // The automatic group is not the caller's to close.
    undoManager.endUndoGrouping();
    EXPECT_TRUE(capture.contains(
        QStringLiteral("endUndoGrouping called without a matching beginUndoGrouping; ignored.")));
    // The surplus end call left the automatic group open, so the link joins the title's step and a
    // single undo reverts both.
    record->setLink(QStringLiteral("L"));
    finishEventLoopTurn();
    undoManager.undo();
    EXPECT_EQ(record->title(), QString());
    EXPECT_EQ(record->link(), QString());

    // Registration was already enabled. An unmatched call must not upset the count, or a later
    // disable could fail to take effect.
    undoManager.enableUndoRegistration();
    EXPECT_TRUE(capture.contains(QStringLiteral(
        "enableUndoRegistration called without a matching disableUndoRegistration; ignored.")));
    EXPECT_TRUE(undoManager.isUndoRegistrationEnabled());
}

// With grouping by event off, no group opens by itself. The setter still stores "Lost", but its
// inverse is ignored, so undoing the explicit group returns to "Lost" and not to the empty title.
TEST_F(VLUndoManagerTest, WithoutGroupingByEventOnlyExplicitGroupsRecord)
{
    VLLogCapture capture;
    undoManager.setGroupsByEvent(false);
    record->setTitle(QStringLiteral("Lost"));
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_TRUE(capture.contains(QStringLiteral(
        "Undo action registered outside an undo group while grouping by event is off; ignored.")));

    undoManager.beginUndoGrouping();
    record->setTitle(QStringLiteral("Kept"));
    undoManager.endUndoGrouping();
    undoManager.undo();
    EXPECT_EQ(record->title(), QStringLiteral("Lost"));
}

// Registering opens an automatic group that would end with the turn. The manager is gone by then,
// so the following turn of the event loop must not reach it; the test has no expectation beyond
// getting through.
TEST(VLUndoManager, DestroyedWhileItsAutomaticGroupIsOpen)
{
    {
        VLUndoManager undoManager;
        undoManager.registerUndo([] {});
    }
    finishEventLoopTurn();
}

// Observers of one manager hear each group open and close, never the groups undoing collects, and never
// another manager's.
TEST(VLUndoManager, PostsTheOpeningAndClosingOfItsOwnGroups)
{
    // The nested pair of explicit groups yields one opening and one closing, because the inner
    // group is not announced. With the automatic group before it, that makes two pairs, followed
    // by the single notification for the undo.
    VLUndoManager undoManager;
    VLUndoManager otherManager;
    QStringList events;
    VLNotificationCenter &center = VLNotificationCenter::defaultCenter();
    QList<VLNotificationCenter::Token> tokens;
    for (const QString &name : {VLUndoManagerDidOpenUndoGroupNotification, VLUndoManagerWillCloseUndoGroupNotification,
                                VLUndoManagerDidUndoChangeNotification}) {
        // The name is captured by value, because the loop variable is gone by the time the
        // observer runs.
        tokens.append(center.addObserver(name, &undoManager,
                                         [&events, name](const VLNotification &) { events.append(name); }));
    }
    auto record = std::make_shared<Record>(undoManager);
    record->setTitle(QStringLiteral("One"));
    record->setLink(QStringLiteral("https://example.com/"));
    otherManager.registerUndo([] {});
    finishEventLoopTurn();
    undoManager.beginUndoGrouping();
    undoManager.beginUndoGrouping();
    record->setTitle(QStringLiteral("Two"));
    undoManager.endUndoGrouping();
    undoManager.endUndoGrouping();
    undoManager.undo();
    EXPECT_EQ(events, (QStringList{VLUndoManagerDidOpenUndoGroupNotification, VLUndoManagerWillCloseUndoGroupNotification,
                                   VLUndoManagerDidOpenUndoGroupNotification, VLUndoManagerWillCloseUndoGroupNotification,
                                   VLUndoManagerDidUndoChangeNotification}));
    for (const VLNotificationCenter::Token token : tokens)
        center.removeObserver(token);
    finishEventLoopTurn();
}

// The first step holds an action for each target and the second holds one for the first target
// alone. Removing that target empties the second step, which then disappears, so the next undo
// reaches the first step and runs the remaining action: first stays 0 and second becomes 1.
TEST(VLUndoManager, ForgetsTheActionsOfOneTarget)
{
    VLUndoManager undoManager;
    int first = 0;
    int second = 0;
    undoManager.beginUndoGrouping();
    undoManager.registerUndoWithTarget(&first, [&first] { ++first; });
    undoManager.registerUndoWithTarget(&second, [&second] { ++second; });
    undoManager.endUndoGrouping();
    undoManager.beginUndoGrouping();
    undoManager.registerUndoWithTarget(&first, [&first] { ++first; });
    undoManager.endUndoGrouping();

    undoManager.removeAllActionsWithTarget(&first);
    ASSERT_TRUE(undoManager.canUndo());
    undoManager.undo();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(undoManager.canUndo()) << "a step left without actions goes";
}
