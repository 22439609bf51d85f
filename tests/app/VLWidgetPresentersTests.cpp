/*
 * Drives the widget versions of the alert, the library picker and the log-in prompt with real key
 * presses and clicks. The fixture sets the current presenters aside, installs the widget ones for
 * one test and then puts the old ones back, since presenters are shared by the whole process. A
 * modal call blocks its test, so such a test first arms whenShown, whose timer fires inside the
 * dialog's event loop, checks the dialog and answers it. An alert on a window returns at once
 * instead and is driven directly after the call.
 */
#include "app/VLLibraryPicker.h"
#include "app/VLWidgetPresenters.h"
#include "platform/VLAlert.h"
#include "platform/VLCredentialsRequest.h"
#include "servers/ui/VLAuthenticationPanel.h"

#include "VLOpenedURLRecorder.h"
#include "VLTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Acts on the modal dialog of the given type as soon as it is up, from inside its own event loop.
template <typename Dialog> void whenShown(std::function<void(Dialog &)> action)
{
    // Has to outlive this call, which returns before the dialog exists, so it has no owner and
    // deletes itself once the dialog is found.
    auto *timer = new QTimer;
    timer->setInterval(10);
    // The action is copied into the connection because the caller's temporary is gone when the
    // timer fires. What the action itself captures by reference must live until the modal call
    // returns.
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // The cast gives null for a modal widget of another type, and the next tick looks again.
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the action runs: an action that lets events through could otherwise be
        // started a second time by the next tick.
        timer->stop();
        // Not a plain delete, because the lambda now running belongs to this timer's connection.
        timer->deleteLater();
        action(*dialog);
    });
    timer->start();
}

class VLWidgetPresentersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each setter hands back the presenter it replaces, so one call both clears and saves it.
        m_previousAlertPresenter = VLAlert::setPresenter({});
        m_previousSheetPresenter = VLAlert::setSheetPresenter({});
        m_previousPickerPresenter = VLLibraryPicker::setPresenter({});
        m_previousCredentialsPresenter = VLCredentialsRequest::setPresenter({});
        // Comes after the four saves. Installed earlier, the widget presenters would be what
        // TearDown puts back.
        VLWidgetPresenters::install();
    }
    void TearDown() override
    {
        VLAlert::setPresenter(std::move(m_previousAlertPresenter));
        VLAlert::setSheetPresenter(std::move(m_previousSheetPresenter));
        VLLibraryPicker::setPresenter(std::move(m_previousPickerPresenter));
        VLCredentialsRequest::setPresenter(std::move(m_previousCredentialsPresenter));
    }

private:
    VLAlert::Presenter m_previousAlertPresenter;
    VLAlert::SheetPresenter m_previousSheetPresenter;
    VLLibraryPicker::Presenter m_previousPickerPresenter;
    VLCredentialsRequest::Presenter m_previousCredentialsPresenter;
};

} // namespace

TEST_F(VLWidgetPresentersTest, AlertTextsStayPlainAndKeysAnswerInButtonOrder)
{
    // An error text quoting a server or a path that looks like markup, with a link in it.
    const QString markup = QStringLiteral("<a href=\"https://example.com/\">/tmp/<b>Feeds</b></a>");
    // Each case shows one box, presses one key and compares the index that runModal returns.
    const struct
    {
        QStringList buttons;
        Qt::Key key;
        // Position in buttons of the one the key must press: 2 is "Quit" in the third case.
        int answer;
    } cases[] = {
        {{"Quit", "Continue"}, Qt::Key_Return, 0},
        {{"Quit", "Continue"}, Qt::Key_Escape, 0},
        {{"Choose Library…", "Open Default", "Quit"}, Qt::Key_Escape, 2},
        // "Cancel" is the way out before "Quit".
        {{"Quit", "Cancel"}, Qt::Key_Escape, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.buttons.join(',').toStdString() << " key " << c.key);
        // Armed before runModal, which does not return until the box is answered.
        whenShown<QMessageBox>([&](QMessageBox &box) {
            QStringList titles;
            for (const QAbstractButton *button : box.buttons())
                titles.append(button->text());
            EXPECT_EQ(titles, c.buttons);
            int shown = 0;
            for (const QLabel *label : box.findChildren<QLabel *>()) {
                // The box may hold other labels, such as the one for its icon; only those with the
                // alert's text count.
                if (label->text() != markup)
                    continue;
                ++shown;
                // With automatic format detection the label would render the tags and offer the
                // link.
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
            }
            EXPECT_EQ(shown, 2) << "message and informative text";
            // If the key answers nothing, the box is rejected after five seconds, so the test
            // cannot hang. With the box as context, the timer dies with it.
            QTimer::singleShot(5000, &box, &QDialog::reject);
            QTest::keyClick(&box, c.key);
        });
        // The extra parentheses keep the commas inside the braces from being read as macro
        // arguments.
        EXPECT_EQ((VLAlert{markup, markup, c.buttons}.runModal()), c.answer);
    }
}

