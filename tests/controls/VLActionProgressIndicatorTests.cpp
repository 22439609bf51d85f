/*
 * Clicks a progress indicator that sends a named action and checks who receives it. With a target
 * set, the action goes to that object; without one it climbs from the focused widget through its
 * parents until one answers. The receivers note each sender, so a test can count deliveries and
 * see that the indicator itself is passed along. An action that finds no answer ends up in the
 * log.
 */
#include "controls/VLActionProgressIndicator.h"

#include "platform/VLLog.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The action is set by name, so the method is a slot that can be looked up by that name.
class Receiver : public QObject
{
    Q_OBJECT

public:
    QList<QObject *> senders;

public slots:
    void showProgress(QObject *sender) { senders.append(sender); }
};

// A window that answers the action itself.
class ReceivingWindow : public QWidget
{
    Q_OBJECT

public:
    QList<QObject *> senders;

public slots:
    void showProgress(QObject *sender) { senders.append(sender); }
};

class VLActionProgressIndicatorTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        indicator.setRange(0, 0);
        // At 40 by 16, the point (20, 8) is the middle and x = 60 lies 20 past the right edge.
        indicator.resize(40, 16);
    }

    VLActionProgressIndicator indicator;
    Receiver receiver;
};

} // namespace

TEST_F(VLActionProgressIndicatorTests, sendsItsActionOncePerClickInsideIt)
{
    indicator.setTarget(&receiver);
    indicator.setAction("showProgress");

    QTest::mouseClick(&indicator, Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_EQ(receiver.senders, QList<QObject *>{&indicator});

    // Sent straight to the indicator although the point is outside it, so the indicator has to
    // check the position itself.
    QTest::mousePress(&indicator, Qt::LeftButton, {}, QPoint(60, 8));
    QTest::mouseRelease(&indicator, Qt::LeftButton, {}, QPoint(60, 8));
    EXPECT_EQ(receiver.senders.size(), 1) << "a press outside the indicator";
}

TEST_F(VLActionProgressIndicatorTests, sendsNothingWithoutAnAction)
{
    indicator.setTarget(&receiver);
    QTest::mouseClick(&indicator, Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_TRUE(receiver.senders.isEmpty());
}

TEST_F(VLActionProgressIndicatorTests, withoutATargetSendsItsActionUpFromTheFocusedWidget)
{
    // The indicator and a focused field sit in a box that answers nothing, inside a window that answers.
    ReceivingWindow window;
    auto *box = new QWidget(&window);
    auto *layout = new QVBoxLayout(box);
    auto *field = new QLineEdit(box);
    auto *inWindow = new VLActionProgressIndicator(box);
    layout->addWidget(field);
    layout->addWidget(inWindow);
    window.resize(200, 80);
    window.show();
    window.activateWindow();
    // A field has the application's focus only in an active window, and the search for a receiver
    // starts at the focused widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    inWindow->setAction("showProgress");
    const QPoint inside = inWindow->rect().center();

    QTest::mouseClick(inWindow, Qt::LeftButton, {}, inside);
    // Neither the field nor the box has the slot, so the action reaches the window, with the
    // indicator as sender.
    EXPECT_EQ(window.senders, QList<QObject *>{inWindow});

    // A target that went away reads as none.
    auto gone = std::make_unique<Receiver>();
    inWindow->setTarget(gone.get());
    gone.reset();
    EXPECT_EQ(inWindow->target(), nullptr);
    QTest::mouseClick(inWindow, Qt::LeftButton, {}, inside);
    // With its target destroyed, the indicator goes back to the route through the focused widget,
    // giving the second entry.
    EXPECT_EQ(window.senders.size(), 2);

    // An action nothing answers is logged.
    VLLogCapture log;
    inWindow->setAction("showActivity");
    QTest::mouseClick(inWindow, Qt::LeftButton, {}, inside);
    EXPECT_EQ(window.senders.size(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral("Nothing answers the action showActivity.")));
}

TEST_F(VLActionProgressIndicatorTests, logsAnActionItsTargetDoesNotHave)
{
    // Set up before the click, so that the line logged during it is caught.
    VLLogCapture log;
    indicator.setTarget(&receiver);
    indicator.setAction("showActivity");
    QTest::mouseClick(&indicator, Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_TRUE(receiver.senders.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Nothing answers the action showActivity.")));
}

#include "VLActionProgressIndicatorTests.moc"
