/*
 * Plays through the modal panels that edit one FTP record: the password prompt, the FTP options,
 * and the SFTP options with their key file chooser. The calls that show a panel return only once
 * it is closed, so a test first registers the steps to take in the open dialog, then makes the
 * call, then checks its result and the record. The fixture supplies a reset in-memory keychain and
 * a record with an address and the user name "old". Key files are written below the home folder as
 * a test needs them.
 */
#include "../../model/VLLibraryTestFixture.h"
#include "VLMemoryKeychain.h"
#include "VLModalWidgets.h"
#include "VLScriptedAlerts.h"
#include "VLServerPanelTestSupport.h"

#include "platform/VLUserDefaults.h"
#include "servers/VLFTPServer.h"
#include "servers/VLKeychainHelpers.h"
#include "servers/ui/VLFTPServerOptionsPanel.h"
#include "servers/ui/VLSFTPServerOptionsPanel.h"
#include "servers/ui/VLServerPasswordPanel.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Joins the two texts of an alert with a bar, so a whole run of alerts can be compared as one
// list, wording and order together.
QStringList alertMessages(const VLScriptedAlerts &alerts)
{
    QStringList messages;
    for (const VLAlert &alert : alerts.alerts)
        messages.append(alert.messageText + u'|' + alert.informativeText);
    return messages;
}

// What the user types into the file dialog's name field.
void typeFileName(QFileDialog &dialog, const QString &path)
{
    // This is the object name Qt gives the field in its own file dialog; a native dialog has no
    // such child. A failed assertion leaves only this helper, and the caller carries on.
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(field);
    field->setText(path);
}

class VLServerOptionPanelsTest : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        VLLibraryTestFixture::SetUp();
        // The keychain is one installed object shared by the tests. Without the reset, entries and
        // write counts of earlier tests would show up here, and the cancel test needs the count to
        // start at 0.
        VLMemoryKeychain::installed().reset();
        m_server = VLFTPServer::FTPServer();
        m_server->setAddress(QStringLiteral("ftp.example.com"));
        m_server->setUserName(QStringLiteral("old"));
    }

    void TearDown() override
    {
        // The remembered folder is a stored default that would otherwise outlive the test and
        // decide where the next chooser opens.
        VLUserDefaults::standardUserDefaults().removeObjectForKey(VLSFTPServerOptionsPanel::LastLocationDefaultsKey);
        VLLibraryTestFixture::TearDown();
    }

    // Creates the parent folders first, since QFile::open does not. The content is no real key,
    // which is enough because the panel checks are about the file's presence.
    static void writeFile(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("key\n");
    }

    std::shared_ptr<VLFTPServer> m_server;
};

