/*
 * Drives one shared authentication dialog through its two prompts, the server challenge and the
 * plain log-in, with key presses as a user would. A prompt call blocks in the dialog's own event
 * loop, so a test first schedules its checks and keys with whenPanelShown, then makes the call,
 * and afterwards looks at the return value and at what the panel holds. Since the panel outlives
 * each prompt, its password, last credential and checkbox state can carry over; the tests check
 * which of these are kept and which are cleared.
 */
#include "VLTestSupport.h"

#include "platform/VLCredentialsRequest.h"
#include "servers/ui/VLAuthenticationPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Acts on the shared panel as soon as it is up, from inside its own event loop.
void whenPanelShown(std::function<void(VLAuthenticationPanel &)> action)
{
    // On the heap because it has to outlive this function, which returns before the prompt is
    // opened; the callback frees it.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        VLAuthenticationPanel &panel = VLAuthenticationPanel::sharedPanel();
        // Being visible is not enough: the panel must also be the active modal widget, or key
        // presses could arrive before the prompt is ready. Otherwise the next tick, 10 ms later,
        // looks again.
        if (!panel.isVisible() || QApplication::activeModalWidget() != &panel)
            return;
        // Stopped before the action, which may process events itself; a further tick would then
        // run the action a second time.
        timer->stop();
        timer->deleteLater();
        // Never left waiting when the action does not end the prompt.
        QTimer::singleShot(5000, &panel, &QDialog::reject);
        action(panel);
    });
    timer->start();
}

QStringList visibleLabelTexts(const QWidget &panel)
{
    QStringList texts;
    for (const QLabel *label : panel.findChildren<QLabel *>()) {
        // Hidden labels are left out, so a missing warning can be told from a shown one even if
        // its label still exists.
        if (label->isVisible())
            texts.append(label->text());
    }
    return texts;
}

VLURLAuthenticationChallenge challengeFor(const QString &address, const QString &realm, const QString &proposedUser)
{
    VLURLAuthenticationChallenge challenge;
    challenge.protectionSpace = VLURLProtectionSpace::forURL(QUrl(address), realm);
    // Only the user name is proposed. A password or a persistence found in the panel's credential
    // later must therefore come from the prompt.
    challenge.proposedCredential = {proposedUser, QString(), VLURLCredential::Persistence::None};
    return challenge;
}

TEST(VLAuthenticationPanelTests, TheChallengePromptShowsWhoAsksAndMakesTheCredential)
{
    VLAuthenticationPanel &panel = VLAuthenticationPanel::sharedPanel();
    // Planted so that the empty password field checked below proves that the prompt clears it.
    panel.setPassword(QStringLiteral("left over"));
    whenPanelShown([](VLAuthenticationPanel &shown) {
        EXPECT_EQ(shown.windowTitle(), QStringLiteral("Authentication Required"));
        const QStringList texts = visibleLabelTexts(shown);
        EXPECT_TRUE(texts.contains(QStringLiteral("Enter the user name and password to access this feed:")));
        EXPECT_TRUE(texts.contains(QStringLiteral("The server feeds.example asks for a log-in to \"<b>feeds</b>\".")))
            << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("The password will be sent unencrypted.")));
        EXPECT_EQ(shown.userNameField()->text(), QStringLiteral("anna"));
        EXPECT_TRUE(shown.passwordField()->text().isEmpty());
        EXPECT_EQ(shown.focusWidget(), shown.userNameField());
        EXPECT_TRUE(shown.findChild<QCheckBox *>()->isChecked()) << "ticked when first made";
        const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        EXPECT_TRUE(shown.grab().save(folder + QStringLiteral("/authentication-panel.png")));
        QTest::keyClicks(shown.passwordField(), QStringLiteral("secret"));
        // Return accepts the dialog, which ends the blocking call below with true.
        QTest::keyClick(shown.passwordField(), Qt::Key_Return);
    });
    ASSERT_TRUE(panel.showPanelWithMessage(QStringLiteral("Enter the user name and password to access this feed:"),
                                           challengeFor(QStringLiteral("http://feeds.example/x"),
                                                        QStringLiteral("<b>feeds</b>"), QStringLiteral("anna"))));
    // The user name comes from the proposal, the password from the typed keys and Permanent from
    // the ticked box.
    EXPECT_EQ(panel.credential(), (VLURLCredential{QStringLiteral("anna"), QStringLiteral("secret"),
                                                   VLURLCredential::Persistence::Permanent}));

    // Over https no warning; unticking makes a credential for the session, and the box stays unticked.
    whenPanelShown([](VLAuthenticationPanel &shown) {
        EXPECT_FALSE(visibleLabelTexts(shown).contains(QStringLiteral("The password will be sent unencrypted.")));
        // This challenge proposes no user, and "anna" from the prompt before must not linger.
        EXPECT_TRUE(shown.userNameField()->text().isEmpty());
        QTest::keyClicks(shown.userNameField(), QStringLiteral("bob"));
        shown.findChild<QCheckBox *>()->setChecked(false);
        QTest::keyClick(shown.userNameField(), Qt::Key_Return);
    });
    ASSERT_TRUE(panel.showPanelWithMessage(QStringLiteral("Log in:"),
                                           challengeFor(QStringLiteral("https://feeds.example/"), QString(), QString())));
    EXPECT_EQ(panel.credential(), (VLURLCredential{QStringLiteral("bob"), QString(), VLURLCredential::Persistence::ForSession}));

    // Escape cancels and keeps the last credential.
    const VLURLCredential kept = panel.credential();
    whenPanelShown([](VLAuthenticationPanel &shown) {
        EXPECT_FALSE(shown.findChild<QCheckBox *>()->isChecked());
        QTest::keyClick(shown.userNameField(), Qt::Key_Escape);
    });
    EXPECT_FALSE(panel.showPanelWithMessage(QStringLiteral("Log in:"),
                                            challengeFor(QStringLiteral("https://feeds.example/"), QString(), QString())));
    EXPECT_EQ(panel.credential(), kept);
    // The panel is shared by the whole process, so the box is ticked again for whatever prompt
    // comes next.
    panel.setSaveInKeychain(true);
}

TEST(VLAuthenticationPanelTests, TheLoginPromptClearsPasswordAndCredential)
{
    VLAuthenticationPanel &panel = VLAuthenticationPanel::sharedPanel();
    whenPanelShown([](VLAuthenticationPanel &shown) {
        EXPECT_EQ(shown.userNameField()->text(), QStringLiteral("writer"));
        EXPECT_TRUE(shown.passwordField()->text().isEmpty());
        QTest::keyClicks(shown.passwordField(), QStringLiteral("blogpw"));
        QTest::keyClick(shown.passwordField(), Qt::Key_Return);
    });
    ASSERT_TRUE(panel.showPanelWithMessage(QStringLiteral("Log in to your weblog:"), QStringLiteral("writer")));
    EXPECT_EQ(panel.userName(), QStringLiteral("writer"));
    EXPECT_EQ(panel.password(), QStringLiteral("blogpw"));
    // This prompt answers through userName() and password(). The credential is null, so one from
    // an earlier challenge cannot be mistaken for its answer.
    EXPECT_TRUE(panel.credential().isNull());
}

} // namespace