// A question on a window blocks nothing else: the call returns, the box waits on its window, and the
// answer comes with the check box's state. Help opens its page and answers nothing.
TEST_F(VLWidgetPresentersTest, AlertsOnAWindowAnswerLaterWithTheirCheckBox)
{
    VLOpenedURLRecorder openedURLs;
    QWidget window;
    window.resize(300, 200);
    window.show();
    VLAlert alert{QStringLiteral("Do you want to save?"), QStringLiteral("Changes are lost."),
                  {QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("Don't Save")}};
    alert.checkboxTitle = QStringLiteral("Keep as draft");
    alert.checkboxState = true;
    alert.helpAnchor = QStringLiteral("validate_feed");
    QList<VLAlert::Response> responses;
    alert.beginSheetModalForWindow(&window, [&responses](const VLAlert::Response &response) { responses.append(response); });
    // Still empty here, so the call did not wait for an answer.
    EXPECT_TRUE(responses.isEmpty());

    // Found among the window's children, as the box belongs to the window it blocks.
    auto *box = window.findChild<QMessageBox *>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(box->checkBox());
    EXPECT_EQ(box->checkBox()->text(), QStringLiteral("Keep as draft"));
    EXPECT_TRUE(box->checkBox()->isChecked());
    QAbstractButton *help = nullptr;
    QAbstractButton *dontSave = nullptr;
    // Searched by text because Help is not in the alert's own list of buttons and so has no index.
    for (QAbstractButton *button : box->findChildren<QAbstractButton *>()) {
        if (button->text() == QStringLiteral("Help"))
            help = button;
        if (button->text() == QStringLiteral("Don't Save"))
            dontSave = button;
    }
    ASSERT_TRUE(help && dontSave);
    help->click();
    EXPECT_TRUE(responses.isEmpty());
    EXPECT_TRUE(box->isVisible());
    ASSERT_EQ(openedURLs.openedURLs.size(), 1);
    EXPECT_TRUE(openedURLs.openedURLs.first().toString().contains(QStringLiteral("validate_feed")));

    // The box started checked, so a false in the response can only be the state at the time of the
    // answer, not the one first set.
    box->checkBox()->setChecked(false);
    dontSave->click();
    ASSERT_EQ(responses.size(), 1);
    // "Don't Save" is third in the alert's list; the added Help button does not shift the
    // numbering.
    EXPECT_EQ(responses.first().button, 2);
    EXPECT_FALSE(responses.first().checkboxState);
}

TEST_F(VLWidgetPresentersTest, TheLibraryPickerChoosesAPackageFolderWhenItIsEntered)
{
    const QString folder = VLTest::makeTemporaryFolder();
    const QString package = folder + QStringLiteral("/Mine.vllib");
    // The package is an ordinary directory on disk, which a folder dialog could also step into
    // instead of returning it.
    ASSERT_TRUE(QDir().mkpath(package));

    whenShown<QFileDialog>([&](QFileDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose Velmor Library Location"));
        EXPECT_EQ(dialog.labelText(QFileDialog::Accept), QStringLiteral("Choose"));
        EXPECT_EQ(dialog.directory().absolutePath(), QDir(folder).absolutePath());
        // Never left waiting when the package is not taken.
        QTimer::singleShot(5000, &dialog, &QDialog::reject);
        // This is the object name of the name field in Qt's own file dialog, so the lookup depends
        // on the widget dialog being used and not the system's.
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // Leaves only this lambda on failure; the timer above then ends the dialog.
        ASSERT_TRUE(name);
        name->setText(QStringLiteral("Mine.vllib"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    // Only the name was typed, yet the full path inside the starting folder comes back.
    EXPECT_EQ(VLLibraryPicker::chooseLibrary(folder), package);
}

TEST_F(VLWidgetPresentersTest, LogInRequestsAreAnsweredByTheSharedPromptAndServerTextsStayPlain)
{
    whenShown<VLAuthenticationPanel>([](VLAuthenticationPanel &shown) {
        EXPECT_EQ(shown.userNameField()->text(), QStringLiteral("anna"));
        QTest::keyClicks(shown.passwordField(), QStringLiteral("pw"));
        QTest::keyClick(shown.passwordField(), Qt::Key_Return);
    });
    VLCredentialsRequest request;
    request.message = QStringLiteral("Log in:");
    request.host = QStringLiteral("h.example");
    request.userName = QStringLiteral("anna");
    // The call writes what was typed back into the request, which is why the password is read from
    // it afterwards.
    EXPECT_EQ(request.runModal(), VLCredentialsRequest::Continue);
    EXPECT_EQ(request.password, QStringLiteral("pw"));
    EXPECT_EQ(request.userName, QStringLiteral("anna"));

    // A server's text in an alert shows as written, in both texts.
    for (const QString &markup : {QStringLiteral("<a href='x'>y</a>"), QStringLiteral("<b>")}) {
        whenShown<QMessageBox>([markup](QMessageBox &box) {
            int shown = 0;
            for (const QLabel *label : box.findChildren<QLabel *>()) {
                // A label that exists but is hidden does not count, so both texts must really be
                // on show.
                if (label->text() == markup && label->textFormat() == Qt::PlainText && label->isVisible())
                    ++shown;
            }
            EXPECT_EQ(shown, 2) << markup.toStdString();
            QTimer::singleShot(5000, &box, &QDialog::reject);
            QTest::keyClick(&box, Qt::Key_Return);
        });
        // Return presses the only button, which is index 0.
        EXPECT_EQ((VLAlert{markup, markup, {QStringLiteral("OK")}}.runModal()), 0);
    }
}