TEST_F(VLServerOptionPanelsTest, ThePasswordPromptRefusesEmptyFieldsAndWritesTheSwitchFirst)
{
    // Off at first and ticked in the dialog, so the later check proves that the box was written
    // back.
    m_server->setSavePassword(false);
    VLServerPasswordPanel panel;
    VLScriptedAlerts alerts;
    // These steps run inside showPanelWithServer below, while its dialog is open.
    VLTest::whenDialogShown<VLServerPasswordPanel>([&alerts](VLServerPasswordPanel &shown) {
        EXPECT_EQ(shown.userNameField()->text(), QStringLiteral("old"));
        EXPECT_EQ(shown.passwordField()->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(shown.savePasswordBox()->isChecked()) << "copied from the record";
        saveServerWindowScreenshot(shown, QStringLiteral("server-password-panel.png"));
        // The password is empty too, yet the first alert is about the name, so the name is checked
        // first. The second accept has a name and fails on the password alone.
        shown.userNameField()->clear();
        shown.accept();
        shown.userNameField()->setText(QStringLiteral("new"));
        shown.accept();
        EXPECT_TRUE(shown.isVisible()) << "still open after the two refusals";
        EXPECT_EQ(alerts.alerts.size(), 2);
        shown.passwordField()->setText(QStringLiteral("pw"));
        shown.savePasswordBox()->setChecked(true);
        shown.accept();
    });
    ASSERT_TRUE(panel.showPanelWithServer(m_server));
    EXPECT_EQ(alertMessages(alerts),
              (QStringList{"No user name entered!|Enter a user name for this server and try again.",
                           "No password entered!|Enter a password for this user name and try again."}));
    EXPECT_TRUE(m_server->savePassword());
    EXPECT_EQ(m_server->userName(), QStringLiteral("new"));
    // The password reached the secret store, under the new user name: the switch and the name were
    // written before it.
    auto sameAccount = VLFTPServer::FTPServer();
    sameAccount->setAddress(QStringLiteral("ftp.example.com"));
    sameAccount->setUserName(QStringLiteral("new"));
    EXPECT_EQ(sameAccount->password(), QStringLiteral("pw"));
}

TEST_F(VLServerOptionPanelsTest, CancellingThePasswordPromptLeavesTheRecord)
{
    VLServerPasswordPanel panel;
    VLTest::whenDialogShown<VLServerPasswordPanel>([](VLServerPasswordPanel &shown) {
        shown.userNameField()->setText(QStringLiteral("typed"));
        shown.passwordField()->setText(QStringLiteral("typed"));
        shown.reject();
    });
    EXPECT_FALSE(panel.showPanelWithServer(m_server));
    EXPECT_EQ(m_server->userName(), QStringLiteral("old"));
    EXPECT_TRUE(m_server->password().isEmpty());
    // Catches a write to the store that the record's own values would not reveal.
    EXPECT_EQ(VLMemoryKeychain::installed().writeCount(), 0);
}

TEST_F(VLServerOptionPanelsTest, FTPOptionsCancelChangesNothingAndSaveWritesEveryBox)
{
    // Makes one option differ from the other five, so a panel that showed fixed values instead of
    // the record's would be noticed.
    m_server->setVerifyPeerCertificate(false);
    VLFTPServerOptionsPanel panel;
    const auto boxes = [&panel] {
        return QList<QCheckBox *>{panel.usePassiveModeBox(), panel.useEPSVBox(), panel.useEPRTBox(),
                                  panel.reuseConnectionsBox(), panel.keepAliveBox(), panel.verifyPeerCertificateBox()};
    };
    // Reads the record anew on each call, so states before and after can be compared. Clicking
    // each box once must turn true, true, true, true, true, false into its exact opposite.
    const auto options = [this] {
        return QList<bool>{m_server->usePassiveMode(), m_server->useEPSV(), m_server->useEPRT(),
                           m_server->reuseConnections(), m_server->keepAlive(), m_server->verifyPeerCertificate()};
    };
    const QList<bool> before = options();
    EXPECT_EQ(before, (QList<bool>{true, true, true, true, true, false}));

    VLTest::whenDialogShown<VLFTPServerOptionsPanel>([&](VLFTPServerOptionsPanel &shown) {
        for (QCheckBox *box : boxes())
            box->click();
        shown.cancel();
    });
    EXPECT_FALSE(panel.showOptionsPanelForServer(m_server));
    EXPECT_EQ(options(), before);

    // The same panel object is shown again and must reload its boxes from the record. If the
    // cancelled clicks were still in them, clicking again would bring back the old values and the
    // last check would fail.
    VLTest::whenDialogShown<VLFTPServerOptionsPanel>([&](VLFTPServerOptionsPanel &shown) {
        EXPECT_FALSE(shown.verifyPeerCertificateBox()->isChecked()) << "shows the record's setting";
        saveServerWindowScreenshot(shown, QStringLiteral("ftp-options.png"));
        for (QCheckBox *box : boxes())
            box->click();
        shown.saveChanges();
    });
    EXPECT_TRUE(panel.showOptionsPanelForServer(m_server));
    EXPECT_EQ(options(), (QList<bool>{false, false, false, false, false, true}));
}

TEST_F(VLServerOptionPanelsTest, SFTPSaveChecksTheKeysInOrderOnlyWithKeyLogin)
{
    m_server->setProtocol(VLServerProtocolSFTP);
    const QString keys = QDir::homePath() + QStringLiteral("/keys");
    // Neither key file may exist when the test starts, as the second and fourth refusals depend on
    // their absence.
    const QString publicKey = keys + QStringLiteral("/id_test.pub");
    const QString privateKey = keys + QStringLiteral("/id_test");
    VLSFTPServerOptionsPanel panel;
    VLScriptedAlerts alerts;
    VLTest::whenDialogShown<VLSFTPServerOptionsPanel>([&](VLSFTPServerOptionsPanel &shown) {
        saveServerWindowScreenshot(shown, QStringLiteral("sftp-options.png"));
        shown.setUsePasswordlessSSH(true);
        shown.setSaveKeysPassphrase(false);
        // Emptied after key login is switched on, because switching it on can fill in a default
        // pair of keys.
        shown.setPublicKeyFile(QString());
        shown.setPrivateKeyFile(QString());
        // Each step cures one refusal, in the order of the checks: public path, public file,
        // private path, private file. The loop saves before it applies a step, so four saves are
        // refused and the fifth, after the loop, succeeds and closes the dialog.
        const std::function<void()> steps[] = {
            [&] { shown.setPublicKeyFile(publicKey); },
            [&] { writeFile(publicKey); },
            [&] { shown.setPrivateKeyFile(privateKey); },
            [&] { writeFile(privateKey); },
        };
        for (const auto &step : steps) {
            shown.saveChanges();
            step();
        }
        EXPECT_EQ(m_server->publicKeyFile(), QString()) << "nothing written while refused";
        shown.saveChanges();
    });
    ASSERT_TRUE(panel.showOptionsPanelForServer(m_server));
    EXPECT_EQ(alertMessages(alerts),
              (QStringList{"No public key file specified.|Enter or choose a public key file.",
                           "The public key file does not exist.|Enter or choose a valid public key file.",
                           "No private key file specified.|Enter or choose a private key file.",
                           "The private key file does not exist.|Enter or choose a valid private key file."}));
    EXPECT_TRUE(m_server->usePasswordlessSSH());
    EXPECT_EQ(m_server->privateKeyFile(), privateKey);
    EXPECT_EQ(m_server->publicKeyFile(), publicKey);
    // No passphrase entered: the empty string, not none.
    EXPECT_FALSE(m_server->keysPassphrase().isNull());
    EXPECT_TRUE(m_server->keysPassphrase().isEmpty());

    // With key login off, stale paths are written untested.
    alerts.alerts.clear();
    VLTest::whenDialogShown<VLSFTPServerOptionsPanel>([&](VLSFTPServerOptionsPanel &shown) {
        shown.setUsePasswordlessSSH(false);
        // This file is never written here, so with key login on the save would be refused because
        // it does not exist.
        shown.setPublicKeyFile(keys + QStringLiteral("/gone.pub"));
        shown.saveChanges();
    });
    ASSERT_TRUE(panel.showOptionsPanelForServer(m_server));
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_FALSE(m_server->usePasswordlessSSH());
    EXPECT_EQ(m_server->publicKeyFile(), keys + QStringLiteral("/gone.pub"));
}

TEST_F(VLServerOptionPanelsTest, KeyLoginOffersTheDefaultPairAndItsStoredPassphrase)
{
    const QString ssh = QDir::homePath() + QStringLiteral("/.ssh");
    // Clears the folder so that the pair written next is all the panel can find there.
    QDir(ssh).removeRecursively();
    writeFile(ssh + QStringLiteral("/id_rsa"));
    writeFile(ssh + QStringLiteral("/id_rsa.pub"));
    // Stored under "SSH" and the private key's full path. The panel has to look it up by the path
    // it offers, so the two must match exactly.
    ASSERT_TRUE(VLKeychainSetGenericPassword(QStringLiteral("SSH"), ssh + QStringLiteral("/id_rsa"),
                                             QStringLiteral("stored phrase")));
    VLSFTPServerOptionsPanel panel;
    m_server->setProtocol(VLServerProtocolSFTP);
    m_server->setSaveKeysPassphrase(true);
    VLTest::whenDialogShown<VLSFTPServerOptionsPanel>([&](VLSFTPServerOptionsPanel &shown) {
        // A real click, so the box's own handling runs; that one click fills both paths and the
        // passphrase.
        shown.usePasswordlessSSHBox()->click();
        EXPECT_EQ(shown.privateKeyField()->text(), ssh + QStringLiteral("/id_rsa"));
        EXPECT_EQ(shown.publicKeyField()->text(), ssh + QStringLiteral("/id_rsa.pub"));
        EXPECT_EQ(shown.passphraseField()->text(), QStringLiteral("stored phrase"));
        EXPECT_TRUE(shown.publicKeyFileExists());
        shown.cancel();
    });
    EXPECT_FALSE(panel.showOptionsPanelForServer(m_server));
    // The click filled only the panel's fields; after the cancel the record is as it was.
    EXPECT_FALSE(m_server->usePasswordlessSSH());
    QDir(ssh).removeRecursively();
}

TEST_F(VLServerOptionPanelsTest, TheKeyChooserRemembersItsFolderForBothKeys)
{
    const QString folder = QDir::homePath() + QStringLiteral("/chosen keys");
    writeFile(folder + QStringLiteral("/.hidden_key"));
    writeFile(folder + QStringLiteral("/other.pub"));
    VLSFTPServerOptionsPanel panel;
    panel.setUsePasswordlessSSH(true);
    // choosePrivateKeyFile does not return while its dialog is open, so the steps are queued first
    // and run 50 ms later inside the dialog's event loop.
    QTimer::singleShot(50, &panel, [&] {
        QFileDialog *dialog = panel.keyFileDialog();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->filter() & QDir::Hidden) << "hidden files are shown";
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Choose"));
        dialog->setDirectory(folder);
        typeFileName(*dialog, folder + QStringLiteral("/.hidden_key"));
        // A way out if the dialog refuses the name and stays open, which would hang the test. The
        // dialog is the timer's context object, so nothing fires once it has been destroyed.
        QTimer::singleShot(5000, dialog, &QFileDialog::reject);
        // QFileDialog declares done as protected while QDialog has it public; the call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
    });
    panel.choosePrivateKeyFile();
    EXPECT_EQ(panel.privateKeyFile(), folder + QStringLiteral("/.hidden_key"));
    // What is remembered is the folder, not the chosen file.
    EXPECT_EQ(VLUserDefaults::standardUserDefaults().stringForKey(VLSFTPServerOptionsPanel::LastLocationDefaultsKey),
              folder);

    // No directory is set this time. The dialog has to open in the folder stored by the private
    // key's choice, which shows that both choosers share one remembered location.
    QTimer::singleShot(50, &panel, [&] {
        QFileDialog *dialog = panel.keyFileDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->directory().absolutePath(), folder) << "starts where the last choice ended";
        typeFileName(*dialog, folder + QStringLiteral("/other.pub"));
        QTimer::singleShot(5000, dialog, &QFileDialog::reject);
        static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
    });
    panel.choosePublicKeyFile();
    EXPECT_EQ(panel.publicKeyFile(), folder + QStringLiteral("/other.pub"));
}

} // namespace
