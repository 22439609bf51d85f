/*
 * Checks the wording of the user's notices and then their delivery to a real notification server,
 * dunst, on a private D-Bus session bus. The delivery test moves through three stages in a fixed
 * order: no server on the bus, a server with the program inactive, and a server with one of the
 * program's windows active. What was shown is read back from dunst's history. The bus is declared
 * first because the server and the connection depend on it.
 */
#include "VLPrivateSessionBus.h"
#include "VLTestSupport.h"
#include "app/VLUserNotifier.h"
#include "platform/VLLog.h"

#include <QDBusConnectionInterface>
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>

TEST(VLUserNotificationText, TitlesAndSubtitlesOfTheJobsEnds)
{
    // The count decides the wording: 2 gives "2 files remaining", 1 is spelled out as "one file"
    // and 0 stays a numeral. A sent update names the item when a single title is given, gives the
    // number for 4, and with -1 and no title says just "Update posted."
    const struct {
        VLUserNotificationText text;
        const char *title;
        const char *subtitle;
    } cases[] = {
        {VLUserNotificationText::fileUploaded("Show", "a.mp3", 2), "Publishing Show",
         "\"a.mp3\" uploaded - 2 files remaining"},
        {VLUserNotificationText::fileUploaded("Show", "b.mp3", 1), "Publishing Show",
         "\"b.mp3\" uploaded - one file remaining"},
        {VLUserNotificationText::fileUploaded("Show", "c.xml", 0), "Publishing Show",
         "\"c.xml\" uploaded - 0 files remaining"},
        {VLUserNotificationText::publishingComplete("Show"), "Publishing Complete",
         "Publishing \"Show\" complete"},
        {VLUserNotificationText::publishingFailed("Show", "No route."),
         "Publishing \"Show\" failed:", "No route."},
        {VLUserNotificationText::announcementFailed("Show", "Twitter", "Status is a duplicate."),
         "Announcing \"Show\" on Twitter failed:", "Status is a duplicate."},
        {VLUserNotificationText::updateSent("Twitter", 4, {}), "Sent Update to Twitter", "4 items posted."},
        {VLUserNotificationText::updateSent("Twitter", 1, "Ep 1"), "Sent Update to Twitter",
         "Update for \"Ep 1\" posted."},
        {VLUserNotificationText::updateSent("Twitter", -1, {}), "Sent Update to Twitter", "Update posted."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.text.title, QString::fromUtf8(c.title));
        EXPECT_EQ(c.text.subtitle, QString::fromUtf8(c.subtitle));
    }
}

namespace {

// dunst on the private bus, on a virtual display of its own.
class VLNotificationServer
{
public:
    // Keeps a reference to the bus, which therefore has to outlive this object. The environment is
    // set before the start because a running process no longer picks it up.
    explicit VLNotificationServer(const VLPrivateSessionBus &bus) : m_bus(bus)
    {
        m_process.setProcessEnvironment(environment());
        // A process group of its own, so that the display server goes with it.
        m_process.start(QStringLiteral("setsid"), {QStringLiteral("xvfb-run"), QStringLiteral("-a"), QStringLiteral("dunst")});
    }
    ~VLNotificationServer()
    {
        // The negative number addresses the whole process group, whose id is the process id
        // because setsid made that process the leader. The check matters because processId is 0
        // when nothing runs, and a signal to 0 would hit the test's own group.
        if (m_process.processId() > 0)
            ::kill(-pid_t(m_process.processId()), SIGTERM);
        // Ten seconds to end in an orderly way before it is killed.
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    // Keeps the surrounding environment, so that programs are still found on the path, and
    // replaces the bus address. Without that, dunst would try to register on the desktop's own
    // session bus.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address);
        return environment;
    }
    // Closes what shows and answers the history, where closed notifications go.
    QString closeAllAndReadHistory() const
    {
        // The polling loops below repeat both commands, so a notice that arrives after one round's
        // close-all is closed and found in the next.
        m_bus.run(QStringLiteral("dunstctl"), {QStringLiteral("close-all")});
        return m_bus.run(QStringLiteral("dunstctl"), {QStringLiteral("history")}).out;
    }

private:
    const VLPrivateSessionBus &m_bus;
    QProcess m_process;
};

} // namespace

TEST(VLUserNotifier, TheServerShowsTheNoticesAndOnlyTheCompletionWhileAWindowIsActive)
{
    const VLPrivateSessionBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    const QDBusConnection connection = bus.connection();
    {
        // Nobody serves notifications yet: one log line, however many are sent.
        VLLogCapture log;
        // This notifier ends with the block, so having reported the lack of a server cannot affect
        // the one used later.
        VLUserNotifier notifier(connection);
        notifier.deliver(VLUserNotificationText::publishingComplete("Show"));
        notifier.deliver(VLUserNotificationText::publishingComplete("Show"));
        ASSERT_TRUE(VLTest::waitUntil([&] { return !log.lines().isEmpty(); }));
        // The first line may come before the second delivery has failed, so a further wait is
        // needed before counting.
        VLTest::spinEventLoop(std::chrono::milliseconds(200));
        EXPECT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("Notifications cannot be shown: ")));
    }

    const VLNotificationServer server(bus);
    // Delivery has to wait until dunst owns the service name; the long limit allows for the
    // virtual display that starts first.
    ASSERT_TRUE(VLTest::waitUntil(
        [&] { return connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")); },
        std::chrono::seconds(30)));
    VLUserNotifier notifier(connection);
    QString history;
    // Run with other tests in one process, a window they showed may keep the program active.
    const bool inactive = QGuiApplication::applicationState() != Qt::ApplicationActive;
    if (inactive) {
        notifier.deliver(VLUserNotificationText::fileUploaded("Show", "a.mp3", 1));
        notifier.deliver(VLUserNotificationText::updateSent("Twitter", 4, {}));
        // Waits for the notice sent last, then looks for the earlier one in the same history text.
        ASSERT_TRUE(VLTest::waitUntil([&] {
            history = server.closeAllAndReadHistory();
            return history.contains(QStringLiteral("4 items posted."));
        })) << history.toStdString();
        EXPECT_TRUE(history.contains(QStringLiteral("Publishing Show")));
        // The history is JSON, in which quotation marks are escaped, so the text to find contains
        // a backslash before each of them.
        EXPECT_TRUE(history.contains(QStringLiteral("\\\"a.mp3\\\" uploaded - one file remaining"))) << history.toStdString();
    }

    QWidget window;
    window.show();
    window.activateWindow();
    // Activation is granted by the window system some time after the request, and the notifier's
    // choice depends on this state.
    ASSERT_TRUE(VLTest::waitUntil([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
    // The failure is sent before the completion on purpose. Once the completion is in the history,
    // a failure notice that had been sent would be expected there too, which gives its absence
    // below a meaning.
    notifier.deliver(VLUserNotificationText::publishingFailed("Hidden", "No route."));
    notifier.deliver(VLUserNotificationText::publishingComplete("Shown"));
    ASSERT_TRUE(VLTest::waitUntil([&] {
        history = server.closeAllAndReadHistory();
        return history.contains(QStringLiteral("Publishing \\\"Shown\\\" complete"));
    })) << history.toStdString();
    EXPECT_FALSE(history.contains(QStringLiteral("Hidden")));
    // Reported at the very end, after the checks with an active window have been made, so these
    // still count when the first part was left out.
    if (!inactive)
        GTEST_SKIP() << "a window of an earlier test kept the program active; the notices shown only while "
                        "it is not were not tried";
}
